/*
 * Supplies the real clock and converts between epoch milliseconds and ISO-8601 text. Formatting
 * always writes UTC with three fraction digits and "Z". Parsing accepts whole seconds, any
 * fraction length, and "Z" or a ±hh:mm offset.
 */
#include "core/base/clock.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace marovi {
namespace {

class SystemClock final : public Clock {
 public:
  std::int64_t nowMs() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
  std::int64_t steadyMs() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
};

}  // namespace

Clock& systemClock() {
  // A function-local static is built once and lives for the whole program.
  static SystemClock clock;
  return clock;
}

std::string nowIso() { return isoFromEpochMs(systemClock().nowMs()); }

std::string isoFromEpochMs(std::int64_t epochMs) {
  std::int64_t seconds = epochMs / 1000;
  int millis = static_cast<int>(epochMs % 1000);
  // Division truncates toward zero, so negative times are corrected: -1 ms gives seconds -1 and
  // millis 999, i.e. 1969-12-31T23:59:59.999Z.
  if (millis < 0) {
    millis += 1000;
    seconds -= 1;
  }
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
  return text;
}

std::optional<std::int64_t> epochMsFromIso(const std::string& stamp) {
  std::tm tm{};
  int consumed = 0;
  // %n records how far the date and time reached; the count of 6 does not include it, and fewer
  // fields mean the text is not a time.
  if (std::sscanf(stamp.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                  &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &consumed) != 6) {
    return std::nullopt;
  }
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  std::int64_t ms = static_cast<std::int64_t>(timegm(&tm)) * 1000;
  std::size_t at = static_cast<std::size_t>(consumed);
  if (at < stamp.size() && stamp[at] == '.') {
    int digits = 0;
    std::int64_t fraction = 0;
    for (++at; at < stamp.size() && std::isdigit(static_cast<unsigned char>(stamp[at])); ++at) {
      // Only the first three fraction digits count, and shorter fractions are scaled: ".5" gives
      // 500, ".123456" gives 123.
      if (digits++ < 3) fraction = fraction * 10 + (stamp[at] - '0');
    }
    while (digits++ < 3) fraction *= 10;
    ms += fraction;
  }
  if (at < stamp.size() && (stamp[at] == '+' || stamp[at] == '-')) {
    int hours = 0, minutes = 0;
    if (std::sscanf(stamp.c_str() + at + 1, "%2d:%2d", &hours, &minutes) >= 1) {
      std::int64_t offset = (hours * 60 + minutes) * 60000LL;
      // For "+" the offset is subtracted: 11:05 at +03:00 is 08:05 UTC.
      ms += stamp[at] == '+' ? -offset : offset;
    }
  }
  return ms;
}

}  // namespace marovi
