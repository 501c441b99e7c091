// SyncCycle — one complete exchange with the cloud: pull and merge, then push, then the
// bookkeeping (watermark, `last_synced_at`, pending count). At most one cycle runs in the whole
// program; the live `SyncStatus` {lastSyncAt, isSyncing, pending} goes to the status listener
// whenever it changes.
//
// `runSyncCycle` never throws. Its results, tested in this order:
//   a cycle is running        ok, "already syncing"
//   the link check fails       not ok, "not linked"
//   no network                 ok, "offline — data is saved on this device and will sync when
//                              back online"
//   no `branch_id` setting     not ok, "no linked branch"
//   no `account_id` setting    not ok, "no account"
//   any error                  not ok, the error's message ("sync error" when it has none)
//   completed                  ok, with `pulled` and `pushed`
//
// Thread safety: every member may be called from any thread.
#pragma once

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/app/page_signals.h"
#include "core/base/background_runs.h"
#include "core/base/clock.h"
#include "core/data/local_db.h"
#include "core/data/settings_store.h"
#include "core/sync/cloud_session.h"
#include "core/sync/push.h"

namespace marovi {

inline constexpr const char* kAlreadySyncingMessage = "already syncing";
inline constexpr const char* kOfflineMessage =
    "offline — data is saved on this device and will sync when back online";

struct CycleResult {
  bool ok = false;
  std::optional<std::string> message;
  std::optional<int> pulled;
  std::optional<int> pushed;

  nlohmann::json toJson() const;
};

struct SyncStatus {
  std::optional<std::string> lastSyncAt;
  bool isSyncing = false;
  int pending = 0;

  nlohmann::json toJson() const;
};

// The settings screen's snapshot; `isSyncing` is always false in it.
struct SyncSnapshot {
  bool linked = false;
  int pendingCount = 0;
  std::optional<std::string> lastSyncedAt;

  nlohmann::json toJson() const;
};

class SyncCycle {
 public:
  using StatusListener = std::function<void(const SyncStatus&)>;

  SyncCycle(LocalDb& db, SettingsStore& settings, CloudSession& cloud, QueuePusher& pusher,
            PageSignals& signals, StatusListener onStatus, Clock& clock);
  // Waits for cycles started in the background.
  ~SyncCycle();

  CycleResult runSyncCycle();
  // Starts a cycle on a thread of its own and returns at once; failures are logged with
  // `logContext`.
  void runInBackground(const std::string& logContext);

  bool isRunning() const;
  SyncStatus status() const;
  SyncSnapshot readSyncStatus();

  // Called after every completed cycle, whoever started it (the scheduler resets its failures).
  void onCompleted(std::function<void()> listener);

 private:
  CycleResult runSteps();
  void setStatus(const std::function<void(SyncStatus&)>& change);
  int pendingCount();

  LocalDb& db_;
  SettingsStore& settings_;
  CloudSession& cloud_;
  QueuePusher& pusher_;
  PageSignals& signals_;
  StatusListener onStatus_;
  Clock& clock_;

  mutable std::mutex mutex_;  // guards running_, status_, completedListeners_
  bool running_ = false;
  SyncStatus status_;
  std::vector<std::function<void()>> completedListeners_;
  BackgroundRuns background_;
};

}  // namespace marovi
