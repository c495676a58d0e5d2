#pragma once
// From the window to the game's screen. The interface is laid out for a 540 by 960 portrait
// screen; a bigger or smaller window scales it evenly (by the smaller of the two ratios), so the
// game's screen keeps the window's shape and the layout never shrinks to a corner. Window points
// have their origin at the top-left, y down; the game's at the bottom-left, y up.

#include "platform/engine/Math.h"

namespace desktop {

struct ScreenMapping {
    int windowWidth = 540;  // points
    int windowHeight = 960;
    int pixelWidth = 540;  // framebuffer pixels (more than points on a high-DPI display)
    int pixelHeight = 960;

    // Game screen units per window point.
    float uiScale() const;
    // The game's screen size in its units.
    int gameWidth() const;
    int gameHeight() const;
    // Framebuffer pixels per game unit.
    float pixelsPerUnit() const;
    // A window point (x right, y down) in the game's screen.
    engine::Vec2 toGame(float windowX, float windowY) const;
    // A touch position as fractions of the window (0..1, y down) in the game's screen.
    engine::Vec2 touchToGame(float fx, float fy) const;
};

constexpr int kReferenceWidth = 540;
constexpr int kReferenceHeight = 960;

}  // namespace desktop
