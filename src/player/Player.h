#pragma once
// The player's character: it glides forward at constant speed, steers sideways by dragging, and
// hops along an arc from platform to platform, landing exactly on the beat. Each landing is
// graded (perfect near the platform's centre) and advances the track; a miss hands the character
// to physics and loses the run.

#include "platform/engine/Animator.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/ParticleEffect.h"
#include "platform/engine/Physics.h"

namespace game {

class Player : public engine::Behaviour {
  public:
    float speed = 10.0f;
    int platformHitCount = 1;
    int TotalHit = 1;
    engine::ObjectRef LevitateEffect;
    float turnSpeed = 1.0f;
    float jumpHeigh = 5.0f;
    engine::LayerMask groundLayer = 0;
    engine::LayerMask platformLayer = 0;
    engine::TransformRef jumpingPart;
    engine::Ref<engine::ParticleEffect> hitEffect;
    engine::Ref<engine::ParticleEffect> deathEffect;
    engine::Ref<engine::ParticleEffect> hitEffectJump;
    float baseSize = 1.0f;
    float scaleMultiplyer = 1.0f;
    float d = 0.0f;
    float p = 0.0f;
    float t = 0.0f;
    float turnAmount = 0.0f;
    bool isTurning = false;
    bool canMove = false;
    engine::Vec3 newPos{0, 0, 0};
    float posY = 0.0f;
    engine::Vec3 velocity{0, 0, 0};
    engine::Vec3 lastPos{0, 0, 0};
    engine::Vec3 playerOffset{0, 0, 0};
    engine::TransformRef platformA;
    engine::TransformRef platformB;
    engine::Ref<engine::RigidBody> jumpingPartRB;
    engine::Ref<engine::Camera> mainCamera;

    // Raised after every graded landing (true when perfect) and on a miss, for the automation
    // runner and tools that watch a run.
    engine::Event<bool> landed;
    engine::Event<> missed;

    // Base speed times the run's game speed.
    float Speed() const;

    void onCreate() override;
    void update() override;

    void StartMoving();
    void StopMoving();
    void DeadPosition();
    void Revive();
    void PlayDeadParticle();
    void StopAtPlatform(engine::Transform& platform);

  private:
    void HandleInput();
    void Movement();
    void Jumping();
    void VelocityScale();
    void CheckPlatform();
    engine::Animator* selectedCharacterAnimator() const;
    engine::Animator* jumpingPartAnimator() const;

    // How far along the track the player is, kept in double: summed in float, a few hundred
    // units of 1/300 s steps round the same way each frame and the hops fall behind the beat
    // (10 ms at three minutes at 300 frames a second). Whoever else places the player (a revive,
    // a restart) moves the transform, and the next frame follows from there.
    double trackZ_ = 0.0;
};

}  // namespace game
