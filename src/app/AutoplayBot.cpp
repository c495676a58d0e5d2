#include "app/AutoplayBot.h"

#include <cmath>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/TouchRouter.h"
#include "player/Player.h"
#include "run/GameManager.h"
#include "track/MovingLoop.h"

namespace app {

void AutoplayBot::onStart() {
    game::Player* p = player.get();
    if (!p || !tally) return;
    watched_ = player;
    // The tally may be taken away before the bot goes (its runner ends first).
    landedId_ = p->landed.addListener([this](bool perfect) {
        if (!tally) return;
        ++tally->landings;
        if (perfect) ++tally->perfect;
    });
    missedId_ = p->missed.addListener([this] {
        if (tally) ++tally->misses;
    });
}

void AutoplayBot::onDestroy() {
    if (game::Player* p = watched_.get()) {
        p->landed.removeListener(landedId_);
        p->missed.removeListener(missedId_);
    }
}

float AutoplayBot::landingTargetX() const {
    game::Player* p = player.get();
    if (!p) return 0.0f;
    engine::Transform* target = p->platformB ? p->platformB.get() : p->platformA.get();
    if (!target) return 0.0f;
    const game::MovingLoop* loop = target->gameObject().getComponent<game::MovingLoop>();
    if (!loop || !loop->isActiveAndEnabled()) return target->position().x;
    // Where the swing will be when the hop comes down.
    const float speed = p->Speed();
    const float ahead =
        speed > 0.0f ? (target->position().z - p->transform().position().z) / speed : 0.0f;
    const float when = engine().clock().time() + std::max(0.0f, ahead);
    return engine::lerp(-loop->range, loop->range,
                        (std::cos((when + loop->offset) * loop->speed) + 1.0f) * 0.5f);
}

void AutoplayBot::lateUpdate() {
    game::Player* p = player.get();
    engine::Camera* cam = p ? p->mainCamera.get() : nullptr;
    if (!p || !cam) return;
    const engine::PointerInput& input = engine().input();
    const engine::Screen& screen = engine().screen();
    const float sy = static_cast<float>(screen.height) * screenY;
    // A finger left down from before this bot (the last scene's bot) lifts first, so that the
    // bot's own press is a fresh touch.
    if (!pressed_ && input.isHeld()) {
        engine().touch().release(input.position());
        return;
    }
    const engine::Vec2 spot(static_cast<float>(screen.width) * 0.5f, sy);
    // While the run waits for its first touch, only a touch on the touch surface starts it.
    const game::GameManager* gm = game::GameManager::Instance();
    const engine::GameObject* surface = gm ? gm->PlayTouchPanel.get() : nullptr;
    const bool waiting =
        gm && gm->gameState == game::GameState::Menu && surface && surface->activeInHierarchy();
    if (waiting && pressed_ && input.isHeld() && input.pressedControl() != surface->id()) {
        // That touch landed on what lay over the surface then (the menu sliding away): lift
        // the finger and touch again.
        engine().touch().release(input.position());
        pressed_ = false;
        return;
    }
    // A finger that was lifted (by a script, or a panel's tap) goes down again, as a person's
    // would: never on a control (the bot clicks none), and while the run waits only where the
    // touch surface can be reached.
    if (!pressed_ || !input.isHeld()) {
        const engine::TouchRouter::Target there = engine().touch().targetAt(spot);
        const bool onSurface = there.control && &there.control->gameObject() == surface;
        if (there.covered() || (there.control && !onSurface) || (waiting && !onSurface)) return;
        engine().touch().press(spot);
        pressed_ = true;
        return;
    }
    if (!p->isTurning) return;
    // The steering goal is the drag's offset plus the ground point under the pointer.
    const float wantX = (landingTargetX() + sidewaysError - p->playerOffset.x) /
                        (p->turnSpeed != 0.0f ? p->turnSpeed : 1.0f);
    engine::RaycastHit hit;
    const engine::Ray ray = cam->screenPointToRay(spot);
    if (!engine().physics().raycast(ray, 100.0f, p->groundLayer, &hit)) return;
    const engine::Vec3 screenPoint =
        cam->worldToScreenPoint(engine::Vec3(wantX, hit.point.y, hit.point.z));
    engine().touch().move(engine::Vec2(screenPoint.x, sy));
}

}  // namespace app
