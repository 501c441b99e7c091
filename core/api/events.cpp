/*
 * Keeps a bounded, numbered list of events under one mutex, and lets pollers wait on a condition
 * variable until a newer number appears or the bus closes.
 */
#include "core/api/events.h"

#include <chrono>

namespace marovi {

void EventBus::publish(const std::string& type, nlohmann::json payload) {
  {
    std::lock_guard lock(mutex_);
    ++lastSeq_;
    events_.push_back({{"seq", lastSeq_}, {"type", type}, {"payload", std::move(payload)}});
    while (events_.size() > capacity_) events_.pop_front();
  }
  // Pollers are notified after the lock is released, so a woken poller can take the lock at once.
  arrived_.notify_all();
}

nlohmann::json EventBus::next(std::uint64_t after, int timeoutMs) {
  std::unique_lock lock(mutex_);
  // A poller from an earlier run of the program may hold a number above ours: start it afresh.
  if (after > lastSeq_) after = 0;
  arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                    [&] { return closed_ || lastSeq_ > after; });
  return collectLocked(after);
}

void EventBus::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  arrived_.notify_all();
}

nlohmann::json EventBus::collectLocked(std::uint64_t after) const {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& event : events_) {
    if (event["seq"].get<std::uint64_t>() > after) list.push_back(event);
  }
  // With capacity 256 and a last seq of 300, the oldest kept event is 45, so a poller at 10 missed
  // 11 to 44; an after of 0 never counts as missed.
  bool missed = !events_.empty() && after + 1 < events_.front()["seq"].get<std::uint64_t>() &&
                after != 0;
  return {{"events", list}, {"last", lastSeq_}, {"missed", missed}};
}

}  // namespace marovi
