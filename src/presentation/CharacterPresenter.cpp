/*
 * Turns the animator's flags into one state each frame and eases the model towards that state's
 * pose. The blend lives in current_, while the pop and the squash are added to a copy just before
 * it is written, so they leave no trace in the blend. Once the pose is reached and both timers are
 * empty, update stops writing until a new state, pop or hop wakes it.
 */
#include "presentation/CharacterPresenter.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "player/CameraShake.h"
#include "presentation/AccessibilityLook.h"
#include "presentation/Easing.h"

namespace game {

using engine::Vec3;

CharacterPresenter::Pose CharacterPresenter::poseOf(State state) {
    switch (state) {
        case State::Running:
            return {Vec3(0.0f, 0.0f, 0.0f), Vec3(10.0f, 0.0f, 0.0f), Vec3(1.0f)};
        case State::Jump:
            return {Vec3(0.0f, 0.15f, 0.0f), Vec3(-12.0f, 0.0f, 0.0f), Vec3(0.88f, 1.18f, 0.88f)};
        case State::Car:
            return {Vec3(0.0f, -0.2f, 0.0f), Vec3(0.0f, 0.0f, 0.0f), Vec3(1.0f, 0.8f, 1.0f)};
        case State::Fly:
            return {Vec3(0.0f, 0.35f, 0.0f), Vec3(35.0f, 0.0f, 0.0f), Vec3(1.0f)};
        case State::Dead:
            return {Vec3(0.0f, -0.3f, 0.0f), Vec3(0.0f, 0.0f, 90.0f), Vec3(1.0f)};
        case State::Idle:
            break;
    }
    return {};
}

// With amount 0.28, a landing a quarter done has k = -0.28, a scale of 1.14, 0.72, 1.14; three
// quarters done k is 0.14, giving 0.93, 1.14, 0.93. A take-off peaks half way at 0.86, 1.28, 0.86.
engine::Vec3 CharacterPresenter::squashScale(Squash kind, float amount, float done) {
    float k = amount * presentation::bump(done);
    if (kind == Squash::Landing)
        // Down for the first half, then a smaller spring up into the next hop.
        k = done < 0.5f ? -amount * presentation::bump(done * 2.0f)
                        : 0.5f * amount * presentation::bump(done * 2.0f - 1.0f);
    // Taller is thinner and lower is wider, so the body keeps about its volume.
    return Vec3(1.0f - 0.5f * k, 1.0f + k, 1.0f - 0.5f * k);
}

void CharacterPresenter::onEnable() {
    // A character shown again (the carousel, a map choice) starts from its pose, not mid-blend.
    if (engine::Animator* a = anim.get()) {
        // Remembered so that a flag already on when the character shows is not taken for one just
        // switched on, which would play the pop.
        lastStart_ = a->getBool("start");
        lastRevive_ = a->getBool("revive");
        state_ = wanted(*a);
    }
    current_ = poseOf(state_);
    popLeft_ = 0.0f;
    squashLeft_ = 0.0f;
    heightKnown_ = false;
    settled_ = false;
}

// The order is the priority: with "fly" and "start" both on, the state is Fly. The fall is kept in
// dead_ because its trigger can be consumed only once.
CharacterPresenter::State CharacterPresenter::wanted(const engine::Animator& a) const {
    if (dead_) return State::Dead;
    if (a.getBool("fly")) return State::Fly;
    if (a.getBool("car")) return State::Car;
    if (a.getBool("jump")) return State::Jump;
    if (a.getBool("start")) return State::Running;
    return State::Idle;
}

void CharacterPresenter::update() {
    engine::Animator* a = anim.get();
    if (a && a->enabled) {
        if (a->consumeTrigger("dead")) {
            dead_ = true;
            if (CameraShake* shake = CameraShake::Instance();
                shake && !AccessibilityLook::reducedMotionNow())
                shake->Shake(fallShake);
        }
        const bool start = a->getBool("start");
        const bool revive = a->getBool("revive");
        // Only the change from off to on lifts a fall. Testing the flag itself would stand the
        // character up at once whenever "start" was still on.
        if (revive && !lastRevive_) {
            dead_ = false;
            popLeft_ = popTime;
        }
        if (start && !lastStart_) {
            dead_ = false;
            popLeft_ = popTime;
        }
        lastStart_ = start;
        lastRevive_ = revive;

        const State next = wanted(*a);
        if (next != state_) settled_ = false;
        state_ = next;
    }
    const float dt = engine().clock().deltaTime;
    // Comes before the rest check, since a hop has to be able to wake a settled model.
    watchHops(dt);
    if (atRest()) return;

    const Pose goal = poseOf(state_);
    // The share of the gap left after this frame, the same for any frame length: 0.08 s leaves
    // 0.37, and so do two frames of 0.04 s at 0.61 each. A blendTime of 0 jumps straight to the
    // pose.
    const float keep = blendTime > 0.0f ? std::exp(-dt / blendTime) : 0.0f;
    current_.position = goal.position + (current_.position - goal.position) * keep;
    current_.angles = goal.angles + (current_.angles - goal.angles) * keep;
    current_.scale = goal.scale + (current_.scale - goal.scale) * keep;
    const auto near = [](const Vec3& x, const Vec3& y, float within) {
        return std::fabs(x.x - y.x) < within && std::fabs(x.y - y.y) < within &&
               std::fabs(x.z - y.z) < within;
    };
    // The decay only ever approaches the pose, so it is snapped on when close enough to let the
    // model come to rest.
    if (near(current_.position, goal.position, 1e-3f) &&
        near(current_.angles, goal.angles, 0.05f) && near(current_.scale, goal.scale, 1e-3f)) {
        current_ = goal;
        settled_ = true;
    }
    // On the frame a timer reaches zero its effect is left out but the pose is still written, so
    // the model ends on the plain pose before the updates stop.
    presentation::countDown(popLeft_, dt);
    presentation::countDown(squashLeft_, dt);

    Pose shown = current_;
    const float pop = presentation::bump(presentation::doneOf(popLeft_, popTime));
    if (popLeft_ > 0.0f) {
        shown.position.y += 0.5f * pop;
        shown.scale *= 1.0f + 0.15f * pop;
    }
    if (squashLeft_ > 0.0f)
        shown.scale *=
            squashScale(squashKind_, squash, presentation::doneOf(squashLeft_, squashTime));
    write(shown);
}

void CharacterPresenter::watchHops(float dt) {
    const float height = transform().position().y;
    // The first height has nothing to compare with, and a frame of no time would divide by zero;
    // both only record the height.
    if (!heightKnown_ || dt <= 0.0f) {
        heightKnown_ = heightKnown_ || dt > 0.0f;
        lastHeight_ = height;
        return;
    }
    // Slower than this is standing still (or riding a power-up's level flight).
    constexpr float kMoving = 0.05f;
    const float rise = (height - lastHeight_) / dt;
    if (!dead_ && state_ != State::Fly && state_ != State::Car) {
        // Going from -3 to 3 units a second between frames is a landing, whose spring covers the
        // next rise. A take-off needs the frame before to have been still.
        if (lastRise_ < -kMoving && rise >= -kMoving) {
            squashKind_ = Squash::Landing;
            squashLeft_ = squashTime;
        } else if (lastRise_ <= kMoving && lastRise_ >= -kMoving && rise > kMoving) {
            squashKind_ = Squash::TakeOff;
            squashLeft_ = squashTime;
        }
    }
    lastHeight_ = height;
    lastRise_ = rise;
}

void CharacterPresenter::write(const Pose& p) const {
    engine::Transform* m = model.get();
    if (!m) return;
    m->setLocalPosition(p.position);
    m->setLocalEulerAngles(p.angles);
    m->setLocalScale(p.scale);
}

}  // namespace game
