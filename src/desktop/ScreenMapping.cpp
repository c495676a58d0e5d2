/*
 * Converts window points and touch fractions to game units by deriving everything from one scale,
 * recomputed on each call from the current sizes.
 */
#include "desktop/ScreenMapping.h"

#include <algorithm>
#include <cmath>

namespace desktop {

// A 1080 by 960 window gives min(2, 1) = 1, so the game's screen is 1080 by 960. Clamping to 1
// keeps the scale above zero, since the other methods divide by it.
float ScreenMapping::uiScale() const {
    const float w = static_cast<float>(std::max(1, windowWidth));
    const float h = static_cast<float>(std::max(1, windowHeight));
    return std::min(w / kReferenceWidth, h / kReferenceHeight);
}

int ScreenMapping::gameWidth() const {
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(windowWidth) / uiScale())));
}

int ScreenMapping::gameHeight() const {
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(windowHeight) / uiScale())));
}

float ScreenMapping::pixelsPerUnit() const {
    return static_cast<float>(std::max(1, pixelWidth)) / static_cast<float>(gameWidth());
}

engine::Vec2 ScreenMapping::toGame(float windowX, float windowY) const {
    const float s = uiScale();
    return engine::Vec2(windowX / s, static_cast<float>(gameHeight()) - windowY / s);
}

engine::Vec2 ScreenMapping::touchToGame(float fx, float fy) const {
    return engine::Vec2(fx * static_cast<float>(gameWidth()),
                        (1.0f - fy) * static_cast<float>(gameHeight()));
}

}  // namespace desktop
