#include "host/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>

namespace marovi::host {
namespace {

using std::chrono::seconds;

TEST(WorkerPool, BlockedTasksDoNotDelayANewOne) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> started = 0;
  WorkerPool pool;
  constexpr int kBlocked = 20;
  for (int i = 0; i < kBlocked; ++i) {
    pool.post([&, released] {
      ++started;
      released.wait();
    });
  }
  std::promise<void> quickDone;
  pool.post([&] { quickDone.set_value(); });
  EXPECT_EQ(quickDone.get_future().wait_for(seconds(10)), std::future_status::ready);
  release.set_value();
}

TEST(WorkerPool, ReusesIdleThreadsAndSurvivesAFailingTask) {
  WorkerPool pool;
  pool.post([] { throw std::runtime_error("boom"); });
  for (int i = 0; i < 50; ++i) {
    std::promise<void> done;
    pool.post([&] { done.set_value(); });
    ASSERT_EQ(done.get_future().wait_for(seconds(10)), std::future_status::ready);
  }
  // One after another, the tasks share a few threads instead of starting one each (a thread
  // still on its way back to idle when the next task comes may cause one more).
  EXPECT_LE(pool.threadCount(), 10u);
}

TEST(WorkerPool, DestructionRunsEveryQueuedTask) {
  std::atomic<int> ran = 0;
  {
    WorkerPool pool;
    for (int i = 0; i < 100; ++i) {
      pool.post([&] {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        ++ran;
      });
    }
  }
  EXPECT_EQ(ran, 100);
}

}  // namespace
}  // namespace marovi::host
