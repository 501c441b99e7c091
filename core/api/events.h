// EventBus — pushes from the core to the UI (sync status, operator session, locale changes).
// The UI long-polls `next`: it passes the sequence number of the last event it has seen and gets
// every newer event, waiting up to a time-out when there is none yet. The bus keeps the most
// recent events only, so a poller that fell far behind gets what is left plus `missed: true`.
// Safe from any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace marovi {

class EventBus {
 public:
  explicit EventBus(std::size_t capacity = 256) : capacity_(capacity) {}

  // Records an event {seq, type, payload} and wakes every waiting poller.
  void publish(const std::string& type, nlohmann::json payload);

  // Events with a sequence number above `after`: {"events": [...], "last": <newest seq>,
  // "missed": bool}. Waits at most `timeoutMs` for one to arrive; an empty list after that.
  nlohmann::json next(std::uint64_t after, int timeoutMs);

  // Wakes every waiting poller with an empty answer (on shut-down).
  void close();

 private:
  nlohmann::json collectLocked(std::uint64_t after) const;

  const std::size_t capacity_;
  std::mutex mutex_;  // guards events_, lastSeq_, closed_
  std::condition_variable arrived_;
  std::deque<nlohmann::json> events_;
  std::uint64_t lastSeq_ = 0;
  bool closed_ = false;
};

}  // namespace marovi
