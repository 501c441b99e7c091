// BackgroundRuns — pieces of work started on threads of their own. `start` returns at once;
// finished runs are forgotten at the next start, and the destructor waits for those still
// running, so the owner's members outlive every run. A run's exception is logged with its
// context, never lost or thrown. Safe from any thread.
#pragma once

#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace marovi {

class BackgroundRuns {
 public:
  BackgroundRuns() = default;
  BackgroundRuns(const BackgroundRuns&) = delete;
  BackgroundRuns& operator=(const BackgroundRuns&) = delete;
  ~BackgroundRuns() { waitAll(); }

  void start(std::string logContext, std::function<void()> work);
  void waitAll();

 private:
  std::mutex mutex_;  // guards runs_
  std::vector<std::future<void>> runs_;
};

}  // namespace marovi
