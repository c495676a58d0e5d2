#pragma once
// What a character's animator parameters look like. The model (a child of the character) eases
// into the pose of the strongest state: fallen after "dead", flat out with a jetpack on "fly",
// low in its seat on "car", stretched on "jump", leaning into the run on "start", upright
// otherwise. "start" becoming true gives a little hop, "revive" becoming true stands a fallen
// character up with a pop, and a fall also shakes the camera. The "dead" trigger is consumed.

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
    float blendTime = 0.08f;  // seconds for the pose to close two thirds of the way
    float popTime = 0.35f;    // the hop at the start and the pop of a revive
    float fallShake = 0.35f;  // seconds of camera shake when the character falls

    static Pose poseOf(State state);
    State state() const { return state_; }
    // The model has reached its pose and no hop or pop is playing.
    bool atRest() const { return settled_ && popLeft_ == 0.0f; }

    void onEnable() override;
    void update() override;

  private:
    State wanted(const engine::Animator& a) const;
    void write(const Pose& p) const;

    Pose current_;
    State state_ = State::Idle;
    bool dead_ = false;
    bool lastStart_ = false;
    bool lastRevive_ = false;
    bool settled_ = false;
    float popLeft_ = 0.0f;
};

}  // namespace game
