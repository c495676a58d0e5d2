#pragma once
// On the player's side: under the car power-up, every platform the car touches is knocked away.

#include "platform/engine/Behaviour.h"

namespace game {

class HitDetection : public engine::Behaviour {
  public:
    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
