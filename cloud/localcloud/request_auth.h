// Who is calling: checks the project API key of a request and its bearer token, and names the
// database role (and JWT claims) the request runs with. Pure; any thread may call it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "core/base/error.h"

namespace marovi::localcloud {

enum class RequestRole { kAnon, kAuthenticated, kServiceRole };

struct Caller {
  RequestRole role = RequestRole::kAnon;
  nlohmann::json claims = nlohmann::json::object();  // of the bearer token; empty without one
};

// A refused request: status 401 and the JSON body the hosted gateway or REST service sends.
class RequestAuthError : public marovi::Error {
 public:
  RequestAuthError(const std::string& message, nlohmann::json body)
      : marovi::Error(message, 401), body_(std::move(body)) {}
  const nlohmann::json& body() const { return body_; }

 private:
  nlohmann::json body_;
};

struct ProjectKeys {
  std::string jwtSecret;
  std::string anonKey;
  std::string serviceKey;
};

// Checks that `apiKey` is one of the project's keys, then resolves the caller from the
// Authorization header value (may be empty: the API key's own role). Throws RequestAuthError
// for a missing or unknown key and for a token that is malformed, wrongly signed or expired
// (PostgREST's PGRST301 / PGRST303).
Caller resolveCaller(const ProjectKeys& keys, const std::string& apiKey,
                     const std::string& authorization, int64_t nowSeconds);

// Only the API key check, for the auth routes (which read the bearer token themselves).
void requireApiKey(const ProjectKeys& keys, const std::string& apiKey);

// The bearer token of an Authorization header value, or empty.
std::string bearerToken(const std::string& authorization);

}  // namespace marovi::localcloud
