/*
 * Keeps the device's cloud link in three places: a linked flag guarded by the mutex, a stored copy
 * of the session in the key-value store, and the client's own session. The listener set in the
 * constructor mirrors the client's session changes into the other two. checkCloudLink makes
 * concurrent callers share a single runCheck. That check trusts a live client session, restores
 * stored tokens into the client, or adopts a session the client already holds. getAccessToken runs
 * the check first and then refreshes a token near expiry, while sign-in, sign-out and forget set
 * the flag around their client calls.
 */
#include "core/sync/cloud_session.h"

#include "core/base/error.h"
#include "core/base/log.h"

namespace marovi {

CloudSession::CloudSession(CloudConfig config, HttpTransport& http, Clock& clock, KvStore& kv,
                           SettingsStore& settings)
    : client_(std::move(config), http, clock), clock_(clock), kv_(kv), settings_(settings) {
  // Every session the client obtains (sign-in, refresh, rotation) is stored before it is used;
  // a session it forgets (sign-out, a refused refresh) unlinks the device and removes the copy.
  client_.setSessionListener([this](const std::optional<SessionRecord>& session) {
    storeSession(session);
    // A null session means the client dropped it, so the device is unlinked too; a new session
    // leaves the flag as the caller set it.
    if (!session) setLinked(false);
  });
}

bool CloudSession::linked() const {
  std::lock_guard lock(mutex_);
  return linked_;
}

void CloudSession::setLinked(bool linked) {
  std::lock_guard lock(mutex_);
  linked_ = linked;
}

void CloudSession::markLinked() { setLinked(true); }
void CloudSession::markUnlinked() { setLinked(false); }

void CloudSession::storeSession(const std::optional<SessionRecord>& session) {
  try {
    if (session) {
      kv_.set(kCloudSessionKey, session->dump());
    } else {
      kv_.remove(kCloudSessionKey);
    }
  } catch (const std::exception& e) {
    // Storage failures are only logged, so a failing store does not abort the sign-in or refresh
    // whose listener called this.
    logger().error("Failed to store session: {}", e.what());
  }
}

std::optional<SessionRecord> CloudSession::loadSession() {
  auto text = kv_.get(kCloudSessionKey);
  if (!text) return std::nullopt;
  // Parses without throwing; a corrupt or non-object copy is reported and treated as absent, but
  // it stays in the store.
  auto session = Json::parse(*text, nullptr, false);
  if (session.is_discarded() || !session.is_object()) {
    logger().error("Failed to load session: the stored session is not readable");
    return std::nullopt;
  }
  return session;
}

bool CloudSession::checkCloudLink() {
  std::shared_future<bool> check;
  bool starter = false;
  std::promise<bool> promise;
  {
    std::lock_guard lock(mutex_);
    // A valid inFlight_ means another thread is inside runCheck; this caller waits on that future
    // instead of starting a second check.
    if (inFlight_.valid()) {
      check = inFlight_;
    } else {
      check = inFlight_ = promise.get_future().share();
      starter = true;
    }
  }
  if (!starter) return check.get();
  bool result = false;
  try {
    result = runCheck();
  } catch (const std::exception& e) {
    logger().error("Cloud link check failed: {}", e.what());
  }
  {
    std::lock_guard lock(mutex_);
    // Cleared before the promise is set, so a caller arriving after the result starts a new check
    // instead of reusing a finished one.
    inFlight_ = {};
  }
  promise.set_value(result);
  return result;
}

bool CloudSession::runCheck() {
  if (!configured()) return false;
  if (linked()) {
    // A linked flag without a live client session is stale; it is cleared and the stored copy is
    // tried next.
    if (client_.currentSession()) return true;
    setLinked(false);
  }
  auto stored = loadSession();
  if (stored && (*stored)["access_token"].is_string() && (*stored)["refresh_token"].is_string()) {
    setLinked(true);
    try {
      client_.setSession((*stored)["access_token"].get<std::string>(),
                         (*stored)["refresh_token"].get<std::string>());
      return true;
    } catch (const Error& e) {
      setLinked(false);
      // Only a refusal of the tokens removes the stored copy; a network failure keeps it for the
      // next check.
      if (refusesTokens(e.status())) {
        logger().warn("The cloud refused the stored session ({}); signing in is needed again",
                      e.status());
        storeSession(std::nullopt);
      }
      return false;
    }
  }
  // With no usable stored tokens but a session already in the client, that session is adopted and
  // written to the store.
  if (auto own = client_.currentSession()) {
    setLinked(true);
    storeSession(*own);
    return true;
  }
  return false;
}

std::optional<std::string> CloudSession::getAccessToken(bool forceRefresh) {
  if (!checkCloudLink()) return std::nullopt;
  auto session = client_.currentSession();
  if (!session) return std::nullopt;
  std::int64_t expiresAt = session->value("expires_at", std::int64_t{0});
  // expires_at is in seconds and the clock in milliseconds. With now at 1,000,000 ms and
  // expires_at 1,059, 1,059,000 ≤ 1,060,000, so the token refreshes; an expires_at of 0 never
  // triggers a refresh.
  bool expiring = expiresAt != 0 && expiresAt * 1000 <= clock_.nowMs() + 60000;
  if (forceRefresh || expiring) {
    try {
      session = client_.refreshSession();
    } catch (const std::exception& e) {
      logger().warn("Access token refresh failed: {}", e.what());
      // A failed refresh gives no token and leaves the linked flag unchanged here.
      return std::nullopt;
    }
    setLinked(true);
  }
  return (*session)["access_token"].get<std::string>();
}

void CloudSession::signInToCloud(const std::string& email, const std::string& password) {
  if (!configured()) throw Error(kNotConfiguredMessage);
  // Linked is set before the client call and reverted when the client throws marovi::Error.
  setLinked(true);
  try {
    client_.signInWithPassword(email, password);
  } catch (const Error&) {
    setLinked(false);
    throw;
  }
}

void CloudSession::forgetSession() {
  client_.forgetSession();
  setLinked(false);
}

void CloudSession::signOutOfCloud() {
  try {
    client_.signOut();
  } catch (const std::exception& e) {
    logger().warn("Sign out error: {}", e.what());
  }
  // Local state is cleared whether or not the server call succeeded.
  setLinked(false);
  storeSession(std::nullopt);
}

}  // namespace marovi
