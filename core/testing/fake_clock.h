// FakeClock — a clock that tests move by hand.
#pragma once

#include <atomic>

#include "core/base/clock.h"

namespace marovi::testing {

class FakeClock final : public Clock {
 public:
  explicit FakeClock(std::int64_t nowMs = 1735689600000) : now_(nowMs) {}  // 2025-01-01
  std::int64_t nowMs() const override { return now_; }
  std::int64_t steadyMs() const override { return now_; }
  void advance(std::int64_t ms) { now_ += ms; }
  void set(std::int64_t ms) { now_ = ms; }

 private:
  std::atomic<std::int64_t> now_;
};

}  // namespace marovi::testing
