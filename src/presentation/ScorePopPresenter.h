#pragma once
// What the HUD counter's triggers look like. "Up" (every landing): the number jumps up a little,
// swells and flashes, then settles back. "Perfect" (a perfect landing): a bigger pop, and the
// "Perfect!" words show under the counter, rise and fade, then hide. Triggers are consumed as
// they are played.

#include "platform/engine/Animator.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ui.h"

namespace game {

class ScorePopPresenter : public engine::Behaviour {
  public:
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::UiRect> rect;
    engine::Ref<engine::Text> text;
    engine::Vec4 flashColor{1.0f, 0.84f, 0.2f, 1.0f};
    float popTime = 0.25f;
    float rise = 18.0f;  // pixels at the top of the jump
    float swell = 0.3f;  // extra scale at the top of the jump

    // The "Perfect!" words: hidden at rest, shown for `perfectTime` seconds.
    engine::Ref<engine::Text> perfectText;
    float perfectTime = 0.7f;
    float perfectRise = 36.0f;   // pixels the words climb while they fade
    float perfectSwell = 0.55f;  // the counter's extra scale on a perfect landing

    bool atRest() const { return left_ == 0.0f && perfectLeft_ == 0.0f && posed_; }

    void onCreate() override;
    void update() override;

  private:
    engine::Vec2 restPosition_{0.0f, 0.0f};
    engine::Vec4 restColor_{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Vec2 perfectRest_{0.0f, 0.0f};
    engine::Vec4 perfectColor_{1.0f, 1.0f, 1.0f, 1.0f};
    float left_ = 0.0f;
    float perfectLeft_ = 0.0f;
    bool perfect_ = false;  // the pop playing is a perfect one
    bool posed_ = true;
};

}  // namespace game
