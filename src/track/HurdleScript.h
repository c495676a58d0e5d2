#pragma once
// Keeps a hurdle on the track's centre line.

#include "platform/engine/Behaviour.h"

namespace game {

class HurdleScript : public engine::Behaviour {
  public:
    void update() override;
};

}  // namespace game
