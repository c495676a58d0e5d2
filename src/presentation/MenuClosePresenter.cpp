#include "presentation/MenuClosePresenter.h"

#include "platform/engine/Engine.h"
#include "presentation/Easing.h"

namespace game {

void MenuClosePresenter::onCreate() {
    if (engine::UiRect* r = rect.get()) restPosition_ = r->anchoredPosition;
    if (engine::Image* i = background.get()) restAlpha_ = i->color.w;
}

void MenuClosePresenter::update() {
    if (engine::Animator* a = anim.get(); a && a->enabled && a->consumeTrigger("Close"))
        left_ = closeTime;
    if (left_ == 0.0f) return;
    presentation::countDown(left_, engine().clock().unscaledDeltaTime);
    const float k = presentation::easeIn(presentation::doneOf(left_, closeTime));
    if (engine::UiRect* r = rect.get())
        r->anchoredPosition = restPosition_ + engine::Vec2(0.0f, travel * k);
    if (engine::Image* i = background.get()) i->color.w = restAlpha_ * (1.0f - k);
    if (left_ == 0.0f) {
        // Gone: put it back where it was, hidden, so showing it again shows it whole.
        if (engine::UiRect* r = rect.get()) r->anchoredPosition = restPosition_;
        if (engine::Image* i = background.get()) i->color.w = restAlpha_;
        gameObject().setActive(false);
    }
}

}  // namespace game
