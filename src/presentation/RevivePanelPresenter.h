#pragma once
// What the revive panel looks like: when it shows, the offer rises into place; the "No" trigger
// swaps the offer for the result, which rises in the same way. The swap itself happens at once
// (the panel's buttons must never show both); only the motion takes its time. The trigger is
// consumed as it is played.

#include "platform/engine/Animator.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ui.h"

namespace game {

class RevivePanelPresenter : public engine::Behaviour {
  public:
    engine::Ref<engine::Animator> anim;
    engine::ObjectRef offer;   // the panel's child 0
    engine::ObjectRef result;  // the panel's child 3
    float riseTime = 0.3f;
    float riseFrom = -700.0f;  // pixels below the resting place

    bool atRest() const { return left_ == 0.0f; }

    void onCreate() override;
    void onEnable() override;
    void update() override;

  private:
    void rise(engine::GameObject* o);
    void place(engine::GameObject* o, engine::Vec2 rest, float k) const;

    engine::ObjectRef rising_;
    engine::Vec2 offerRest_{0.0f, 0.0f};
    engine::Vec2 resultRest_{0.0f, 0.0f};
    float left_ = 0.0f;
};

}  // namespace game
