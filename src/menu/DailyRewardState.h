#pragma once
// The state of one day of the daily-reward calendar, as its cell shows it.

#include <cstdint>

namespace game {

enum class DailyRewardState : std::int32_t {
    UNCLAIMED_AVAILABLE = 0,
    UNCLAIMED_UNAVAILABLE = 1,
    CLAIMED = 2,
};

}  // namespace game
