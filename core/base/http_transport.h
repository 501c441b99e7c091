// HttpTransport — the seam through which the core speaks HTTP (cloud project, vendor portal).
// `CurlTransport` is the real one: TLS certificates verified, a connect time-out and a total
// time-out so that a dead or silent network never hangs a caller. Tests use fakes.
//
// `send` returns every answer the server gave, whatever its status; it throws marovi::Error
// (status 0) only when no answer came (no network, time-out, refused connection).
// Thread-safe: any number of threads may send at once.
#pragma once

#include <map>
#include <string>

namespace marovi {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::map<std::string, std::string> headers;
  std::string body;
};

struct HttpResponse {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  virtual HttpResponse send(const HttpRequest& request) = 0;
};

struct CurlTimeouts {
  long connectMs = 10000;
  long totalMs = 30000;
};

class CurlTransport final : public HttpTransport {
 public:
  explicit CurlTransport(CurlTimeouts timeouts = {});
  HttpResponse send(const HttpRequest& request) override;

 private:
  CurlTimeouts timeouts_;
};

// Percent-encodes a text for use in a URL query.
std::string urlEncode(const std::string& text);

}  // namespace marovi
