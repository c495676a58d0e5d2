#pragma once
// The first-run tutorial plays its first platforms in slow motion. The game clock runs at full
// speed (1), at this slow motion, or stands still (0) while the app has lost its focus; a
// stopped clock is not the tutorial.

#include "platform/engine/Clock.h"

namespace game {

inline constexpr float kTutorialTimeScale = 0.3f;

inline bool inTutorialSlowMotion(const engine::FrameClock& clock) {
    return clock.timeScale > 0.0f && clock.timeScale < 1.0f;
}

}  // namespace game
