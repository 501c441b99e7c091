/*
 * Runs a supplied sync cycle on a thread of its own at times read from a WaitClock, and picks each
 * next time from the last outcome. Public calls and the loop share one mutex-guarded state. Start
 * sets the first due time before it launches the loop, trigger moves the due time to now and
 * notifies, and stop sets stopping_ and joins the thread. The loop waits until dueMs_, runs the
 * cycle with the lock released, then reschedules.
 */
#include "core/sync/sync_scheduler.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "core/base/log.h"

namespace marovi {
namespace {

class SteadyWaitClock final : public WaitClock {
 public:
  std::int64_t nowMs() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                 std::int64_t dueMs) override {
    // Milliseconds from nowMs count from steady_clock's epoch, so a due time converts back to a
    // time_point; a notify or a spurious wake returns early and the loop checks again.
    wake.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::milliseconds(dueMs)));
  }
};

}  // namespace

WaitClock& steadyWaitClock() {
  // Built once on first use and shared by every caller.
  static SteadyWaitClock clock;
  return clock;
}

SyncScheduler::SyncScheduler(std::function<bool()> runCycle, std::function<bool()> cycleRunning,
                             WaitClock& clock)
    : runCycle_(std::move(runCycle)), cycleRunning_(std::move(cycleRunning)), clock_(clock) {}

SyncScheduler::~SyncScheduler() { stopSyncScheduler(); }

void SyncScheduler::startSyncScheduler() {
  std::lock_guard lock(mutex_);
  if (started_) return;
  started_ = true;
  stopping_ = false;
  scheduleLocked(kFirstRunMs);
  thread_ = std::thread([this] { loop(); });
}

void SyncScheduler::stopSyncScheduler() {
  std::thread ending;
  {
    std::lock_guard lock(mutex_);
    if (!started_) return;
    started_ = false;
    stopping_ = true;
    // The thread is taken out under the lock so the join runs unlocked, because the loop needs the
    // mutex to see stopping_ and finish.
    ending = std::move(thread_);
  }
  wake_.notify_all();
  if (ending.joinable()) {
    // A thread cannot join itself, so a stop called from within runCycle_ on the loop thread
    // detaches instead.
    if (ending.get_id() == std::this_thread::get_id()) {
      ending.detach();  // stopped from inside a run: the loop ends by itself
    } else {
      ending.join();
    }
  }
}

void SyncScheduler::trigger() {
  {
    std::lock_guard lock(mutex_);
    // cycleRunning_ is called with mutex_ held; a zero delay makes the due time now, so the
    // notified loop finds it due at once.
    if (!started_ || runningOwn_ || cycleRunning_()) return;
    scheduleLocked(0);
  }
  wake_.notify_all();
}

void SyncScheduler::resetFailures() {
  std::lock_guard lock(mutex_);
  failures_ = 0;
}

std::optional<std::int64_t> SyncScheduler::scheduledDelayMs() const {
  std::lock_guard lock(mutex_);
  if (!started_) return std::nullopt;
  return delayMs_;
}

int SyncScheduler::failures() const {
  std::lock_guard lock(mutex_);
  return failures_;
}

// Callers hold mutex_; the delay is kept only for scheduledDelayMs, and the absolute due time is
// what the loop compares.
void SyncScheduler::scheduleLocked(std::int64_t delayMs) {
  delayMs_ = delayMs;
  dueMs_ = clock_.nowMs() + delayMs;
}

void SyncScheduler::loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (clock_.nowMs() < dueMs_) {
      clock_.waitUntil(lock, wake_, dueMs_);
      continue;
    }
    // Set before unlocking so any trigger during the run is ignored; the outcome below reschedules
    // in any case.
    runningOwn_ = true;
    lock.unlock();
    bool ok = false;
    // An exception leaves ok false, so a throwing cycle counts as a failure.
    try {
      ok = runCycle_();
    } catch (const std::exception& e) {
      logger().error("Scheduled sync cycle failed: {}", e.what());
    } catch (...) {
      logger().error("Scheduled sync cycle failed");
    }
    lock.lock();
    runningOwn_ = false;
    if (ok) {
      failures_ = 0;
      scheduleLocked(kPeriodMs);
    } else {
      ++failures_;
      auto last = static_cast<int>(std::size(kFailureDelaysMs));
      // The index clamps to the table's last entry: failure 1 gives index 0, 2500; failure 7 gives
      // min(7, 6) - 1 = 5, 90000.
      scheduleLocked(kFailureDelaysMs[std::min(failures_, last) - 1]);
    }
  }
}

}  // namespace marovi
