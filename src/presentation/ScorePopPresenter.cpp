#include "presentation/ScorePopPresenter.h"

#include "platform/engine/Engine.h"
#include "presentation/Easing.h"

namespace game {

void ScorePopPresenter::onCreate() {
    if (engine::UiRect* r = rect.get()) restPosition_ = r->anchoredPosition;
    if (engine::Text* t = text.get()) restColor_ = t->color;
}

void ScorePopPresenter::update() {
    if (engine::Animator* a = anim.get(); a && a->enabled && a->consumeTrigger("Up")) {
        left_ = popTime;
        posed_ = false;
    }
    if (atRest()) return;
    // Interface time: the pop plays at its pace in the slowed first-run tutorial too.
    presentation::countDown(left_, engine().clock().unscaledDeltaTime);
    const float k = presentation::bump(presentation::doneOf(left_, popTime));
    if (engine::UiRect* r = rect.get())
        r->anchoredPosition = restPosition_ + engine::Vec2(0.0f, rise * k);
    if (engine::Text* t = text.get()) t->color = presentation::mix(restColor_, flashColor, k);
    transform().setLocalScale(engine::Vec3(1.0f + swell * k));
    posed_ = left_ == 0.0f;
}

}  // namespace game
