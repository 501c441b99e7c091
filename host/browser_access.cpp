/*
 * Implements the browser-mode access checks. It creates the per-run token and matches Host and
 * Origin against the bound port. It also compares tokens in constant time, pulls the token out of
 * a Cookie header, and builds the cookie and URL that carry the token.
 */
#include "host/browser_access.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <array>

#include "core/base/error.h"

namespace marovi::host {

std::string newAccessToken() {
  std::array<unsigned char, 32> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw Error("Cannot create an access token: the random generator failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char byte : bytes) {
    // Each byte becomes two hex digits, high nibble first: 0x3f gives "3f", so 32 bytes give 64
    // characters.
    token += kHex[byte >> 4];
    token += kHex[byte & 0xf];
  }
  return token;
}

BrowserAccess::BrowserAccess(int port, std::string token) : port_(port), token_(std::move(token)) {}

bool BrowserAccess::isOwnHost(std::string_view host) const {
  const std::string port = ":" + std::to_string(port_);
  return host == "127.0.0.1" + port || host == "localhost" + port;
}

bool BrowserAccess::isOwnOriginOrNone(std::string_view origin) const {
  return origin.empty() || (origin.starts_with("http://") && isOwnHost(origin.substr(7)));
}

bool BrowserAccess::isToken(std::string_view candidate) const {
  // An empty token never matches. The length is checked first because CRYPTO_memcmp compares
  // exactly token_.size() bytes.
  return !token_.empty() && candidate.size() == token_.size() &&
         CRYPTO_memcmp(candidate.data(), token_.data(), token_.size()) == 0;
}

// Splits on ';', skips leading spaces and returns the first pair starting with "marovi_token=".
// "a=1; marovi_token=abc" gives "abc", while "other_marovi_token=abc" does not match.
std::string BrowserAccess::tokenFromCookieHeader(std::string_view cookieHeader) {
  const std::string prefix = std::string(kCookieName) + "=";
  while (!cookieHeader.empty()) {
    const auto end = cookieHeader.find(';');
    std::string_view pair = cookieHeader.substr(0, end);
    while (pair.starts_with(' ')) pair.remove_prefix(1);
    if (pair.starts_with(prefix)) return std::string(pair.substr(prefix.size()));
    if (end == std::string_view::npos) break;
    cookieHeader.remove_prefix(end + 1);
  }
  return "";
}

std::string BrowserAccess::tokenCookie() const {
  return std::string(kCookieName) + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict";
}

std::string BrowserAccess::openUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/?" + kTokenQuery + "=" + token_;
}

}  // namespace marovi::host
