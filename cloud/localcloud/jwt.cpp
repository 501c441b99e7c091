/*
 * Builds and checks compact HS256 tokens. signJwt joins a fixed encoded header and the encoded
 * claims, then appends the base64url HMAC of that text. verifyJwt splits the token at its first
 * and last dots and checks the header's algorithm. It then recomputes the HMAC over everything
 * before the last dot and compares it in constant time, and only after that decodes the claims and
 * checks exp.
 */
#include "cloud/localcloud/jwt.h"

#include <chrono>

#include "cloud/localcloud/crypto.h"

namespace marovi::localcloud {
namespace {

const std::string& encodedHeader() {
  static const std::string header = base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
  return header;
}

nlohmann::json decodeJsonPart(std::string_view part) {
  auto bytes = base64UrlDecode(part);
  if (!bytes) throw JwtError(JwtError::Kind::kMalformed, "JWT is not base64url");
  // Parsing without exceptions gives a discarded value on bad JSON, which is not an object, so bad
  // text and non-object JSON both become kMalformed.
  auto parsed = nlohmann::json::parse(*bytes, nullptr, false);
  if (!parsed.is_object()) throw JwtError(JwtError::Kind::kMalformed, "JWT part is not JSON");
  return parsed;
}

}  // namespace

int64_t unixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string signJwt(const nlohmann::json& claims, std::string_view secret) {
  std::string signingInput = encodedHeader() + "." + base64UrlEncode(claims.dump());
  return signingInput + "." + base64UrlEncode(hmacSha256(secret, signingInput));
}

nlohmann::json verifyJwt(std::string_view token, std::string_view secret, int64_t nowSeconds) {
  auto firstDot = token.find('.');
  auto lastDot = token.rfind('.');
  // A single dot makes firstDot equal lastDot; extra dots stay in the middle segment, and '.' is
  // not base64url.
  if (firstDot == std::string_view::npos || firstDot == lastDot) {
    throw JwtError(JwtError::Kind::kMalformed, "JWT must have three parts");
  }
  auto header = decodeJsonPart(token.substr(0, firstDot));
  if (header.value("alg", "") != "HS256") {
    throw JwtError(JwtError::Kind::kBadSignature, "JWT algorithm must be HS256");
  }
  auto signingInput = token.substr(0, lastDot);
  auto signature = base64UrlDecode(token.substr(lastDot + 1));
  if (!signature || !constantTimeEquals(*signature, hmacSha256(secret, signingInput))) {
    throw JwtError(JwtError::Kind::kBadSignature, "JWT signature does not match");
  }
  auto claims = decodeJsonPart(token.substr(firstDot + 1, lastDot - firstDot - 1));
  if (claims.contains("exp")) {
    // exp is optional, but when present it must be a number strictly greater than nowSeconds: exp
    // 2000 fails at now 2000 and passes at 1999.
    if (!claims["exp"].is_number() || claims["exp"].get<int64_t>() <= nowSeconds) {
      throw JwtError(JwtError::Kind::kExpired, "JWT expired");
    }
  }
  return claims;
}

}  // namespace marovi::localcloud
