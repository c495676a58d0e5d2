/*
 * Each beat refills a timer, and the time left in it sets the glow written to the materials until
 * it runs out.
 */
#include "presentation/BeatGlowPresenter.h"

#include "platform/engine/Engine.h"
#include "presentation/Easing.h"

namespace game {

void BeatGlowPresenter::Beat() {
    if (quiet) return;
    left_ = glowTime;
    write();
}

void BeatGlowPresenter::update() {
    // The dark value has already been written by then, so idle frames touch no material.
    if (left_ == 0.0f && glow_ == 0.0f) return;
    presentation::countDown(left_, engine().clock().deltaTime);
    if (quiet) left_ = 0.0f;
    write();
}

void BeatGlowPresenter::write() {
    // Bright at once, then easing out.
    glow_ = left_ > 0.0f
                ? strength * (1.0f - presentation::easeOut(presentation::doneOf(left_, glowTime)))
                : 0.0f;
    for (const engine::MaterialRef& m : materials)
        if (m) m->glow = glow_;
}

}  // namespace game
