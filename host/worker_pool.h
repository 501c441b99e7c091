// WorkerPool — runs tasks on background threads. When every thread is busy another one is
// started, so a task that blocks for long (the event long poll) never delays the others; idle
// threads wait for the next task. A task's exception is logged and goes no further.
//
// Thread safety: post() from any thread. The destructor stops taking tasks, waits for the
// running and queued ones to finish and joins the threads.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace marovi::host {

class WorkerPool {
 public:
  WorkerPool() = default;
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void post(std::function<void()> task);

  // Threads started so far.
  std::size_t threadCount() const;

 private:
  void work();

  mutable std::mutex mutex_;  // guards tasks_, idle_, stopping_, threads_
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace marovi::host
