#pragma once
// The ground under the track: touching it ends the run. One ground object also counts the game
// over when its scene starts (isFAIL), offering the rate-us prompt and asking for an interstitial.

#include "platform/engine/Behaviour.h"
#include "platform/engine/Handle.h"

namespace game {

class Player;

class GroundScript : public engine::Behaviour {
  public:
    engine::Ref<Player> player;
    bool isFAIL = false;

    void onCreate() override;
    void onStart() override;
    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
