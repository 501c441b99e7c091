/*
 * Registers the long-poll method that hands UI pollers the newer events from the bus.
 */
#include <algorithm>

#include "core/api/methods.h"

namespace marovi {
namespace {
constexpr std::int64_t kLongestPollMs = 30000;
constexpr std::int64_t kDefaultPollMs = 25000;
}  // namespace

void registerEventsMethods(Api& api, EventBus& events) {
  api.add("events.next", Access::none(), [&events](const Args& a) -> Json {
    auto after = std::max<std::int64_t>(0, a.optionalInteger("after").value_or(0));
    // A missing time-out means 25 s; 60000 is cut to 30000, and a negative value becomes 0, which
    // answers at once.
    auto timeoutMs =
        std::clamp<std::int64_t>(a.optionalInteger("timeoutMs").value_or(kDefaultPollMs), 0,
                                 kLongestPollMs);
    return events.next(static_cast<std::uint64_t>(after), static_cast<int>(timeoutMs));
  });
}

}  // namespace marovi
