#pragma once
// What the simulated outside services put on the screen, drawn over the game: banner ads at their
// positions, a full-screen ad while it holds the app's focus, the game-services screen, the share
// sheet (whose text also goes to the clipboard), and the window's own pause notice. The banners'
// read-out, a fresh list each time, is asked a few times a second; the rest every frame, without
// allocating.

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/UiRenderer.h"
#include "platform/services/ServiceSimulation.h"

namespace desktop {

class Overlays {
  public:
    // Refresh what the services show (every frame: reading it allocates nothing).
    void refresh();
    void draw(UiRenderer& ui, engine::Vec2 screen, bool paused) const;
    // A full-screen ad or the game-services screen covers the game: presses go to it alone.
    bool covering() const { return fullScreen_ || !servicesScreen_.empty() || shareShowing_; }
    // A press at `at` (game screen units) while covering: its close button closes it.
    void press(engine::Vec2 at, engine::Vec2 screen);
    // Where the game-services screen (leaderboards, achievements) lies.
    static engine::Rect servicesSheet(engine::Vec2 screen);
    // Where the close button of what covers the game is.
    static engine::Rect closeButton(engine::Vec2 screen);
    // The leaderboards screen's lines: each board's readable name and best score.
    static std::string leaderboardLines();

  private:
    std::vector<services::AdSimulation::BannerPlace> banners_;  // refilled each frame, kept
    bool fullScreen_ = false;
    bool video_ = false;
    float secondsLeft_ = 0.0f;
    std::string servicesScreen_;
    std::string boardLines_;  // the leaderboards' best scores, read when the screen opens
    bool shareShowing_ = false;
    std::size_t sharesSeen_ = 0;
    std::string shareTitle_;
    std::string shareText_;
};

}  // namespace desktop
