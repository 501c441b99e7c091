/*
 * Tests the scheduler against a hand-moved clock whose waits end only when notified. The test
 * reads the due time the scheduler is waiting for, then releases it by moving now under the
 * scheduler's own mutex and notifying. The fixture's cycle counts runs and answers nextOk_, and
 * the delay between runs is the difference of two consecutive due times.
 */
#include "core/sync/sync_scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>

namespace marovi {
namespace {

using namespace std::chrono_literals;

// A WaitClock the test moves by hand. The scheduler's waits end only when the test advances the
// time or the scheduler is notified; the test can wait (bounded, in real time) for the scheduler
// to settle into its next wait.
class ManualWaitClock final : public WaitClock {
 public:
  // Read by the scheduler thread and the test thread alike, hence the lock.
  std::int64_t nowMs() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }

  void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                 std::int64_t dueMs) override {
    {
      std::lock_guard own(mutex_);
      // The scheduler's mutex and condition variable are recorded so advanceTo can take and notify
      // them.
      waiterMutex_ = lock.mutex();
      waiterWake_ = &wake;
      waitingDue_ = dueMs;
    }
    settled_.notify_all();
    // The due time is never used as a deadline: only a notify or a spurious wake ends this wait.
    wake.wait(lock);
    std::lock_guard own(mutex_);
    // Cleared after waking so awaitWait cannot return the wait that just ended.
    waitingDue_.reset();
  }

  // The due time of the scheduler's next wait that lies in the future (and is not `stale`).
  std::int64_t awaitWait(std::optional<std::int64_t> stale = std::nullopt) {
    std::unique_lock lock(mutex_);
    // Accepts only a recorded wait that lies ahead of now and differs from stale; the 10 s
    // real-time bound turns a hang into an exception.
    bool settled = settled_.wait_for(
        lock, 10s, [&] { return waitingDue_ && *waitingDue_ > now_ && waitingDue_ != stale; });
    if (!settled) throw std::runtime_error("the scheduler never settled into a wait");
    return *waitingDue_;
  }

  // Needs a prior waitUntil, since it dereferences the recorded mutex and condition variable.
  void advanceTo(std::int64_t ms) {
    std::mutex* schedulerMutex;
    std::condition_variable* wake;
    {
      std::lock_guard lock(mutex_);
      schedulerMutex = waiterMutex_;
      wake = waiterWake_;
    }
    // Taking the scheduler's mutex orders this with its check-then-wait: no lost wake-up.
    std::lock_guard schedulerLock(*schedulerMutex);
    {
      std::lock_guard lock(mutex_);
      now_ = ms;
      // Cleared so the next awaitWait waits for the scheduler's fresh wait, not the old one.
      waitingDue_.reset();
    }
    wake->notify_all();
  }

 private:
  mutable std::mutex mutex_;  // guards every field
  std::condition_variable settled_;
  std::int64_t now_ = 0;
  std::optional<std::int64_t> waitingDue_;
  std::mutex* waiterMutex_ = nullptr;
  std::condition_variable* waiterWake_ = nullptr;
};

// clock_ is declared before scheduler_, so the scheduler is destroyed, and its loop stopped, while
// the clock still exists; the counters are atomic because the cycle runs on the scheduler thread.
class SyncSchedulerTest : public ::testing::Test {
 protected:
  ManualWaitClock clock_;
  std::atomic<int> runs_{0};
  std::atomic<bool> nextOk_{false};
  std::atomic<bool> otherCycleRunning_{false};
  SyncScheduler scheduler_{[this] {
                             ++runs_;
                             return nextOk_.load();
                           },
                           [this] { return otherCycleRunning_.load(); }, clock_};

  // Lets the pending run happen; answers the delay of the run scheduled after it.
  std::int64_t runScheduled() {
    std::int64_t due = clock_.awaitWait();
    clock_.advanceTo(due);
    // The wait after the run lies past due, so the difference is the new delay: a failing first
    // run at 1200 next waits at 3700, giving 2500.
    return clock_.awaitWait() - due;
  }
};

TEST_F(SyncSchedulerTest, FirstRunAfter1200MsThenGrowingDelaysWhileFailing) {
  scheduler_.startSyncScheduler();
  EXPECT_EQ(clock_.awaitWait(), 1200);
  // An early wake at 1199 finds the run not yet due and waits again at 1200 without running.
  clock_.advanceTo(1199);
  EXPECT_EQ(clock_.awaitWait(), 1200);
  EXPECT_EQ(runs_, 0);

  std::vector<std::int64_t> delays;
  for (int i = 0; i < 8; ++i) delays.push_back(runScheduled());
  // Six table entries, so failures seven and eight repeat the last one.
  EXPECT_EQ(delays,
            (std::vector<std::int64_t>{2500, 5000, 10000, 20000, 45000, 90000, 90000, 90000}));
  EXPECT_EQ(runs_, 8);
  EXPECT_EQ(scheduler_.failures(), 8);
}

