/*
 * Runs work on std::async threads and keeps their futures so the owner can wait for them; any
 * exception a run throws is logged.
 */
#include "core/base/background_runs.h"

#include <chrono>

#include "core/base/log.h"

namespace marovi {

void BackgroundRuns::start(std::string logContext, std::function<void()> work) {
  std::lock_guard lock(mutex_);
  // Finished runs are dropped at each start, so the list holds only runs still going.
  std::erase_if(runs_, [](std::future<void>& run) {
    return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  runs_.push_back(std::async(std::launch::async, [context = std::move(logContext),
                                                  work = std::move(work)] {
    try {
      work();
    } catch (const std::exception& e) {
      logger().error("{} {}", context, e.what());
    } catch (...) {
      logger().error("{} failed with an unknown exception", context);
    }
  }));
}

void BackgroundRuns::waitAll() {
  std::vector<std::future<void>> running;
  {
    std::lock_guard lock(mutex_);
    // Swapping under the lock and waiting outside it lets start be called meanwhile without
    // blocking.
    running.swap(runs_);
  }
  for (auto& run : running) run.wait();
}

}  // namespace marovi
