#pragma once
// A bot that plays the hop the way a person does: it presses the pointer once and drags it so
// that the character comes down on the next platform (predicting where a moving platform will be
// at the landing). It acts only through pointer input.

#include "platform/engine/Behaviour.h"
#include "platform/engine/Handle.h"

class Player;

class AutoplayBot : public engine::Behaviour {
  public:
    engine::Ref<Player> player;
    float screenY = 0.3f;  // height of the drag on the screen, as a fraction

    void lateUpdate() override;

    // The x at which the character should come down on its current target platform.
    float landingTargetX() const;

  private:
    bool pressed_ = false;
};
