#pragma once
// What a character's animator parameters look like. The model (a child of the character) eases
// into the pose of the strongest state: fallen after "dead", flat out with a jetpack on "fly",
// low in its seat on "car", stretched on "jump", leaning into the run on "start", upright
// otherwise. "start" becoming true gives a little hop, "revive" becoming true stands a fallen
// character up with a pop, and a fall also shakes the camera. The character's own height tells
// its hops: the model stretches tall and thin for a moment as a hop leaves the ground, and
// squashes low and wide where one comes down, springing up into the next. The "dead" trigger is
// consumed.

#include "platform/engine/Animator.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace game {

class CharacterPresenter : public engine::Behaviour {
  public:
    struct Pose {
        engine::Vec3 position{0.0f, 0.0f, 0.0f};
        engine::Vec3 angles{0.0f, 0.0f, 0.0f};  // degrees
        engine::Vec3 scale{1.0f, 1.0f, 1.0f};
    };
    enum class State { Idle, Running, Jump, Car, Fly, Dead };

    engine::Ref<engine::Animator> anim;
    engine::TransformRef model;
    float blendTime = 0.08f;   // seconds for the pose to close two thirds of the way
    float popTime = 0.35f;     // the hop at the start and the pop of a revive
    float fallShake = 0.35f;   // seconds of camera shake when the character falls
    float squashTime = 0.18f;  // the stretch of a take-off and the squash of a landing
    float squash = 0.28f;      // how far the height changes at its most (the width half as much)

    static Pose poseOf(State state);
    State state() const { return state_; }
    // The model has reached its pose and no hop or pop is playing.
    bool atRest() const { return settled_ && popLeft_ == 0.0f && squashLeft_ == 0.0f; }
    enum class Squash { TakeOff, Landing };
    // The scale a take-off or a landing multiplies the pose by, `done` of the way through it.
    static engine::Vec3 squashScale(Squash kind, float amount, float done);

    void onEnable() override;
    void update() override;

  private:
    State wanted(const engine::Animator& a) const;
    void write(const Pose& p) const;
    void watchHops(float dt);

    Pose current_;
    State state_ = State::Idle;
    bool dead_ = false;
    bool lastStart_ = false;
    bool lastRevive_ = false;
    bool heightKnown_ = false;
    float lastHeight_ = 0.0f;
    float lastRise_ = 0.0f;  // units a second
    float squashLeft_ = 0.0f;
    Squash squashKind_ = Squash::TakeOff;
    bool settled_ = false;
    float popLeft_ = 0.0f;
};

}  // namespace game
