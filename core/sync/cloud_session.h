// CloudSession — the device's link to the pharmacy's cloud project: the one CloudClient, whether
// the device is linked (signed in with a valid cloud session), and the stored copy of the session
// under "marovi_supabase_session" in the key-value store, so the link survives a restart. The
// stored session is a secret: it is never logged and lives only in the owner-only store.
//
// - checkCloudLink: true when linked. At most one check runs at a time; callers that arrive
//   while one runs share its result. A network failure keeps the stored copy; only a 4xx refusal
//   of the stored tokens removes it (refusesTokens).
// - The same refusal of a refresh at any later time (the account signed out elsewhere, the token
//   revoked) forgets the session, removes the stored copy and unlinks the device, so signing in
//   is asked for again; no answer, a 5xx or a 409 keep all three.
// - getAccessToken(force): a fresh access token (refreshed when it expires within 60 s or when
//   forced), or none.
// - signInToCloud: throws marovi::Error with the cloud's message, or "POS not configured —
//   Supabase keys missing. ..." on a build without cloud settings.
// - signOutOfCloud: never throws; a failed server call is logged ("Sign out error:").
// Thread-safe.
#pragma once

#include <future>
#include <mutex>
#include <optional>
#include <string>

#include "core/data/kv_store.h"
#include "core/data/settings_store.h"
#include "core/sync/cloud_client.h"

namespace marovi {

inline constexpr const char* kCloudSessionKey = "marovi_supabase_session";
inline constexpr const char* kNotConfiguredMessage =
    "POS not configured — Supabase keys missing. Rebuild the application with the cloud project "
    "URL and anonymous key settings (MAROVI_CLOUD_URL and MAROVI_CLOUD_ANON_KEY).";

class CloudSession {
 public:
  CloudSession(CloudConfig config, HttpTransport& http, Clock& clock, KvStore& kv,
               SettingsStore& settings);

  bool configured() const { return client_.config().configured(); }
  bool linked() const;

  bool checkCloudLink();
  std::optional<std::string> getAccessToken(bool forceRefresh = false);
  void signInToCloud(const std::string& email, const std::string& password);
  void signOutOfCloud();
  // Forgets the session on this device without telling the cloud (clearing all local data).
  void forgetSession();
  // Marks the device linked after a sign-up that answered a session (linking does this).
  void markLinked();
  // Marks the device not linked (a failed sign-up does this).
  void markUnlinked();

  CloudClient& cloudClient() { return client_; }
  std::optional<std::string> getLinkedBranchId() { return settings_.branchId(); }

 private:
  bool runCheck();
  void storeSession(const std::optional<SessionRecord>& session);
  std::optional<SessionRecord> loadSession();
  void setLinked(bool linked);

  CloudClient client_;
  Clock& clock_;
  KvStore& kv_;
  SettingsStore& settings_;

  mutable std::mutex mutex_;  // guards linked_, inFlight_
  bool linked_ = false;
  std::shared_future<bool> inFlight_;
};

}  // namespace marovi
