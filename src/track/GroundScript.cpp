/*
 * There are two separate paths, and both need a GameManager. At start, a ground with isFAIL set
 * raises the static failure count that paces the rate-us panel. On contact, the player is frozen
 * first, then GameManager is told of the failure, and the Player's own death steps come last.
 */
#include "track/GroundScript.h"

#include "menu/StoredProgress.h"
#include "platform/engine/Engine.h"
#include "player/Player.h"
#include "run/GameManager.h"
#include "run/TutorialSlowMotion.h"
#include "services/_ads_manager.h"

namespace game {

void GroundScript::onCreate() {
    player = engine::Ref<Player>(engine().findFirst<Player>());
}

void GroundScript::onStart() {
    GameManager* gm = GameManager::Instance();
    if (!isFAIL || !gm || !gm->ShowAD) return;
    GameManager::failCount += 1;
    // The count has just been raised, so the panel comes on the second, fourth and sixth counted
    // failure until kRate is stored; the interstitial below does not depend on it.
    if (GameManager::failCount % 2 == 0 && GameManager::failCount != 0 &&
        !StoredProgress::isFlagSet(engine().store(), StoredProgress::kRate))
        gm->ShowRateUSPanel();
    if (_ads_manager* ads = _ads_manager::instance.get()) {
        ads->Comp_ad();
        engine().log().info("showIntestitialADfaillGROUND");
    }
}

void GroundScript::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (inTutorialSlowMotion(engine().clock())) {
        gm->ReviveSucceed();  // the slowed first-run tutorial forgives the fall
        return;
    }
    if (gm->isFlying || gm->isCarPU) return;
    engine::GameObject& touching = other.gameObject();
    // A kinematic body no longer answers to gravity or forces, so physics stops moving the fallen
    // player.
    if (auto* body = other.attachedRigidBody()) body->isKinematic = true;
    touching.transform().setLocalEulerAngles(engine::Vec3(0.0f, 0.0f, 0.0f));
    if (engine::Animator* anim = gm->characterAnimator()) {
        anim->setTrigger("dead");
        anim->setBool("revive", false);
        anim->setBool("start", false);
    }
    Player* p = player.get();
    if (p) p->StopMoving();
    gm->PlayerFailed();
    if (p) {
        p->DeadPosition();
        if (p->deathEffect) p->deathEffect->play();
    }
}

}  // namespace game
