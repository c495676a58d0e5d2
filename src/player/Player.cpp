/*
 * Carries a run frame by frame: the pointer steers turnAmount, Movement advances the root along z,
 * Jumping turns that z into a hop between platformA and platformB, and VelocityScale shapes the
 * jumping part by how far it moved. That order matters, since each step reads what the one before
 * it wrote. When z reaches platformB, CheckPlatform either ends the run or grades the landing and
 * shifts the pair one platform on. StartMoving sets canMove, which everything but the steering
 * waits for; StopMoving, StopAtPlatform and Revive clear it.
 */
#include "player/Player.h"

#include <cmath>

#include "audio/SoundManager.h"
#include "platform/engine/Engine.h"
#include "run/GameManager.h"
#include "run/TutorialSlowMotion.h"
#include "track/LevelGenerator.h"
#include "track/MovingLoop.h"
#include "track/Platform.h"

namespace game {

using engine::Vec3;

namespace {

// The drag's smoothing was tuned as a factor of 0.2 a frame at the game's 300 frames a second.
// The same response in time for a frame of any length: 1 - 0.8^(300 dt), taken in double so that
// a 300th of a second gives 0.2 exactly.
float steeringFactor(float frameSeconds) {
    // At 60 frames a second the exponent is 5, so one frame closes 1 - 0.8^5, about 0.67 of the
    // gap, as much as five frames of 0.2 would.
    return static_cast<float>(1.0 - std::pow(0.8, 300.0 * static_cast<double>(frameSeconds)));
}

}  // namespace

float Player::Speed() const {
    const GameManager* gm = GameManager::Instance();
    return speed * (gm ? gm->GameSpeed() : 1.0f);
}

void Player::onCreate() {
    canMove = false;
    platformHitCount = 1;
    if (!mainCamera) mainCamera = engine::Ref<engine::Camera>(engine().mainCamera());
    if (jumpingPart) {
        if (!jumpingPartRB)
            jumpingPartRB = engine::Ref<engine::RigidBody>(
                jumpingPart->gameObject().getComponent<engine::RigidBody>());
        // Starts the measurement at the part's own place, so the first velocity is not a leap from
        // the world origin.
        lastPos = jumpingPart->position();
    }
}

void Player::update() {
    // Read before the canMove check, so a drag begun while the character waits already counts when
    // the run starts.
    HandleInput();
    if (!canMove) return;
    Movement();
    Jumping();
    VelocityScale();
}

void Player::HandleInput() {
    engine::Camera* cam = mainCamera.get();
    if (!cam || !jumpingPart) return;
    const engine::PointerInput& input = engine().input();
    const engine::Ray ray = cam->screenPointToRay(input.position());
    engine::RaycastHit hit;
    if (!engine().physics().raycast(ray, 100.0f, groundLayer, &hit)) {
        // A release ends the drag wherever the finger leaves the screen: one missed above the
        // horizon left the character following a pointer nobody holds.
        if (input.wentUp()) isTurning = false;
        return;
    }
    if (input.wentDown()) {
        isTurning = true;
        // Keeps the part from leaping to the finger. With turnSpeed 1, a part at x 1 touched at x
        // 3 gives an offset of -2, and dragging to x 4 then aims for x 2.
        playerOffset = jumpingPart->position() - hit.point;
    }
    if (input.wentUp()) {
        isTurning = false;
    } else if (isTurning) {
        // Unscaled time keeps the steering as quick as usual while the game runs in slow motion.
        turnAmount = engine::lerp(turnAmount, playerOffset.x + hit.point.x * turnSpeed,
                                  steeringFactor(engine().clock().unscaledDeltaTime));
    }
}

void Player::Movement() {
    engine::Transform& self = transform();
    const Vec3 at = self.position();
    // The comparison is made in float because the transform holds the rounded value: they differ
    // only when something else moved the player. Comparing the double itself would differ on most
    // frames and throw away the fraction it exists to keep.
    if (static_cast<float>(trackZ_) != at.z) trackZ_ = at.z;
    trackZ_ += static_cast<double>(Speed()) * static_cast<double>(engine().clock().deltaTime);
    self.setPosition(Vec3(at.x, at.y, static_cast<float>(trackZ_)));
}

void Player::Jumping() {
    LevelGenerator* level = LevelGenerator::Instance();
    // Fills at most one missing end of the hop a frame and returns, so with neither set the arc
    // begins on the third frame at the earliest.
    if (!platformA) {
        if (level) platformA = engine::TransformRef(level->GetSpecificPlatform(0));
        return;
    }
    if (!platformB) {
        if (level) platformB = engine::TransformRef(level->GetSpecificPlatform(1));
        return;
    }
    const Vec3 a = platformA->position();
    const Vec3 b = platformB->position();
    d = engine::distance(a, b);
    const float span = b.z - a.z;
    // Progress comes from the real z, not from a timer, so an overshoot past one platform carries
    // into the next hop. Two platforms at the same z count as arrived, which also avoids dividing
    // by zero.
    p = span != 0.0f ? engine::clamp01((transform().position().z - a.z) / span) : 1.0f;
    // An arc that is 0 at p = 0, 1 at p = 0.5 and 0 again at p = 1. With jumpHeigh 5, platforms 6
    // apart give a peak of 5 * 6 * 0.1 = 3, and from 10 apart the clamp holds it at 5.
    t = std::fabs(std::cos((p - 0.5f) * engine::kPi));
    posY = engine::clamp(t * jumpHeigh * d * 0.1f, 0.0f, 5.0f);

    const GameManager* gm = GameManager::Instance();
    const bool flying = gm && gm->isFlying;
    const bool car = gm && gm->isCarPU;
    if (flying) {
        newPos = Vec3(turnAmount, 0.5f, 0.0f);
    } else if (car) {
        newPos = Vec3(turnAmount, 0.0f, 0.0f);
    } else {
        newPos = Vec3(turnAmount, posY, 0.0f);
    }
    const float bound = (flying || car) ? 3.5f : 4.0f;
    if (std::fabs(newPos.x) < bound) jumpingPart->setLocalPosition(newPos);

    if (p >= 1.0f) CheckPlatform();
}

void Player::VelocityScale() {
    if (!jumpingPart) return;
    const Vec3 now = jumpingPart->position();
    // The distance covered since the last frame, not a speed per second. With both size settings
    // at 1, a step of 0.2 gives a scale of 0.8, 0.8, 1.2.
    velocity = now - lastPos;
    lastPos = now;
    const float v = engine::length(velocity);
    // A step of zero length has no direction to face.
    if (v != 0.0f) jumpingPart->setForward(velocity);
    const float squash = engine::clamp(baseSize - v * scaleMultiplyer, 0.4f, 2.0f);
    const float stretch = engine::clamp(baseSize + v * scaleMultiplyer, 0.4f, 3.0f);
    jumpingPart->setLocalScale(Vec3(squash, squash, stretch));
}

void Player::CheckPlatform() {
    GameManager* gm = GameManager::Instance();
    const Vec3 at = jumpingPart->position();
    if (!engine().physics().checkSphere(at, 0.5f, platformLayer)) {
        // StopMoving clears canMove, so a miss is reported once.
        if (canMove) {
            StopMoving();
            if (gm) {
                gm->PlayerFailed();
                gm->startTime = false;
            }
            missed.invoke();
        }
        // Leaves before the pair shifts: platformA is still the last platform landed on, which is
        // where Revive puts the player.
        return;
    }

    SoundManager* sound = SoundManager::Instance();
    LevelGenerator* level = LevelGenerator::Instance();
    const bool flying = gm && gm->isFlying;
    const bool jumpPU = gm && gm->isJumpingPU;
    const bool car = gm && gm->isCarPU;
    const bool noPowerUp = !flying && !jumpPU && !car;
    engine::Transform& target = *platformB;

    if (target.gameObject().name() == "Start") {
        if (sound) sound->PlayMusicFromBeat(1);
        // The increment below makes this 1, the value a fresh player starts with.
        platformHitCount = 0;
        if (engine::Animator* anim = selectedCharacterAnimator()) anim->setBool("fly", false);
    }
    if (noPowerUp && hitEffect) {
        hitEffect->transform().setPosition(target.position());
        hitEffect->play();
    }
    if (jumpPU) {
        if (hitEffectJump) hitEffectJump->play();
        if (sound && sound->jumpSound) sound->jumpSound->play();
    }
    // Measured in all three axes from a point 0.3 above the platform's position. A part level with
    // that position may be about 0.52 off sideways: 0.5 gives 0.58 and is perfect, 0.55 gives 0.63
    // and is not.
    const bool perfect = engine::distance(at, target.position() + Vec3(0.0f, 0.3f, 0.0f)) < 0.6f;
    if (noPowerUp)
        if (Platform* platform = target.gameObject().getComponent<Platform>())
            platform->Hit(perfect);

    engine::FrameClock& clock = engine().clock();
    if (inTutorialSlowMotion(clock) && platformHitCount <= 6 && gm) {
        auto marker = [&](int i) -> engine::GameObject* {
            if (i < 0 || static_cast<std::size_t>(i) >= gm->tutEffect.size()) return nullptr;
            return gm->tutEffect[static_cast<std::size_t>(i)].get();
        };
        // Landing 3 shows marker 3 and hides marker 2; an index outside the list is skipped.
        if (engine::GameObject* m = marker(platformHitCount)) m->setActive(true);
        if (platformHitCount >= 2)
            if (engine::GameObject* m = marker(platformHitCount - 1)) m->setActive(false);
    }

    // Shifted only after the effects and the grading, which need the platform just reached.
    platformA = platformB;
    platformB = engine::TransformRef(level ? level->GetNextPlatform() : nullptr);
    // The flag goes on for the hop towards a "Start" platform and off again on landing there.
    if (platformB && platformB->gameObject().name() == "Start")
        if (engine::Animator* anim = selectedCharacterAnimator()) anim->setBool("fly", true);

    ++platformHitCount;
    // Starts at 1, so the 19th landing makes it 20 and brings the first speed-up in Impossible
    // mode.
    ++TotalHit;
    if (gm) {
        if (GameManager::currentMode() == GameMode::Impossible) {
            if (TotalHit % 20 == 0) gm->IncreaseGameSpeed();
        } else if (TotalHit % 5000 == 0) {
            gm->IncreaseGameSpeed();
        }
    }
    if (TotalHit % 100 == 0 && level) level->SpawnHurdles();
    if (gm) gm->AddScore(perfect);
    // Tested after the increment: from a count of 1, the fifth landing ends the slow motion.
    if (platformHitCount == 6 && inTutorialSlowMotion(clock)) {
        clock.timeScale = 1.0f;
        // The music played on at full speed through the slow motion: back to this platform's
        // beat, so the rest of the run's hops land on beats.
        if (sound) sound->PlayMusicFromBeat(platformHitCount);
    }
    // Raised last, so listeners find the counts, the score and the platform pair already moved on.
    landed.invoke(perfect);
}

// A second call does nothing, so a part already falling is not given its speed again. The part
// leaves along the direction VelocityScale last faced it.
void Player::StopMoving() {
    if (!canMove) return;
    canMove = false;
    if (jumpingPartRB && jumpingPart) {
        jumpingPartRB->isKinematic = false;
        jumpingPartRB->velocity = jumpingPart->forward() * Speed();
    }
}

void Player::DeadPosition() {
    if (!jumpingPart) return;
    const Vec3 p0 = jumpingPart->position();
    jumpingPart->setPosition(Vec3(p0.x, -2.25f, p0.z));
}

void Player::Revive() {
    canMove = false;
    // Takes the part back from physics before it is placed by hand.
    if (jumpingPartRB) jumpingPartRB->isKinematic = true;
    if (platformA) {
        const Vec3 self = transform().position();
        transform().setPosition(Vec3(self.x, self.y, platformA->position().z));
    }
    turnAmount = 0.0f;
    if (jumpingPart && platformA)
        jumpingPart->setLocalPosition(Vec3(platformA->position().x, 0.0f, 0.0f));
    // Stops the platform's own movement, so that it stays put under the waiting character.
    if (platformA)
        if (auto* loop = platformA->gameObject().getComponent<MovingLoop>())
            loop->setEnabled(false);
    if (LevitateEffect) LevitateEffect->setActive(true);
    if (engine::Animator* anim = jumpingPartAnimator()) anim->enabled = true;
}

void Player::StartMoving() {
    canMove = true;
    if (GameManager* gm = GameManager::Instance()) {
        if (gm->timeTrialMode) gm->startTime = true;
        gm->StartJumping();
    }
    if (LevitateEffect) LevitateEffect->setActive(false);
    // Revive turns this animator on for the wait; during the run Jumping and VelocityScale set the
    // part's position, facing and scale themselves.
    if (engine::Animator* anim = jumpingPartAnimator()) anim->enabled = false;
}

void Player::PlayDeadParticle() {
    if (deathEffect) deathEffect->play();
}

// Unlike StopMoving, this leaves the rigid body alone, so the character halts on the platform
// instead of being thrown forward.
void Player::StopAtPlatform(engine::Transform& platform) {
    canMove = false;
    transform().setPosition(Vec3(0.0f, 0.0f, platform.position().z));
    if (SoundManager* sound = SoundManager::Instance())
        if (sound->track) sound->track->pause();
}

engine::Animator* Player::selectedCharacterAnimator() const {
    const GameManager* gm = GameManager::Instance();
    return gm ? gm->characterAnimator() : nullptr;
}

engine::Animator* Player::jumpingPartAnimator() const {
    return jumpingPart ? jumpingPart->gameObject().getComponent<engine::Animator>() : nullptr;
}

}  // namespace game
