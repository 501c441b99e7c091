/*
 * Implements the e-mail and password account flows against a pooled Postgres connection. Each
 * public call leases its own connection, checks its input, runs its statements (inside a
 * PgTransaction when it writes several rows) and shapes the result into the JSON body the routes
 * send; a refusal is an AuthError carrying a status and a machine code. A session is a row in
 * auth.sessions that owns a chain of refresh tokens, stored only as SHA-256 hashes, in which each
 * child is an HMAC of its parent keyed by the JWT secret, so any later link can be recomputed from
 * an earlier token. startSession creates a session and its first token, session() signs the access
 * token and builds the answer, and refreshGrant rotates, replays or revokes along the chain.
 */
#include "cloud/localcloud/auth_service.h"

#include <algorithm>
#include <chrono>

#include "cloud/localcloud/crypto.h"
#include "cloud/localcloud/jwt.h"
#include "cloud/localcloud/password_hash.h"

namespace marovi::localcloud {
namespace {

// Must agree with the text of signUp's weak_password message, which states the same number.
constexpr size_t kMinPasswordLength = 6;
// How far a retried token may lag behind the chain's head and still find it.
constexpr int kMaxChainWalk = 50;

// Postgres builds the whole user object as one text cell, so userJson parses a single value;
// confirmed_at repeats email_confirmed_at, and phone, identities and is_anonymous are fixed
// values. The only parameter is $1, the user id.
const char* kUserJson =
    "SELECT json_build_object('id', id, 'aud', aud, 'role', role, 'email', email, "
    "'email_confirmed_at', email_confirmed_at, 'confirmed_at', email_confirmed_at, "
    "'phone', '', 'last_sign_in_at', last_sign_in_at, 'app_metadata', raw_app_meta_data, "
    "'user_metadata', raw_user_meta_data, 'identities', '[]'::json, 'created_at', created_at, "
    "'updated_at', updated_at, 'is_anonymous', false)::text FROM auth.users WHERE id = $1";

// Returns "" when the field is absent or not a string, so a numeric or null email or password
// fails the later checks instead of raising a JSON type error.
std::string stringField(const nlohmann::json& body, const char* name) {
  auto found = body.find(name);
  return found != body.end() && found->is_string() ? found->get<std::string>() : "";
}

std::string normalizedEmail(std::string email) {
  email.erase(0, email.find_first_not_of(" \t"));
  email.erase(email.find_last_not_of(" \t") + 1);
  std::transform(email.begin(), email.end(), email.begin(), ::tolower);
  return email;
}

// Only a shape check: there must be a first '@' with at least one character before and after it,
// and no whitespace. "a@b" and "a@b@c" pass; "@b", "a@" and "not-an-address" fail.
bool plausibleEmail(const std::string& email) {
  auto at = email.find('@');
  return at != std::string::npos && at > 0 && at + 1 < email.size() &&
         email.find_first_of(" \t\r\n") == std::string::npos;
}

// A missing row throws 404 user_not_found, which propagates past the caller's commit().
nlohmann::json userJson(PgConnection& connection, const std::string& userId) {
  auto result = connection.exec(kUserJson, {userId});
  if (result.rows() == 0) throw AuthError(404, "user_not_found", "User not found");
  return nlohmann::json::parse(result.text(0, 0));
}

// Every refresh-token refusal comes from here, so each one has status 400, the grant fields and
// the "Invalid Refresh Token: " prefix.
AuthError invalidRefreshToken(const std::string& code, const std::string& reason) {
  return AuthError(400, code, "Invalid Refresh Token: " + reason, true);
}

}  // namespace

AuthError::AuthError(int status, std::string errorCode, const std::string& message, bool grant)
    : marovi::Error(message, status), errorCode_(std::move(errorCode)), grant_(grant) {}

// With grant set, an invalid_credentials refusal becomes
// {"code":"invalid_credentials","error_code":"invalid_credentials","msg":"Invalid login
// credentials","error":"invalid_grant","error_description":"Invalid login credentials"}.
nlohmann::json AuthError::body() const {
  nlohmann::json body = {{"code", errorCode_}, {"error_code", errorCode_}, {"msg", what()}};
  if (grant_) {
    body["error"] = "invalid_grant";
    body["error_description"] = what();
  }
  return body;
}

nlohmann::json AuthService::signUp(const nlohmann::json& body) {
  std::string email = normalizedEmail(stringField(body, "email"));
  std::string password = stringField(body, "password");
  // Both validations run before hashing or leasing a connection, so a refused body costs no
  // database work.
  if (!plausibleEmail(email)) {
    throw AuthError(400, "validation_failed", "Unable to validate email address: invalid format");
  }
  // size() counts bytes, so a password made of multi-byte characters can pass with fewer than six
  // characters.
  if (password.size() < kMinPasswordLength) {
    throw AuthError(422, "weak_password", "Password should be at least 6 characters.");
  }
  // A `data` value that is not an object is stored as {} in raw_user_meta_data.
  nlohmann::json metadata =
      body.contains("data") && body["data"].is_object() ? body["data"] : nlohmann::json::object();
  // The hash is computed before a connection is leased, so no pool connection is held while
  // hashing.
  std::string hash = hashPassword(password);
  auto connection = pool_.acquire();
  PgTransaction transaction(*connection);
  // For an email that already exists, ON CONFLICT DO NOTHING makes RETURNING yield no row, and
  // that is how a duplicate is detected without a separate SELECT. $4 decides the CASE: "true"
  // leaves email_confirmed_at NULL, "false" confirms the address at once.
  auto inserted = connection->exec(
      "INSERT INTO auth.users (email, encrypted_password, raw_user_meta_data, email_confirmed_at) "
      "VALUES ($1, $2, $3::jsonb, CASE WHEN $4 THEN NULL ELSE now() END) "
      "ON CONFLICT (email) DO NOTHING RETURNING id",
      {email, hash, metadata.dump(), options_.requireEmailConfirmation ? "true" : "false"});
  if (inserted.rows() == 0) {
    throw AuthError(422, "user_already_exists", "User already registered");
  }
  std::string userId = inserted.text(0, 0);
  // When confirmation is required, no session is made and the answer is the bare user. Otherwise
  // the user, the session and the first refresh token all commit in one transaction.
  auto answer = options_.requireEmailConfirmation ? userJson(*connection, userId)
                                                  : startSession(*connection, userId);
  transaction.commit();
  return answer;
}

nlohmann::json AuthService::passwordGrant(const nlohmann::json& body) {
  std::string email = normalizedEmail(stringField(body, "email"));
  std::string password = stringField(body, "password");
  auto connection = pool_.acquire();
  // The lookup runs outside any transaction; only the sign-in timestamp and the new session are
  // written transactionally.
  auto found = connection->exec(
      "SELECT id, encrypted_password, email_confirmed_at IS NOT NULL FROM auth.users "
      "WHERE email = $1",
      {email});
  // An unknown address and a wrong password get the same 400 answer, so the reply does not tell
  // the two apart.
  if (found.rows() == 0 || !verifyPassword(password, found.text(0, 1))) {
    throw AuthError(400, "invalid_credentials", "Invalid login credentials", true);
  }
  // The third column is Postgres boolean text ("t"/"f"). It is checked only after the password
  // matches, and the refusal carries no grant fields.
  if (found.text(0, 2) != "t") throw AuthError(400, "email_not_confirmed", "Email not confirmed");
  std::string userId = found.text(0, 0);
  PgTransaction transaction(*connection);
  connection->exec("UPDATE auth.users SET last_sign_in_at = now() WHERE id = $1", {userId});
  auto answer = startSession(*connection, userId);
  transaction.commit();
  return answer;
}

nlohmann::json AuthService::refreshGrant(const nlohmann::json& body) {
  std::string token = stringField(body, "refresh_token");
  if (token.empty()) {
    throw AuthError(400, "validation_failed", "Refresh token is required", true);
  }
  auto connection = pool_.acquire();
  // FOR UPDATE locks the presented token's row until commit, so two refreshes of one token run one
  // after the other: the second sees revoked = true and takes the retry path. The fourth column is
  // the number of seconds since the row's last update, which is when it was revoked by rotation.
  PgTransaction transaction(*connection);
  auto found = connection->exec(
      "SELECT session_id, user_id, revoked, extract(epoch FROM now() - updated_at) "
      "FROM auth.refresh_tokens WHERE token_hash = $1 FOR UPDATE",
      {sha256Hex(token)});
  if (found.rows() == 0) {
    throw invalidRefreshToken("refresh_token_not_found", "Refresh Token Not Found");
  }
  std::string sessionId = found.text(0, 0);
  std::string userId = found.text(0, 1);
  if (found.text(0, 2) == "t") {
    double secondsSinceUse = std::stod(found.text(0, 3));
    // With refreshReuseSeconds = 10, a token rotated 3 s ago is treated as a retry and one rotated
    // 30 s ago revokes the session. With 0, only a reuse at the very same instant would count as a
    // retry.
    if (secondsSinceUse <= static_cast<double>(options_.refreshReuseSeconds)) {
      // A retry after a lost answer: hand out the session's current token again.
      std::string candidate = token;
      // Recomputes r1 = childToken(r0), r2 = childToken(r1) and so on, and looks each one up by
      // hash within the same session. The walk stops at the first missing link and returns the
      // first unrevoked one. For a retry of r0 after r1 and r2 exist, step 0 finds r1 revoked and
      // step 1 answers r2.
      for (int step = 0; step < kMaxChainWalk; ++step) {
        candidate = childToken(candidate);
        auto next = connection->exec(
            "SELECT revoked FROM auth.refresh_tokens WHERE token_hash = $1 AND session_id = $2",
            {sha256Hex(candidate), sessionId});
        if (next.rows() == 0) break;
        if (next.text(0, 0) == "f") {
          // The live token is handed back without rotating it, so the client gets the refresh
          // token the lost answer held, together with a freshly signed access token.
          auto answer = session(*connection, userId, sessionId, candidate);
          transaction.commit();
          return answer;
        }
      }
    } else {
      // Reuse long after rotation means the token leaked: end the whole session.
      connection->exec(
          "UPDATE auth.refresh_tokens SET revoked = true, updated_at = now() "
          "WHERE session_id = $1 AND NOT revoked",
          {sessionId});
      // The commit keeps the revocation even though the already-used error is thrown right after.
      transaction.commit();
    }
    // Reached both after a late reuse and after a retry walk that found no live token within
    // kMaxChainWalk steps.
    throw invalidRefreshToken("refresh_token_already_used", "Already Used");
  }
  // The child is derived, not random, so the retry walk can find it again later; parent_hash
  // records the link to the token it replaces.
  std::string child = childToken(token);
  connection->exec(
      "UPDATE auth.refresh_tokens SET revoked = true, updated_at = now() WHERE token_hash = $1",
      {sha256Hex(token)});
  connection->exec(
      "INSERT INTO auth.refresh_tokens (token_hash, session_id, user_id, parent_hash) "
      "VALUES ($1, $2, $3, $4)",
      {sha256Hex(child), sessionId, userId, sha256Hex(token)});
  auto answer = session(*connection, userId, sessionId, child);
  transaction.commit();
  return answer;
}

// Because the session row must still exist, an access token is refused with 403 after logout even
// before it expires.
nlohmann::json AuthService::user(const std::string& accessToken) {
  auto claims = claimsOf(accessToken);
  auto connection = pool_.acquire();
  // Comparing id as text means a missing or malformed session_id claim matches no row instead of
  // failing a uuid cast.
  auto found = connection->exec("SELECT 1 FROM auth.sessions WHERE id::text = $1",
                                {claims.value("session_id", "")});
  if (found.rows() == 0) {
    throw AuthError(403, "session_not_found",
                    "Session from session_id claim in JWT does not exist");
  }
  return userJson(*connection, claims.value("sub", ""));
}

// An empty scope means global. The claims are checked and an unsupported scope is refused before
// any row is deleted; each scope is a single DELETE with no transaction.
void AuthService::logout(const std::string& accessToken, const std::string& scope) {
  auto claims = claimsOf(accessToken);
  std::string userId = claims.value("sub", "");
  std::string sessionId = claims.value("session_id", "");
  auto connection = pool_.acquire();
  if (scope.empty() || scope == "global") {
    connection->exec("DELETE FROM auth.sessions WHERE user_id::text = $1", {userId});
  } else if (scope == "local") {
    connection->exec("DELETE FROM auth.sessions WHERE id::text = $1", {sessionId});
  } else if (scope == "others") {
    connection->exec("DELETE FROM auth.sessions WHERE user_id::text = $1 AND id::text <> $2",
                     {userId, sessionId});
  } else {
    throw AuthError(400, "validation_failed",
                    "Unsupported logout scope \"" + scope + "\"; use global, local or others");
  }
}

// A missing token gives 401, and any verifyJwt failure, such as a bad signature, a malformed token
// or expiry, gives 403 bad_jwt.
nlohmann::json AuthService::claimsOf(const std::string& accessToken) {
  if (accessToken.empty()) {
    throw AuthError(401, "no_authorization", "This endpoint requires a valid Bearer token");
  }
  nlohmann::json claims;
  try {
    claims = verifyJwt(accessToken, options_.jwtSecret, unixSeconds());
  } catch (const JwtError& error) {
    throw AuthError(403, "bad_jwt", std::string("invalid JWT: ") + error.what());
  }
  // Also refuses tokens that verify but lack role "authenticated" or a sub claim.
  if (claims.value("role", "") != "authenticated" || !claims.contains("sub")) {
    throw AuthError(403, "bad_jwt", "invalid JWT: not a user's access token");
  }
  return claims;
}

// Email and metadata are copied from the current user row, so a metadata change shows up only in
// access tokens issued after it.
nlohmann::json AuthService::session(PgConnection& connection, const std::string& userId,
                                    const std::string& sessionId, const std::string& refreshToken) {
  nlohmann::json user = userJson(connection, userId);
  int64_t issuedAt = unixSeconds();
  // With accessTokenSeconds = 3600, expires_in is 3600 and expires_at is issuedAt + 3600.
  int64_t expiresAt = issuedAt + options_.accessTokenSeconds;
  nlohmann::json claims = {{"aud", "authenticated"},
                           {"exp", expiresAt},
                           {"iat", issuedAt},
                           {"iss", "marovi-localcloud/auth/v1"},
                           {"sub", userId},
                           {"email", user["email"]},
                           {"phone", ""},
                           {"app_metadata", user["app_metadata"]},
                           {"user_metadata", user["user_metadata"]},
                           {"role", "authenticated"},
                           {"aal", "aal1"},
                           {"session_id", sessionId},
                           {"is_anonymous", false}};
  return {{"access_token", signJwt(claims, options_.jwtSecret)},
          {"token_type", "bearer"},
          {"expires_in", options_.accessTokenSeconds},
          {"expires_at", expiresAt},
          {"refresh_token", refreshToken},
          {"user", user}};
}

// The id returned by RETURNING links the token row to the session and becomes the access token's
// session_id claim. The first token has no parent_hash, so it starts the chain, and only its hash
// is stored.
nlohmann::json AuthService::startSession(PgConnection& connection, const std::string& userId) {
  auto created =
      connection.exec("INSERT INTO auth.sessions (user_id) VALUES ($1) RETURNING id", {userId});
  std::string token = randomToken(32);
  connection.exec(
      "INSERT INTO auth.refresh_tokens (token_hash, session_id, user_id) VALUES ($1, $2, $3)",
      {sha256Hex(token), created.text(0, 0), userId});
  return session(connection, userId, created.text(0, 0), token);
}

// The result is deterministic for a given parent and secret. Changing jwtSecret therefore makes
// existing chains impossible to walk, and a retried old token can no longer find its successor.
std::string AuthService::childToken(const std::string& refreshToken) const {
  return base64UrlEncode(hmacSha256(options_.jwtSecret, "refresh-token:" + refreshToken));
}

}  // namespace marovi::localcloud
