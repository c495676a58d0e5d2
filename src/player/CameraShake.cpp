/*
 * Jiggles the camera around a remembered rest position while shake time remains, then puts it
 * back.
 */
#include "player/CameraShake.h"

#include "platform/engine/Camera.h"

namespace game {

void CameraShake::onCreate() {
    Singleton<CameraShake>::onCreate();
    if (camTransform) return;
    engine().log().warning(
        "[CameraShake] camTransform no assigned! Will be taken the MainCamera's transform.");
    if (engine::Camera* main = engine().mainCamera()) {
        camTransform = engine::TransformRef(main->transform());
    } else {
        engine().log().error("[CameraShake] there is no main camera either; nothing will shake.");
    }
}

// Enabling again takes the camera's current local position as the new rest position.
void CameraShake::onEnable() {
    if (engine::Transform* cam = camTransform.get()) originalPos = cam->localPosition();
}

void CameraShake::update() {
    engine::Transform* cam = camTransform.get();
    if (!cam) return;
    if (shakeDuration > 0.0f) {
        // The reach shrinks with the time left: with shakeAmount 0.5 it is 1.0 at two seconds and
        // 0.5 at one.
        const engine::Vec3 jolt =
            originalPos + engine().random().insideUnitSphere() * shakeAmount * shakeDuration;
        // Only 30 % of the way each frame, so the jiggle stays smooth rather than jumping.
        cam->setLocalPosition(engine::lerp(cam->localPosition(), jolt, 0.3f));
        shakeDuration -= engine().clock().deltaTime * decreaseFactor;
    } else {
        shakeDuration = 0.0f;
        // Runs every idle frame, so other changes to this local position are overwritten.
        cam->setLocalPosition(originalPos);
    }
}

void CameraShake::Shake(float duration) {
    shakeDuration = duration;
}

}  // namespace game
