#pragma once
// Jiggles a camera around its rest position for a while (Shake), the jiggle shrinking as the
// time runs out. One per scene, reached through the Singleton base.

#include "menu/Singleton.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace game {

class CameraShake : public Singleton<CameraShake> {
  public:
    engine::TransformRef camTransform;  // the main camera's when the scene gives none
    float shakeDuration = 0.0f;         // seconds left; also scales the amplitude
    float shakeAmount = 0.7f;
    float decreaseFactor = 1.0f;  // seconds of shake used up per second
    engine::Vec3 originalPos{0.0f, 0.0f, 0.0f};

    // Registers, then falls back to the main camera when no camera was given.
    void onCreate() override;
    // Takes the camera's local position as the rest position.
    void onEnable() override;
    void update() override;

    // Shakes for `duration` seconds from the next frame, replacing any shake still running.
    void Shake(float duration);
};

}  // namespace game
