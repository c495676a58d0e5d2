#pragma once
// The game modes by the numbers the whole game uses for them: `GameManager::gameMode`, the menu's
// mode buttons, the mode cards, the dump's "gameMode" and the command line's --mode.

#include <cstdint>

namespace game {

enum class GameMode : std::int32_t {
    Distance = 0,
    TimeTrial = 1,
    Impossible = 2,
    SciFi = 3,  // counted like the distance mode, laid out like the impossible one
};

constexpr std::int32_t modeNumber(GameMode mode) {
    return static_cast<std::int32_t>(mode);
}

// Any number is kept as it is: a number no mode has takes the branches of "every other mode".
constexpr GameMode modeFromNumber(std::int32_t number) {
    return static_cast<GameMode>(number);
}

// The modes whose landings count as distance covered.
constexpr bool countsDistance(GameMode mode) {
    return mode == GameMode::Distance || mode == GameMode::SciFi;
}

// The modes laid out as the normal track; every other number gets the impossible layout.
constexpr bool hasNormalLayout(GameMode mode) {
    return mode == GameMode::Distance || mode == GameMode::TimeTrial;
}

}  // namespace game
