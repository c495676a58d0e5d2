/*
 * While isCarPU is set, a touched collider tagged Still or Moving is switched off and a
 * short-lived effect appears in its place.
 */
#include "track/HitDetection.h"

#include "platform/engine/Engine.h"
#include "run/GameManager.h"

namespace game {

void HitDetection::onTriggerEnter(engine::Collider& other) {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->isCarPU) return;
    engine::GameObject& touched = other.gameObject();
    if (!touched.compareTag("Still") && !touched.compareTag("Moving")) return;
    engine().log().info("HIT");
    // Switched off, not destroyed: LevelGenerator lists its platforms and hands them back to a
    // pool.
    touched.setActive(false);
    if (gm->destroyEffect) {
        engine::GameObject& effect = engine().instantiate(
            *gm->destroyEffect, touched.transform().position(), engine::Quat(1, 0, 0, 0));
        engine().destroy(effect, 3.0f);
    }
}

}  // namespace game
