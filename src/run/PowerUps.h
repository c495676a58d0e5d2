#pragma once
// A power-up pickup: touching it switches its power-up on for the run's power-up time.

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Template.h"

namespace game {

class PowerUps : public engine::Behaviour {
  public:
    engine::TemplateRef collectedEffect;
    bool isFlyPU = false;
    bool isJumpP = false;
    bool isCarP = false;
    engine::ObjectRef GO;

    void onTriggerEnter(engine::Collider& other) override;
    void EndPowerUp();

  private:
    bool collected_ = false;
};

}  // namespace game
