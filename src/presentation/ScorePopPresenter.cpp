#include "presentation/ScorePopPresenter.h"

#include "platform/engine/Engine.h"
#include "presentation/Easing.h"

namespace game {

void ScorePopPresenter::onCreate() {
    if (engine::UiRect* r = rect.get()) restPosition_ = r->anchoredPosition;
    if (engine::Text* t = text.get()) restColor_ = t->color;
    if (engine::Text* p = perfectText.get()) {
        perfectColor_ = p->color;
        if (engine::UiRect* r = p->gameObject().getComponent<engine::UiRect>())
            perfectRest_ = r->anchoredPosition;
        p->gameObject().setActive(false);
    }
}

void ScorePopPresenter::update() {
    if (engine::Animator* a = anim.get(); a && a->enabled) {
        const bool up = a->consumeTrigger("Up");
        const bool perfect = a->consumeTrigger("Perfect");
        if (up || perfect) {
            left_ = popTime;
            perfect_ = perfect;
            posed_ = false;
        }
        if (perfect && perfectText.get()) {
            perfectLeft_ = perfectTime;
            perfectText->gameObject().setActive(true);
        }
    }
    if (atRest()) return;
    // Interface time: the pop plays at its pace in the slowed first-run tutorial too.
    const float dt = engine().clock().unscaledDeltaTime;
    presentation::countDown(left_, dt);
    presentation::countDown(perfectLeft_, dt);
    const float k = presentation::bump(presentation::doneOf(left_, popTime));
    if (engine::UiRect* r = rect.get())
        r->anchoredPosition = restPosition_ + engine::Vec2(0.0f, rise * k);
    if (engine::Text* t = text.get()) t->color = presentation::mix(restColor_, flashColor, k);
    transform().setLocalScale(engine::Vec3(1.0f + (perfect_ ? perfectSwell : swell) * k));
    if (engine::Text* p = perfectText.get()) {
        if (perfectLeft_ == 0.0f) {
            p->gameObject().setActive(false);
        } else {
            const float done = presentation::doneOf(perfectLeft_, perfectTime);
            if (engine::UiRect* r = p->gameObject().getComponent<engine::UiRect>())
                r->anchoredPosition =
                    perfectRest_ + engine::Vec2(0.0f, perfectRise * presentation::easeOut(done));
            // Full for the first half, then fading out.
            engine::Vec4 c = perfectColor_;
            c.w *= 1.0f - presentation::easeIn(engine::clamp01(done * 2.0f - 1.0f));
            p->color = c;
            p->gameObject().transform().setLocalScale(
                engine::Vec3(0.8f + 0.2f * presentation::easeOut(done * 4.0f)));
        }
    }
    posed_ = left_ == 0.0f && perfectLeft_ == 0.0f;
}

}  // namespace game
