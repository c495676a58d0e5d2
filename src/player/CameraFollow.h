#pragma once
// Keeps the camera trailing its target (the player) with critically damped smoothing, turned
// towards it. Runs in the late update, so it sees where the player ended up this frame.

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace game {

class CameraFollow : public engine::Behaviour {
  public:
    engine::TransformRef target;
    float smoothDamp = 0.5f;  // seconds the camera runs behind a steadily moving target
    engine::Vec3 offset{0.0f, 0.0f, 0.0f};
    engine::Vec3 velocity{0.0f, 0.0f, 0.0f};

    void lateUpdate() override;

  private:
    bool warnedNoTarget_ = false;
};

}  // namespace game
