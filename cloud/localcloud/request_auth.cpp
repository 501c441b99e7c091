/*
 * Decides who a request acts as. requireApiKey first demands that the API key equal the anon or
 * service key, then resolveCaller verifies the bearer token, or the API key itself when there is
 * none, against the project's JWT secret. The role claim picks anon, authenticated (only with a
 * sub claim) or service_role, and any JWT failure or other role becomes a 401 RequestAuthError
 * whose body follows PostgREST's error shape.
 */
#include "cloud/localcloud/request_auth.h"

#include "cloud/localcloud/crypto.h"
#include "cloud/localcloud/jwt.h"

namespace marovi::localcloud {
namespace {

nlohmann::json postgrestError(const std::string& code, const std::string& message) {
  return {{"code", code}, {"message", message}, {"details", nullptr}, {"hint", nullptr}};
}

}  // namespace

void requireApiKey(const ProjectKeys& keys, const std::string& apiKey) {
  if (apiKey.empty()) {
    throw RequestAuthError("No API key found in request",
                           {{"message", "No API key found in request"},
                            {"hint", "No `apikey` request header or url param was found."}});
  }
  // The key is compared against both project keys, and any other value is refused.
  if (!constantTimeEquals(apiKey, keys.anonKey) && !constantTimeEquals(apiKey, keys.serviceKey)) {
    throw RequestAuthError(
        "Invalid API key",
        {{"message", "Invalid API key"},
         {"hint", "Double check your Supabase `anon` or `service_role` API key."}});
  }
}

std::string bearerToken(const std::string& authorization) {
  constexpr std::string_view kPrefix = "Bearer ";
  // A header no longer than "Bearer " holds no token, so "Bearer " alone gives empty.
  if (authorization.size() <= kPrefix.size()) return "";
  std::string scheme = authorization.substr(0, kPrefix.size());
  // The scheme matches case-insensitively, so "bearer x" and "BEARER x" both give "x"; the token
  // itself is not trimmed.
  for (auto& c : scheme) c = static_cast<char>(::tolower(c));
  return scheme == "bearer " ? authorization.substr(kPrefix.size()) : "";
}

Caller resolveCaller(const ProjectKeys& keys, const std::string& apiKey,
                     const std::string& authorization, int64_t nowSeconds) {
  requireApiKey(keys, apiKey);
  std::string token = bearerToken(authorization);
  // Without a bearer token the API key is verified as the JWT, so its own role claim decides the
  // caller.
  if (token.empty()) token = apiKey;
  nlohmann::json claims;
  try {
    claims = verifyJwt(token, keys.jwtSecret, nowSeconds);
  } catch (const JwtError& error) {
    // Expiry maps to PGRST303, and every other JwtError kind maps to PGRST301 with the error's own
    // message.
    if (error.kind() == JwtError::Kind::kExpired) {
      throw RequestAuthError("JWT expired", postgrestError("PGRST303", "JWT expired"));
    }
    throw RequestAuthError(error.what(), postgrestError("PGRST301", error.what()));
  }
  std::string role = claims.value("role", "");
  Caller caller;
  caller.claims = claims;
  if (role == "anon") {
    caller.role = RequestRole::kAnon;
  } else if (role == "authenticated" && claims.contains("sub")) {
    caller.role = RequestRole::kAuthenticated;
  } else if (role == "service_role") {
    caller.role = RequestRole::kServiceRole;
  } else {
    throw RequestAuthError("JWT role is not allowed",
                           postgrestError("PGRST301", "JWT role \"" + role + "\" is not allowed"));
  }
  return caller;
}

}  // namespace marovi::localcloud
