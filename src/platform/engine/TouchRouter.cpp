/*
 * Decides what a touch lands on and carries it from press to release. A hit-test first collects
 * the covers and the interface afresh, then asks the covers before the interface tree. The press
 * records whether a cover took it and which control was hit; move and release depend on that
 * record, so a touch that began on a cover never reaches the game's input.
 */
#include "platform/engine/TouchRouter.h"

#include "platform/engine/Engine.h"

namespace engine {

void TouchRouter::refresh() {
    covers_.clear();
    if (source_) {
        const Screen& s = engine_.screen();
        source_->collect(Vec2(static_cast<float>(s.width), static_cast<float>(s.height)), covers_);
    }
    tree_.collect(engine_);
}

TouchRouter::Target TouchRouter::targetAt(Vec2 at) {
    refresh();
    return targetIn(at);
}

TouchRouter::Target TouchRouter::targetIn(Vec2 at) const {
    Target target;
    for (const ScreenCover& c : covers_)
        if (c.rect.contains(at)) {
            target.cover = c.name;
            target.fullScreen = c.fullScreen;
            return target;
        }
    const UiHit hit = tree_.hitAt(at);
    target.catcher = hit.catcher;
    target.control = hit.control;
    return target;
}

TouchRouter::Reach TouchRouter::reach(const UiItem& control) const {
    Reach r;
    // A rectangle at (100, 40) of size (60, 20) is tested at (130, 50). No fresh collection
    // happens here, so refresh() has to come first.
    r.centre = control.rect.min + control.rect.size * 0.5f;
    const Screen& s = engine_.screen();
    if (r.centre.x < 0.0f || r.centre.y < 0.0f || r.centre.x > static_cast<float>(s.width) ||
        r.centre.y > static_cast<float>(s.height)) {
        r.kind = Reach::Kind::OffScreen;
        return r;
    }
    const Target t = targetIn(r.centre);
    if (t.covered()) {
        r.kind = Reach::Kind::Covered;
        r.coveredBy = t.cover;
    } else if (t.control != control.button) {
        // The control's own rectangle holds its centre, so something always catches the tap.
        r.kind = Reach::Kind::Covered;
        r.coveredBy = t.control ? std::string_view(t.control->gameObject().name())
                                : std::string_view(t.catcher->object->name());
    }
    return r;
}

TouchRouter::Target TouchRouter::press(Vec2 at) {
    const Target target = targetAt(at);
    pressWentToCover_ = target.covered();
    pressed_ = Ref<Button>(target.control);
    if (!pressWentToCover_)
        engine_.input().press(at, target.control ? target.control->gameObject().id() : ObjectId{});
    return target;
}

void TouchRouter::move(Vec2 at) {
    if (!pressWentToCover_) engine_.input().move(at);
}

bool TouchRouter::release(Vec2 at) {
    Button* down = pressed_.get();
    pressed_ = nullptr;
    if (pressWentToCover_) {
        // The cover had the whole touch; the game never saw it go down.
        pressWentToCover_ = false;
        return false;
    }
    engine_.input().release(at);
    // After a bare touch both controls could be null and compare equal below, and click() would be
    // called on null.
    if (!down) return false;
    // The interface may have changed since the press, so it is collected again. Sliding from one
    // control to another, or a cover appearing in between, gives no click.
    const Target up = targetAt(at);
    return up.control == down && down->click();
}

}  // namespace engine
