// CloudClient — the program's one client of the pharmacy's Supabase project: the auth calls
// (sign-up, password sign-in, refresh, user, sign-out) and table requests (RestQuery).
//
// The client keeps the current session in memory. Before a table request it refreshes a session
// that expires within 60 seconds; every session it obtains is handed to the session listener
// (set by CloudSession, which stores it durably) before it is used, since refresh tokens are
// single-use. A refresh the cloud refuses (see refusesTokens) forgets the session, and the
// listener is told (none). Table requests carry the session's access token, or the anonymous key
// without one.
//
// Failures throw marovi::Error with the server's own message and the HTTP status (0 when no
// answer came). Thread-safe: the session is guarded, and concurrent refreshes of one session
// are done once.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/base/clock.h"
#include "core/base/http_transport.h"
#include "core/sync/cloud_config.h"
#include "core/sync/rest_query.h"

namespace marovi {

using Json = nlohmann::json;

// A session record as the cloud answers it: access_token, refresh_token, expires_at (seconds),
// user, and whatever else came with it.
using SessionRecord = Json;

class CloudClient {
 public:
  using SessionListener = std::function<void(const std::optional<SessionRecord>&)>;

  CloudClient(CloudConfig config, HttpTransport& http, Clock& clock);

  const CloudConfig& config() const { return config_; }
  void setSessionListener(SessionListener listener);

  // {"user": {...}, "session": {...} or null (when the project asks for e-mail confirmation)}.
  Json signUp(const std::string& email, const std::string& password, const Json& metadata);
  SessionRecord signInWithPassword(const std::string& email, const std::string& password);
  // Adopts stored tokens: refreshes them when the access token has expired, otherwise checks
  // them with the server. Returns the session now held.
  SessionRecord setSession(const std::string& accessToken, const std::string& refreshToken);
  // Refreshes the held session (throws "Auth session missing!" without one). A refusal of the
  // refresh token forgets the session before it is thrown.
  SessionRecord refreshSession();
  std::optional<SessionRecord> currentSession() const;
  Json getUser();
  // Ends the session on the server (best effort by the caller) and forgets it here.
  void signOut();
  // Forgets the session here only; the server's session is left alone.
  void forgetSession();

  // Runs a table request; answers the decoded body (null when empty).
  Json execute(const RestQuery& query);

 private:
  Json authCall(const std::string& method, const std::string& path, const Json& body,
                const std::string& bearer);
  SessionRecord adopt(SessionRecord session);
  SessionRecord refreshWith(const std::string& refreshToken);
  std::string bearerForData();

  const CloudConfig config_;
  HttpTransport& http_;
  Clock& clock_;

  mutable std::mutex sessionMutex_;  // guards session_, listener_
  std::optional<SessionRecord> session_;
  SessionListener listener_;
  std::mutex refreshMutex_;  // one refresh at a time
};

// Whether an auth answer with this HTTP status refuses the tokens themselves (4xx), as opposed
// to no answer (0), a server failure (5xx), a conflict (409), a timeout (408) or a request to
// slow down (429), after which the same tokens may still work.
bool refusesTokens(int status);

// Decodes a JWT's payload without checking its signature (the server checks it); none when the
// text is not a JWT.
std::optional<Json> decodeJwtPayload(const std::string& token);

// The message of an error body of the auth or table interfaces, or a fallback naming the status.
std::string cloudErrorMessage(const std::string& body, int status);

}  // namespace marovi
