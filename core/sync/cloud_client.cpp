/*
 * Talks to the cloud's auth and table endpoints over the injected HTTP transport and holds the
 * current session. Auth calls go through authCall, and every answer passes through decodeReply,
 * which turns any non-2xx status into an Error carrying the server's message. Sessions that come
 * back are normalised and stored by adopt, which then tells the listener outside the lock. Table
 * requests get their bearer from bearerForData, which refreshes a session close to expiry.
 * Refreshes are serialised by refreshMutex_, and refreshSession compares refresh tokens so that
 * one refresh serves threads that waited.
 */
#include "core/sync/cloud_client.h"

#include <openssl/evp.h>

#include "core/base/error.h"

namespace marovi {
namespace {

// A session is refreshed when its token has under 60 s left, so a request does not go out with a
// token that is about to expire.
constexpr std::int64_t kRefreshMarginMs = 60000;

// Maps base64url to standard base64 and pads to a multiple of four for EVP_DecodeBlock. Example: 6
// characters get two '=' to make 8, which decode to 6 bytes; dropping 2 for the padding leaves 4.
std::optional<std::string> base64UrlDecode(std::string text) {
  for (char& c : text) {
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  while (text.size() % 4) text += '=';
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as zero bytes, so one output byte is dropped for each trailing
  // '='.
  std::size_t padding = text.size() - text.find_last_not_of('=') - 1;
  out.resize(static_cast<std::size_t>(n) - padding);
  return out;
}

// Fills expires_at from expires_in when the server gave only the latter.
SessionRecord normalised(SessionRecord session, std::int64_t nowMs) {
  if (!session.contains("expires_at") && session.contains("expires_in")) {
    // expires_at is in seconds: nowMs / 1000 plus expires_in. Example: 1,700,000,000,000 ms and
    // 3600 give 1,700,003,600.
    session["expires_at"] = nowMs / 1000 + session["expires_in"].get<std::int64_t>();
  }
  return session;
}

bool isSession(const Json& body) {
  return body.is_object() && body.contains("access_token") && body["access_token"].is_string() &&
         body.contains("refresh_token");
}

// The decoded body of a successful answer (null when empty); an error answer throws the cloud's
// message with its status.
Json decodeReply(const HttpResponse& response) {
  if (response.status < 200 || response.status >= 300) {
    throw Error(cloudErrorMessage(response.body, response.status), response.status);
  }
  if (response.body.empty()) return nullptr;
  // Parsed without exceptions; a malformed body becomes an Error that carries the success status.
  auto json = Json::parse(response.body, nullptr, false);
  if (json.is_discarded()) throw Error("The cloud sent an unreadable answer", response.status);
  return json;
}

}  // namespace

std::optional<Json> decodeJwtPayload(const std::string& token) {
  auto first = token.find('.');
  // The payload is the middle of the dot-separated parts. Fewer than two dots, bad base64 or a
  // non-object payload give none.
  auto second = token.find('.', first + 1);
  if (first == std::string::npos || second == std::string::npos) return std::nullopt;
  auto payload = base64UrlDecode(token.substr(first + 1, second - first - 1));
  if (!payload) return std::nullopt;
  auto json = Json::parse(*payload, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  return json;
}

std::string cloudErrorMessage(const std::string& body, int status) {
  auto json = Json::parse(body, nullptr, false);
  if (json.is_object()) {
    // The first non-empty string among these fields wins, in this order.
    for (const char* field : {"msg", "error_description", "message", "error"}) {
      if (json.contains(field) && json[field].is_string() && !json[field].get<std::string>().empty()) {
        return json[field].get<std::string>();
      }
    }
  }
  return "The cloud answered with HTTP status " + std::to_string(status);
}

CloudClient::CloudClient(CloudConfig config, HttpTransport& http, Clock& clock)
    : config_(std::move(config)), http_(http), clock_(clock) {}

void CloudClient::setSessionListener(SessionListener listener) {
  std::lock_guard lock(sessionMutex_);
  listener_ = std::move(listener);
}

Json CloudClient::authCall(const std::string& method, const std::string& path, const Json& body,
                           const std::string& bearer) {
  HttpRequest request;
  request.method = method;
  request.url = config_.url + "/auth/v1" + path;
  request.headers["apikey"] = config_.anonKey;
  // The bearer is the anon key for sign-up, sign-in and refresh, and the access token for /user
  // and /logout; a null body sends no Content-Type.
  request.headers["Authorization"] = "Bearer " + bearer;
  if (!body.is_null()) {
    request.headers["Content-Type"] = "application/json";
    request.body = body.dump();
  }
  return decodeReply(http_.send(request));
}

// The listener is copied under the lock and called after the lock is released, so it may call back
// into the client, for example currentSession, without deadlocking.
SessionRecord CloudClient::adopt(SessionRecord session) {
  session = normalised(std::move(session), clock_.nowMs());
  SessionListener listener;
  {
    std::lock_guard lock(sessionMutex_);
    session_ = session;
    listener = listener_;
  }
  if (listener) listener(session);
  return session;
}

Json CloudClient::signUp(const std::string& email, const std::string& password,
                         const Json& metadata) {
  Json body = authCall("POST", "/signup",
                       {{"email", email}, {"password", password}, {"data", metadata}},
                       config_.anonKey);
  // A full session is adopted, and so passed to the listener, before it is returned.
  if (isSession(body)) {
    Json user = body.value("user", Json::object());
    return {{"user", user}, {"session", adopt(body)}};
  }
  // With e-mail confirmation the project answers the user alone.
  return {{"user", body.contains("user") ? body["user"] : body}, {"session", nullptr}};
}

SessionRecord CloudClient::signInWithPassword(const std::string& email,
                                              const std::string& password) {
  Json body = authCall("POST", "/token?grant_type=password",
                       {{"email", email}, {"password", password}}, config_.anonKey);
  if (!isSession(body)) throw Error("The cloud did not return a session");
  return adopt(body);
}

bool refusesTokens(int status) {
  // Example: 401 refuses the tokens, while 408, 409, 429, 500 and 0 do not.
  return status >= 400 && status <= 499 && status != 408 && status != 409 && status != 429;
}

SessionRecord CloudClient::refreshWith(const std::string& refreshToken) {
  Json body;
  try {
    body = authCall("POST", "/token?grant_type=refresh_token", {{"refresh_token", refreshToken}},
                    config_.anonKey);
  } catch (const Error& e) {
    // A refused refresh token (revoked, signed out elsewhere, already spent) ends the session:
    // keeping it would only fail every later call the same way.
    if (refusesTokens(e.status())) forgetSession();
    throw;
  }
  if (!isSession(body)) throw Error("The cloud did not return a session");
  return adopt(body);
}

SessionRecord CloudClient::setSession(const std::string& accessToken,
                                      const std::string& refreshToken) {
  auto claims = decodeJwtPayload(accessToken);
  std::int64_t exp = claims && (*claims)["exp"].is_number() ? (*claims)["exp"].get<std::int64_t>() : 0;
  // An unreadable token gets exp 0 and so is always refreshed; the refresh holds refreshMutex_, as
  // refreshSession does.
  if (exp * 1000 <= clock_.nowMs()) {
    std::lock_guard refreshing(refreshMutex_);
    return refreshWith(refreshToken);
  }
  // An unexpired token is checked by fetching the user, which is kept in the session; a rejected
  // token throws here before anything is adopted.
  Json user = authCall("GET", "/user", nullptr, accessToken);
  return adopt({{"access_token", accessToken},
                {"refresh_token", refreshToken},
                {"token_type", "bearer"},
                {"expires_at", exp},
                {"expires_in", exp - clock_.nowMs() / 1000},
                {"user", user}});
}

SessionRecord CloudClient::refreshSession() {
  // The session is read before taking the lock to learn which refresh token was in use; a
  // different token after the lock means another thread already refreshed.
  auto before = currentSession();
  if (!before) throw Error("Auth session missing!", 400);
  std::lock_guard refreshing(refreshMutex_);
  auto now = currentSession();
  // Another thread refreshed while this one waited: its session is the fresh one, or none when
  // the cloud refused it.
  if (!now) throw Error("Auth session missing!", 400);
  if ((*now)["refresh_token"] != (*before)["refresh_token"]) return *now;
  return refreshWith((*before)["refresh_token"].get<std::string>());
}

std::optional<SessionRecord> CloudClient::currentSession() const {
  std::lock_guard lock(sessionMutex_);
  return session_;
}

Json CloudClient::getUser() {
  auto session = currentSession();
  if (!session) throw Error("Auth session missing!", 400);
  return authCall("GET", "/user", nullptr, (*session)["access_token"].get<std::string>());
}

void CloudClient::forgetSession() {
  SessionListener listener;
  {
    std::lock_guard lock(sessionMutex_);
    session_.reset();
    listener = listener_;
  }
  if (listener) listener(std::nullopt);
}

void CloudClient::signOut() {
  auto session = currentSession();
  // The session is forgotten locally before the logout call, so a failed logout still leaves the
  // client signed out.
  forgetSession();
  if (session) {
    authCall("POST", "/logout", nullptr, (*session)["access_token"].get<std::string>());
  }
}

std::string CloudClient::bearerForData() {
  auto session = currentSession();
  if (!session) return config_.anonKey;
  std::int64_t expiresAt = session->value("expires_at", std::int64_t{0});
  // An expires_at of 0 or absent never triggers a refresh.
  if (expiresAt != 0 && expiresAt * 1000 <= clock_.nowMs() + kRefreshMarginMs) {
    session = refreshSession();
  }
  return (*session)["access_token"].get<std::string>();
}

Json CloudClient::execute(const RestQuery& query) {
  HttpRequest request = query.toRequest(config_.url);
  request.headers["apikey"] = config_.anonKey;
  request.headers["Authorization"] = "Bearer " + bearerForData();
  return decodeReply(http_.send(request));
}

}  // namespace marovi
