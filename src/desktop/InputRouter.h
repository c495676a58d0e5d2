#pragma once
// The mouse and the first finger on the screen as the game's pointer. Every press, drag and
// release goes to the game's pointer input; a press that lands on a button (topmost first) and
// is released over the same button clicks it, as a tap does on a phone.

#include <SDL.h>

#include "desktop/ScreenMapping.h"
#include "desktop/UiTree.h"
#include "platform/engine/GameObject.h"

namespace engine {
class Engine;
}

namespace desktop {

class InputRouter {
  public:
    // True when the event was the pointer's.
    bool handle(const SDL_Event& event, const ScreenMapping& mapping, const UiTree& tree,
                engine::Engine& engine);
    // The button under the held pointer, drawn pressed in; null when none.
    const engine::Button* pressedButton() const { return pressed_.get(); }
    bool held() const { return mouseHeld_ || fingerHeld_; }

  private:
    void press(engine::Vec2 at, const UiTree& tree, engine::Engine& engine);
    void release(engine::Vec2 at, const UiTree& tree, engine::Engine& engine);

    engine::Ref<engine::Button> pressed_;
    bool mouseHeld_ = false;
    bool fingerHeld_ = false;
    SDL_FingerID finger_ = 0;
};

}  // namespace desktop
