#pragma once
// A camera: projection settings, the clear colour, and rays through screen points.

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
    Vec3 at(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height in world units
    Vec4 clearColor{0.19f, 0.30f, 0.47f, 1.0f};
    // Distance fog the window blends towards (exponential squared); 0 density draws none.
    Vec4 fogColor{0.19f, 0.30f, 0.47f, 1.0f};
    float fogDensity = 0.0f;
    // Above 0: width over height of the interface rectangle it is drawn into as a second view
    // (a SceneView, Ui.h); else the screen's.
    float viewAspect = 0.0f;

    // Width over height of the screen the camera draws to.
    float aspect() const;
    // A ray from the camera through a screen point (pixels, origin bottom-left).
    Ray screenPointToRay(Vec2 screenPoint) const;
    // Where a world point lands on the screen (pixels, origin bottom-left; z = depth).
    Vec3 worldToScreenPoint(const Vec3& world) const;
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;

  protected:
    void attached() override;
    void detached() override;
};

}  // namespace engine
