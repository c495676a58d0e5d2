#pragma once
// A star on the track: touching it adds one to the run's stars and to the bank at once.

#include "platform/engine/Behaviour.h"
#include "platform/engine/Template.h"

namespace game {

class Star : public engine::Behaviour {
  public:
    engine::TemplateRef collectedEffect;

    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
