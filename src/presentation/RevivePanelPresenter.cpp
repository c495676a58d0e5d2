#include "presentation/RevivePanelPresenter.h"

#include "platform/engine/Engine.h"
#include "presentation/Easing.h"

namespace game {

namespace {
engine::UiRect* rectOf(engine::GameObject* o) {
    return o ? o->getComponent<engine::UiRect>() : nullptr;
}
}  // namespace

void RevivePanelPresenter::onCreate() {
    if (engine::UiRect* r = rectOf(offer.get())) offerRest_ = r->anchoredPosition;
    if (engine::UiRect* r = rectOf(result.get())) resultRest_ = r->anchoredPosition;
}

void RevivePanelPresenter::onEnable() {
    // Whichever part shows when the panel comes up rises in: the offer, or the result when no
    // revive was left.
    engine::GameObject* o = offer.get();
    rise(o && o->activeSelf() ? o : result.get());
}

void RevivePanelPresenter::update() {
    engine::Animator* a = anim.get();
    if (a && a->enabled && a->consumeTrigger("No")) {
        if (engine::GameObject* o = offer.get()) o->setActive(false);
        if (engine::GameObject* r = result.get()) {
            r->setActive(true);
            rise(r);
        }
    }
    if (left_ == 0.0f) return;
    presentation::countDown(left_, engine().clock().unscaledDeltaTime);
    engine::GameObject* o = rising_.get();
    place(o, o == offer.get() ? offerRest_ : resultRest_,
          presentation::easeOut(presentation::doneOf(left_, riseTime)));
}

void RevivePanelPresenter::rise(engine::GameObject* o) {
    if (!o) return;
    // The part that was rising, if another, goes straight to its place.
    if (engine::GameObject* before = rising_.get(); before && before != o)
        place(before, before == offer.get() ? offerRest_ : resultRest_, 1.0f);
    rising_ = engine::ObjectRef(*o);
    left_ = riseTime;
    place(o, o == offer.get() ? offerRest_ : resultRest_, 0.0f);
}

void RevivePanelPresenter::place(engine::GameObject* o, engine::Vec2 rest, float k) const {
    if (engine::UiRect* r = rectOf(o))
        r->anchoredPosition = rest + engine::Vec2(0.0f, riseFrom * (1.0f - k));
}

}  // namespace game
