#pragma once
// The mouse and the first finger on the screen as the game's one finger: every press, drag and
// release goes through the engine's touch router (Engine::touch()), which hit-tests it the same
// way for the window, the scripts and the bot. A press on a full-screen overlay goes to that
// overlay (its close button).

#include <SDL.h>

#include "desktop/ScreenMapping.h"

namespace engine {
class Engine;
}

namespace desktop {

class Overlays;

class InputRouter {
  public:
    // True when the event was the pointer's. `overlays` (may be null) gets the presses that
    // land on a full-screen overlay.
    bool handle(const SDL_Event& event, const ScreenMapping& mapping, engine::Engine& engine,
                Overlays* overlays);
    bool held() const { return mouseHeld_ || fingerHeld_; }

  private:
    void press(engine::Vec2 at, engine::Engine& engine, Overlays* overlays);

    bool mouseHeld_ = false;
    bool fingerHeld_ = false;
    SDL_FingerID finger_ = 0;
};

}  // namespace desktop
