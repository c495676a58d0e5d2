#pragma once
// What lies over the game's whole interface on the screen: on a phone the outside services draw
// their banners, full-screen ads and sheets above the game, and a finger there touches them, not
// the game. The services say where theirs are; the touch router asks before the interface.

#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ui.h"

namespace engine {

struct ScreenCover {
    std::string_view name;    // a fixed text, e.g. "banner": what a blocked press names
    Rect rect;                // screen pixels, origin bottom-left
    bool fullScreen = false;  // the game is out of reach until it closes
};

class ScreenCovers {
  public:
    virtual ~ScreenCovers() = default;
    // Replace `out` with the covers showing on a screen of `screen` pixels, topmost first.
    virtual void collect(Vec2 screen, std::vector<ScreenCover>& out) const = 0;
};

}  // namespace engine
