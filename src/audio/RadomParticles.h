#pragma once
// Switches on one decoration, chosen at random, when its object is created, so the scenery
// varies from run to run. The others keep the state the scene gives them.

#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

namespace game {

class RadomParticles : public engine::Behaviour {
  public:
    std::vector<engine::ObjectRef> gos;

    void onCreate() override;
};

}  // namespace game
