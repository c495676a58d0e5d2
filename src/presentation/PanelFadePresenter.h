#pragma once
// A panel that fades in each time it opens: its rectangle's `alpha` rises from 0 to 1 over
// `fadeTime` seconds of interface time (so it fades at its pace in the slowed first-run
// tutorial and stays drawn while the game stands still), and out as it closes: the window
// draws it on for `fadeTime` after, fading (UiRect::fadeOut). Only the look: the panel takes
// presses from its first frame and none once closed, as it did before it faded.

#include "platform/engine/Behaviour.h"

namespace engine {
class GameObject;
}

namespace game {

class PanelFadePresenter : public engine::Behaviour {
  public:
    float fadeTime = 0.18f;
    bool instant = false;  // reduced motion: open at once

    bool atRest() const { return left_ == 0.0f; }

    void onEnable() override;
    void onDisable() override;
    void update() override;

  private:
    void write();

    float left_ = 0.0f;
};

namespace presentation {
// Gives a panel (an object with a rectangle) its fade.
void fadeInOnOpen(engine::GameObject& panel);
}  // namespace presentation

}  // namespace game
