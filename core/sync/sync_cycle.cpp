/*
 * Runs a single sync exchange and reports its status. `runSyncCycle` claims `running_` under
 * `mutex_`, runs `runSteps`, turns any exception into a failed CycleResult, and always releases
 * the flag. `runSteps` checks the link and the network, then pulls and pushes, saves watermarks
 * and `last_synced_at`, and finally calls the completed listeners. `setStatus` edits `status_`
 * under the same mutex and passes a copy to the listener.
 */
#include "core/sync/sync_cycle.h"


#include "core/base/log.h"
#include "core/sync/pull.h"

namespace marovi {
namespace {

template <typename T>
nlohmann::json orNull(const std::optional<T>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

CycleResult failed(std::string message) {
  // An empty message, such as one from an unknown exception, becomes "sync error".
  return {false, message.empty() ? std::string("sync error") : std::move(message), {}, {}};
}

}  // namespace

nlohmann::json CycleResult::toJson() const {
  nlohmann::json out = {{"ok", ok}};
  if (message) out["message"] = *message;
  if (pulled) out["pulled"] = *pulled;
  if (pushed) out["pushed"] = *pushed;
  return out;
}

nlohmann::json SyncStatus::toJson() const {
  return {{"lastSyncAt", orNull(lastSyncAt)}, {"isSyncing", isSyncing}, {"pending", pending}};
}

nlohmann::json SyncSnapshot::toJson() const {
  return {{"linked", linked},
          {"pendingCount", pendingCount},
          {"lastSyncedAt", orNull(lastSyncedAt)},
          {"isSyncing", false}};
}

SyncCycle::SyncCycle(LocalDb& db, SettingsStore& settings, CloudSession& cloud, QueuePusher& pusher,
                     PageSignals& signals, StatusListener onStatus, Clock& clock)
    : db_(db),
      settings_(settings),
      cloud_(cloud),
      pusher_(pusher),
      signals_(signals),
      onStatus_(std::move(onStatus)),
      clock_(clock) {}

// Background runs capture `this`, so they must finish before the members go away.
SyncCycle::~SyncCycle() { background_.waitAll(); }

CycleResult SyncCycle::runSyncCycle() {
  {
    // Tested and set in one step, so two triggers arriving together start one cycle.
    std::lock_guard lock(mutex_);
    // A second trigger is reported as ok, so callers do not treat it as a failure.
    if (running_) return {true, kAlreadySyncingMessage, {}, {}};
    running_ = true;
  }
  CycleResult result;
  // The flag is reset after both catches; an escaping exception would leave `running_` true and
  // block every later cycle.
  try {
    result = runSteps();
  } catch (const std::exception& e) {
    result = failed(e.what());
  } catch (...) {
    result = failed("");
  }
  {
    std::lock_guard lock(mutex_);
    running_ = false;
  }
  return result;
}

CycleResult SyncCycle::runSteps() {
  // The link check runs first; `linked()` is read only after the check has succeeded.
  if (!cloud_.checkCloudLink() || !cloud_.linked()) return {false, "not linked", {}, {}};
  if (!signals_.isOnline()) return {true, kOfflineMessage, {}, {}};

  // Set before the try; the matching reset after both catches means `isSyncing` always goes back
  // to false.
  setStatus([](SyncStatus& s) { s.isSyncing = true; });
  CycleResult result;
  try {
    auto branchId = cloud_.getLinkedBranchId();
    auto accountId = settings_.getText("account_id");
    if (!branchId) {
      result = failed("no linked branch");
    } else if (!accountId) {
      result = failed("no account");
    } else {
      PullResult pull;
      try {
        pull = pullAndMerge(cloud_, db_, settings_, *branchId, *accountId);
      } catch (...) {
        // The cycle fails with the pull's error, but what the counter sold still leaves: on a
        // network that drops one request in a few, a pull of many reads rarely succeeds, and
        // the sales would otherwise never be delivered.
        pusher_.pushQueue();
        setStatus([&](SyncStatus& s) { s.pending = pendingCount(); });
        throw;
      }
      // Watermarks are saved only after the push and only when the pull succeeded. A failed pull
      // rethrows before this point, so the next cycle reads again from the old marks.
      PushResult push = pusher_.pushQueue();
      std::string finishedAt = isoFromEpochMs(clock_.nowMs());
      for (const auto& [table, mark] : pull.nextWatermarks) {
        settings_.setPullWatermark(*branchId, table, mark);
      }
      // The cycle writes this even when the push delivered nothing.
      settings_.setSetting("last_synced_at", finishedAt);
      int pending = pendingCount();
      setStatus([&](SyncStatus& s) {
        s.lastSyncAt = finishedAt;
        s.pending = pending;
      });
      result = {true, std::nullopt, pull.pulled, push.uploaded};
    }
  } catch (const std::exception& e) {
    result = failed(e.what());
  } catch (...) {
    result = failed("");
  }
  setStatus([](SyncStatus& s) { s.isSyncing = false; });

  if (result.ok) {
    // Listeners are copied under the lock and called outside it, so a listener may call
    // `onCompleted` or `status` without deadlocking on the non-recursive mutex.
    std::vector<std::function<void()>> listeners;
    {
      std::lock_guard lock(mutex_);
      listeners = completedListeners_;
    }
    for (auto& listener : listeners) listener();
  }
  return result;
}

void SyncCycle::runInBackground(const std::string& logContext) {
  background_.start(logContext, [this, logContext] {
    CycleResult result = runSyncCycle();
    if (!result.ok) logger().warn("{} {}", logContext, result.message.value_or(""));
  });
}

bool SyncCycle::isRunning() const {
  std::lock_guard lock(mutex_);
  return running_;
}

SyncStatus SyncCycle::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

SyncSnapshot SyncCycle::readSyncStatus() {
  SyncSnapshot snapshot;
  // The snapshot reads current values each time instead of the live `status_`.
  snapshot.linked = cloud_.checkCloudLink();
  snapshot.pendingCount = pendingCount();
  snapshot.lastSyncedAt = settings_.getText("last_synced_at");
  return snapshot;
}

void SyncCycle::onCompleted(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  completedListeners_.push_back(std::move(listener));
}

void SyncCycle::setStatus(const std::function<void(SyncStatus&)>& change) {
  SyncStatus now;
  {
    std::lock_guard lock(mutex_);
    // The change and the copy happen under the lock, while the listener is called outside it.
    change(status_);
    now = status_;
  }
  if (onStatus_) onStatus_(now);
}

int SyncCycle::pendingCount() {
  auto rows = db_.queryDb("SELECT COUNT(*) AS n FROM sync_queue");
  // Gives 0 when the query returns no row or a non-numeric count.
  return rows.empty() || !rows.front()["n"].is_number() ? 0 : rows.front()["n"].get<int>();
}

}  // namespace marovi
