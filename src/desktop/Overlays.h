#pragma once
// What the simulated outside services put on the screen, drawn over the game: banner ads at their
// positions, a full-screen ad while it holds the app's focus, the game-services screen, and the
// window's own pause notice. The services' read-outs are asked a few times a second, not every
// frame, so drawing them allocates nothing in between.

#include <string>
#include <vector>

#include "desktop/UiRenderer.h"

namespace desktop {

class Overlays {
  public:
    // Refresh what the services show (at most every `refreshSeconds` of real time).
    void refresh(double nowSeconds);
    void draw(UiRenderer& ui, engine::Vec2 screen, bool paused) const;

  private:
    struct Banner {
        int position = 0;
        int size = 0;
    };
    std::vector<Banner> banners_;
    bool fullScreen_ = false;
    bool video_ = false;
    float secondsLeft_ = 0.0f;
    std::string servicesScreen_;
    double refreshedAt_ = -1.0;
};

}  // namespace desktop
