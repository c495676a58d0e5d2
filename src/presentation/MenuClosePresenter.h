#pragma once
// What the menu's "Close" trigger looks like: the menu backdrop slides up off the screen and
// fades, then goes away. The trigger is consumed as it is played.

#include <vector>

#include "platform/engine/Animator.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ui.h"

namespace game {

class MenuClosePresenter : public engine::Behaviour {
  public:
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::UiRect> rect;
    engine::Ref<engine::Image> background;  // faded out as it goes
    float closeTime = 0.35f;
    float travel = 1000.0f;  // pixels upwards

    bool closing() const { return left_ > 0.0f; }

    void onCreate() override;
    void update() override;

  private:
    engine::Vec2 restPosition_{0.0f, 0.0f};
    float restAlpha_ = 1.0f;
    float left_ = 0.0f;
};

}  // namespace game
