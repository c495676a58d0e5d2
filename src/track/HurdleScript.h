#pragma once
// Keeps a hurdle on the track's centre line, and removes it once it is far behind the camera.

#include "platform/engine/Behaviour.h"

namespace game {

class HurdleScript : public engine::Behaviour {
  public:
    void update() override;
};

}  // namespace game
