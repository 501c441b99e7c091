// Time of the program. Stored times are ISO-8601 UTC texts with milliseconds and "Z", always 24
// characters ("2025-01-31T08:05:09.123Z"), so that text order is time order.
// `Clock` is the seam tests replace; all functions are safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace marovi {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since the Unix epoch, UTC.
  virtual std::int64_t nowMs() const = 0;
  // Milliseconds of a monotonic clock, for timers and time-outs.
  virtual std::int64_t steadyMs() const = 0;
};

// The real clock.
Clock& systemClock();

// The current UTC time as a 24-character ISO-8601 text.
std::string nowIso();

// The given epoch milliseconds as a 24-character ISO-8601 text.
std::string isoFromEpochMs(std::int64_t epochMs);

// An ISO-8601 time as the cloud writes it ("2025-01-31T08:05:09.123456+00:00", with "Z", with an
// offset, or without a fraction) as epoch milliseconds; none when it is not such a time.
std::optional<std::int64_t> epochMsFromIso(const std::string& stamp);

}  // namespace marovi
