/*
 * Checks that epochMsFromIso reads cloud stamps, with or without fractions and offsets, as the
 * same instant. It also checks that non-times are refused and that isoFromEpochMs output reads
 * back.
 */
#include "core/base/clock.h"

#include <gtest/gtest.h>

namespace marovi {
namespace {

TEST(Clock, CloudTimesReadAsEpochMilliseconds) {
  const std::int64_t base = 1738310709000;  // 2025-01-31T08:05:09Z
  struct Case {
    const char* stamp;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {"2025-01-31T08:05:09Z", base},
      {"2025-01-31T08:05:09.123Z", base + 123},
      {"2025-01-31T08:05:09.123456+00:00", base + 123},
      {"2025-01-31T08:05:09.5+00:00", base + 500},
      {"2025-01-31T11:05:09+03:00", base},
      {"2025-01-31T05:35:09.000-02:30", base},
      {"yesterday", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(epochMsFromIso(c.stamp), c.expected) << c.stamp;
  // A 7 ms value checks that the zero-padded fraction ".007" reads back exactly.
  EXPECT_EQ(epochMsFromIso(isoFromEpochMs(base + 7)), base + 7);
}

}  // namespace
}  // namespace marovi
