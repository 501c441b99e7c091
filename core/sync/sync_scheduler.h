// SyncScheduler — runs sync cycles by itself on a timer thread of its own: the first 1200 ms
// after `start`, then 180000 ms after a completed (ok) cycle, or 2500, 5000, 10000, 20000, 45000
// and then 90000 ms after consecutive failed ones. `trigger` (the window became visible, got the
// focus, or the network came back) runs the cycle at once unless one is running. Exactly one run
// is scheduled while started. The failure count lives as long as the scheduler; any completed
// cycle, whoever started it, resets it (`resetFailures`).
//
// Time comes from a WaitClock, so tests move it by hand and never sleep.
// Thread safety: every member may be called from any thread; no exception leaves the timer thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace marovi {

// The scheduler's sense of time: a monotonic now, and a wait that ends at a due time or when the
// condition variable is notified (it may also end early; the caller checks again).
class WaitClock {
 public:
  virtual ~WaitClock() = default;
  virtual std::int64_t nowMs() const = 0;
  virtual void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                         std::int64_t dueMs) = 0;
};

// The real monotonic clock.
WaitClock& steadyWaitClock();

class SyncScheduler {
 public:
  static constexpr std::int64_t kFirstRunMs = 1200;
  static constexpr std::int64_t kPeriodMs = 180000;
  static constexpr std::int64_t kFailureDelaysMs[] = {2500, 5000, 10000, 20000, 45000, 90000};

  // `runCycle` answers whether the cycle was ok; `cycleRunning` whether any cycle runs now.
  SyncScheduler(std::function<bool()> runCycle, std::function<bool()> cycleRunning,
                WaitClock& clock);
  ~SyncScheduler();  // stops

  // Schedules the first run; does nothing when already started.
  void startSyncScheduler();
  // Cancels the scheduled run and waits for a run in progress to end. Safe to call twice.
  void stopSyncScheduler();
  void trigger();
  void resetFailures();

  // The delay the pending run was scheduled with; none when stopped.
  std::optional<std::int64_t> scheduledDelayMs() const;
  int failures() const;

 private:
  void loop();
  void scheduleLocked(std::int64_t delayMs);

  const std::function<bool()> runCycle_;
  const std::function<bool()> cycleRunning_;
  WaitClock& clock_;

  mutable std::mutex mutex_;  // guards every field below
  std::condition_variable wake_;
  std::thread thread_;
  bool started_ = false;
  bool stopping_ = false;
  bool runningOwn_ = false;
  std::int64_t dueMs_ = 0;
  std::int64_t delayMs_ = 0;
  int failures_ = 0;
};

}  // namespace marovi
