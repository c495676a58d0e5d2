/*
 * Lets the player collect a star: an optional effect and sound, one star added to the run's count
 * and to the store, then removal.
 */
#include "track/Star.h"

#include "audio/SoundManager.h"
#include "menu/StoredProgress.h"
#include "platform/engine/Engine.h"
#include "run/GameManager.h"

namespace game {

void Star::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    if (gameObject().pendingRemoval()) return;  // already collected this frame
    if (collectedEffect) {
        engine::GameObject& effect =
            engine().instantiate(*collectedEffect, transform().position(),
                                 engine::fromEulerDegrees(engine::Vec3(-90.0f, 0.0f, 0.0f)));
        engine().destroy(effect, 3.0f);
    }
    if (SoundManager* sound = SoundManager::Instance())
        if (sound->starCollect) sound->starCollect->play();
    if (GameManager* gm = GameManager::Instance()) gm->star += 1;
    StoredProgress::addStars(engine().store(), 1);
    // Requesting removal is what makes the pendingRemoval() check above stop a second contact from
    // counting the star again.
    engine().destroy(gameObject());
}

}  // namespace game
