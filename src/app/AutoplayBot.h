#pragma once
// A bot that plays the hop the way a person does: it presses the pointer once and drags it so
// that the character comes down on the next platform (predicting where a moving platform will be
// at the landing). It acts only through the touch router, as a finger would.

#include "platform/engine/Behaviour.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"

namespace game {
class Player;
}  // namespace game

namespace app {

class AutoplayBot : public engine::Behaviour {
  public:
    // What the bot saw of the landings while it played; kept by whoever runs it, so the count
    // outlives the scene (and the bot) it was made in.
    struct Tally {
        int landings = 0;
        int perfect = 0;
        int misses = 0;
    };

    engine::Ref<game::Player> player;
    float screenY = 0.3f;        // height of the drag on the screen, as a fraction
    float sidewaysError = 0.0f;  // world units off the landing point: a large one misses
    Tally* tally = nullptr;      // optional; must outlive the bot

    void onStart() override;
    void onDestroy() override;
    void lateUpdate() override;

    // The x at which the character should come down on its current target platform.
    float landingTargetX() const;

  private:
    bool pressed_ = false;
    engine::Ref<game::Player> watched_;
    engine::Event<bool>::ListenerId landedId_ = 0;
    engine::Event<>::ListenerId missedId_ = 0;
};

}  // namespace app
