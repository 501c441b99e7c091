// HS256 JSON Web Tokens: signing claims and verifying a token's signature and expiry.
// Pure functions; any thread may call them.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/base/error.h"

namespace marovi::localcloud {

class JwtError : public marovi::Error {
 public:
  enum class Kind { kMalformed, kBadSignature, kExpired };
  JwtError(Kind kind, const std::string& message) : marovi::Error(message, 401), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// Seconds since the Unix epoch on the system clock, the unit of `exp` and `iat`.
int64_t unixSeconds();

// The compact token "header.payload.signature" for these claims.
std::string signJwt(const nlohmann::json& claims, std::string_view secret);

// The claims of a token signed with `secret`. Throws JwtError when the token is malformed, its
// signature or algorithm is wrong, or its `exp` (seconds) is not after `nowSeconds`.
nlohmann::json verifyJwt(std::string_view token, std::string_view secret, int64_t nowSeconds);

}  // namespace marovi::localcloud
