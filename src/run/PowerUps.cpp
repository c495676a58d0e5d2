/*
 * Turns the player's touch into a timed power-up: the first touch starts it on the run's manager,
 * and a delayed call ends it and destroys the pickup.
 */
#include "run/PowerUps.h"

#include "audio/SoundManager.h"
#include "platform/engine/Engine.h"
#include "run/GameManager.h"

namespace game {

void PowerUps::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    // A collected pickup stays, hidden, until its end: its platform can come round again.
    if (collected_) return;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // Set only once a manager is found, so a touch without one leaves the pickup collectable.
    collected_ = true;
    if (collectedEffect) {
        engine::GameObject& effect =
            engine().instantiate(*collectedEffect, transform().position(),
                                 engine::fromEulerDegrees(engine::Vec3(-90.0f, 0.0f, 0.0f)));
        engine().destroy(effect, 3.0f);
    }
    if (SoundManager* sound = SoundManager::Instance())
        if (sound->puCollect) sound->puCollect->play();
    gm->StartFlyPowerUp(isFlyPU, isJumpP, isCarP);
    // Read after StartFlyPowerUp, so a duration changed by that call is the one used here.
    invoke(&PowerUps::EndPowerUp, gm->PowerUpTime);
    if (engine::GameObject* visible = GO.get()) visible->setActive(false);
    engine().log().info(isCarP ? "StartedCar True" : "StartedCar False");
}

void PowerUps::EndPowerUp() {
    if (GameManager* gm = GameManager::Instance()) gm->EndFlyPowerUp();
    engine().destroy(gameObject());
}

}  // namespace game
