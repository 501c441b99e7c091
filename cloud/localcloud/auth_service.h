// The e-mail and password accounts of the local cloud, answering like the hosted auth service:
// sign-up (optionally waiting for e-mail confirmation), the password and refresh-token grants
// with single-use rotating refresh tokens, the signed-in user, and sign-out. Answers are the JSON
// bodies the hosted service sends. Safe to use from any thread (each call leases its own
// connection; a refresh locks its token row).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "cloud/localcloud/db_pool.h"
#include "cloud/localcloud/server_options.h"
#include "core/base/error.h"

namespace marovi::localcloud {

// A refused auth request. `body()` is the JSON error body with `code` and `error_code` (the
// machine-readable code, e.g. "refresh_token_already_used") and `msg`; token grants also carry
// the OAuth pair `error` "invalid_grant" and `error_description`.
class AuthError : public marovi::Error {
 public:
  AuthError(int status, std::string errorCode, const std::string& message, bool grant = false);
  nlohmann::json body() const;

 private:
  std::string errorCode_;
  bool grant_;
};

class AuthService {
 public:
  AuthService(DbPool& pool, const ServerOptions& options) : pool_(pool), options_(options) {}

  // POST /signup with `email`, `password`, `data`: a session (with its user), or only the user
  // when e-mail confirmation is required. Throws AuthError, DbError.
  nlohmann::json signUp(const nlohmann::json& body);
  // POST /token?grant_type=password with `email`, `password`: a session. Throws AuthError.
  nlohmann::json passwordGrant(const nlohmann::json& body);
  // POST /token?grant_type=refresh_token with `refresh_token`: a session with a new refresh
  // token, or the currently active one when a just-used token is retried. Throws AuthError.
  nlohmann::json refreshGrant(const nlohmann::json& body);
  // GET /user for a bearer access token: the user. Throws AuthError.
  nlohmann::json user(const std::string& accessToken);
  // POST /logout for a bearer access token; `scope` is "global" (every session of the user),
  // "local" (this one) or "others". Throws AuthError.
  void logout(const std::string& accessToken, const std::string& scope);

 private:
  nlohmann::json claimsOf(const std::string& accessToken);
  nlohmann::json startSession(PgConnection& connection, const std::string& userId);
  nlohmann::json session(PgConnection& connection, const std::string& userId,
                         const std::string& sessionId, const std::string& refreshToken);
  std::string childToken(const std::string& refreshToken) const;

  DbPool& pool_;
  const ServerOptions& options_;
};

}  // namespace marovi::localcloud
