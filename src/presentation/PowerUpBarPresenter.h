#pragma once
// What the power-up bar's "PUvalue" looks like: while the bar shows, its fill drains from full to
// empty over the run's power-up time, in the colour of the value (the character's, or the one
// every power-up of the impossible mode has).

#include <vector>

#include "platform/engine/Animator.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ui.h"

namespace game {

class PowerUpBarPresenter : public engine::Behaviour {
  public:
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::Image> fill;
    std::vector<engine::Vec4> colors;  // by "PUvalue"; out of range takes the first
    float fallbackTime = 5.0f;         // seconds, when the scene has no run rules

    bool atRest() const { return drained_; }

    void onEnable() override;
    void update() override;

  private:
    float elapsed_ = 0.0f;
    bool drained_ = false;
};

}  // namespace game
