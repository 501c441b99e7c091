// FakeHttp — an HttpTransport whose answers a test scripts with a handler, recording every
// request it was sent. `offline()` makes every request fail as a dead network does.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "core/base/error.h"
#include "core/base/http_transport.h"

namespace marovi::testing {

class FakeHttp final : public HttpTransport {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  void handle(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
  }
  void offline() {
    handle([](const HttpRequest&) -> HttpResponse {
      throw Error("Network error: Couldn't connect to server", ErrorKind::NoNetwork);
    });
  }

  HttpResponse send(const HttpRequest& request) override {
    Handler handler;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
      handler = handler_;
    }
    if (!handler) throw Error("Network error: no handler", ErrorKind::NoNetwork);
    return handler(request);
  }

  std::vector<HttpRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // Requests whose URL contains the text.
  int count(const std::string& urlPart) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& r : requests_) n += r.url.find(urlPart) != std::string::npos;
    return n;
  }

 private:
  mutable std::mutex mutex_;  // guards handler_, requests_
  Handler handler_;
  std::vector<HttpRequest> requests_;
};

}  // namespace marovi::testing