TEST_F(SyncSchedulerTest, SuccessReturnsToThreeMinutesAndResetsFailures) {
  scheduler_.startSyncScheduler();
  runScheduled();
  EXPECT_EQ(runScheduled(), 5000);
  nextOk_ = true;
  EXPECT_EQ(runScheduled(), 180000);
  EXPECT_EQ(scheduler_.failures(), 0);
  nextOk_ = false;
  EXPECT_EQ(runScheduled(), 2500);
}

TEST_F(SyncSchedulerTest, CompletedCycleElsewhereResetsTheFailureCount) {
  scheduler_.startSyncScheduler();
  runScheduled();
  runScheduled();
  // Called while the scheduler waits; the next failure then counts as the first again.
  scheduler_.resetFailures();
  EXPECT_EQ(runScheduled(), 2500);
}

TEST_F(SyncSchedulerTest, TriggerRunsAtOnceAndReschedules) {
  nextOk_ = true;
  scheduler_.startSyncScheduler();
  EXPECT_EQ(runScheduled(), 180000);
  std::int64_t due = clock_.awaitWait();
  // The first run was at 1200, so due is 181200 and this wakes it at 81200.
  clock_.advanceTo(due - 100000);
  EXPECT_EQ(clock_.awaitWait(), due);  // woken early, the run stays where it was
  scheduler_.trigger();
  // Passing the old due skips the 181200 wait still recorded; the triggered run at 81200 schedules
  // 81200 + 180000.
  EXPECT_EQ(clock_.awaitWait(due), due - 100000 + 180000);
  EXPECT_EQ(runs_, 2);
}

TEST_F(SyncSchedulerTest, TriggerWhileAnotherCycleRunsDoesNothing) {
  scheduler_.startSyncScheduler();
  clock_.awaitWait();
  otherCycleRunning_ = true;
  // Ignored because cycleRunning_ answers true, so the delay stays 1200.
  scheduler_.trigger();
  EXPECT_EQ(scheduler_.scheduledDelayMs(), 1200);  // a trigger would have made it 0
  EXPECT_EQ(runs_, 0);
}

TEST_F(SyncSchedulerTest, TenFocusTriggersDuringARunStartNoExtraRun) {
  std::mutex gateMutex;
  std::condition_variable gate;
  bool entered = false, release = false;
  std::atomic<int> runs{0};
  // Uses the fixture's clock; the fixture's scheduler is never started, so this one is its only
  // waiter, and it is destroyed before the gate variables it captures.
  SyncScheduler scheduler(
      [&] {
        ++runs;
        std::unique_lock lock(gateMutex);
        entered = true;
        gate.notify_all();
        gate.wait_for(lock, 10s, [&] { return release; });
        return true;
      },
      [] { return false; }, clock_);
  scheduler.startSyncScheduler();
  clock_.advanceTo(clock_.awaitWait());
  {
    std::unique_lock lock(gateMutex);
    ASSERT_TRUE(gate.wait_for(lock, 10s, [&] { return entered; }));
  }
  // Each call finds runningOwn_ set while the cycle blocks on the gate.
  for (int i = 0; i < 10; ++i) scheduler.trigger();
  {
    std::lock_guard lock(gateMutex);
    release = true;
  }
  gate.notify_all();
  // Ok at 1200 schedules the next run at 1200 + 180000.
  EXPECT_EQ(clock_.awaitWait(), 1200 + 180000);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(scheduler.scheduledDelayMs(), 180000);
}

TEST_F(SyncSchedulerTest, AThrowingCycleCountsAsAFailure) {
  // The cycle throws before it can count a run, so only failures() shows the run.
  SyncScheduler scheduler([]() -> bool { throw std::runtime_error("boom"); }, [] { return false; },
                          clock_);
  scheduler.startSyncScheduler();
  EXPECT_EQ(runScheduled(), 2500);
  EXPECT_EQ(scheduler.failures(), 1);
}

TEST_F(SyncSchedulerTest, StopCancelsAndStartIsIdempotent) {
  scheduler_.startSyncScheduler();
  // The second start returns early, so the loop still waits at 1200.
  scheduler_.startSyncScheduler();
  EXPECT_EQ(clock_.awaitWait(), 1200);
  scheduler_.stopSyncScheduler();
  EXPECT_FALSE(scheduler_.scheduledDelayMs());
  // Stop cleared started_; the second stop below returns at once, as does the destructor's.
  scheduler_.trigger();  // ignored while stopped
  EXPECT_EQ(runs_, 0);
  scheduler_.stopSyncScheduler();
}

}  // namespace
}  // namespace marovi
