#pragma once
// The sideways swing of a moving platform, centred on the track's centre line.

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace game {

class MovingLoop : public engine::Behaviour {
  public:
    float range = 3.0f;
    float speed = 2.0f;
    float xPos = 0.0f;
    float offset = 0.0f;
    engine::Vec3 newPos{0, 0, 0};

    void onEnable() override;
    void update() override;
};

}  // namespace game
