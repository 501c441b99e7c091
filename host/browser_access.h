// BrowserAccess — who may use browser mode. The server is bound to loopback, but any web page
// the user visits can still send requests to it, so every request must name the server itself
// (Host, and Origin when the browser sends one: DNS rebinding and cross-site requests), and
// every `/rpc` call must carry the per-run token, which the start line hands to the user inside
// the URL to open and which the page then keeps in an HttpOnly cookie.
//
// Thread safety: immutable after construction; every call is safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace marovi::host {

// A fresh random token: 32 random bytes from OpenSSL, as 64 lower-case hex digits.
// Throws marovi::Error when the random generator fails.
std::string newAccessToken();

class BrowserAccess {
 public:
  static constexpr const char* kCookieName = "marovi_token";
  static constexpr const char* kTokenHeader = "X-Marovi-Token";
  static constexpr const char* kTokenQuery = "token";

  BrowserAccess(int port, std::string token);

  // True when the Host header is the server's own address: "127.0.0.1:PORT" or
  // "localhost:PORT".
  bool isOwnHost(std::string_view host) const;

  // True when the Origin header is absent or is the server's own origin: exactly
  // "http://127.0.0.1:PORT" or "http://localhost:PORT".
  bool isOwnOriginOrNone(std::string_view origin) const;

  // True when the text is the token (compared in constant time).
  bool isToken(std::string_view candidate) const;

  // The value of the token cookie in a Cookie header ("a=1; marovi_token=..."), or "".
  static std::string tokenFromCookieHeader(std::string_view cookieHeader);

  // The Set-Cookie value that gives the page the token.
  std::string tokenCookie() const;

  // "http://127.0.0.1:PORT/?token=..." — the URL the user opens.
  std::string openUrl() const;

 private:
  int port_;
  std::string token_;
};

}  // namespace marovi::host
