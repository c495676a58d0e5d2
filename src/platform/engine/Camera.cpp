/*
 * Converts between screen pixels and world space for one camera, registered with the engine while
 * it is attached. Both directions share aspect() and the same settings, so a change to the field
 * of view or orthographic size moves rays and projected points together. Camera space has +z
 * forward; the view matrix keeps that, and only the projection matrix turns z round for GL.
 */
#include "platform/engine/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/internal/EngineInternals.h"

namespace engine {

void Camera::attached() {
    EngineInternals::addCamera(engine(), *this);
}
void Camera::detached() {
    EngineInternals::removeCamera(engine(), *this);
}

float Camera::aspect() const {
    if (viewAspect > 0.0f) return viewAspect;
    const Screen& s = engine().screen();
    // A screen of height 0 counts as square, which avoids a division by zero.
    return s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
}

Ray Camera::screenPointToRay(Vec2 p) const {
    const Screen& s = engine().screen();
    // Pixels map to -1..1 across the view: at width 800, x = 600 gives 0.5. The minimum of 1 keeps
    // an empty screen from dividing by zero.
    const float nx = 2.0f * p.x / static_cast<float>(std::max(1, s.width)) - 1.0f;
    const float ny = 2.0f * p.y / static_cast<float>(std::max(1, s.height)) - 1.0f;
    const Transform& t = transform();
    const Quat rot = t.rotation();
    if (orthographic) {
        const Vec3 offset(nx * orthographicSize * aspect(), ny * orthographicSize, 0.0f);
        // Orthographic rays are parallel, so the screen point shifts the origin and leaves the
        // direction alone.
        return Ray{t.position() + rot * offset, rot * Vec3(0, 0, 1)};
    }
    // Half the view's height at distance 1: about 0.577 for 60 degrees.
    const float h = std::tan(fieldOfView * 0.5f * kDegToRad);
    const Vec3 dir = glm::normalize(Vec3(nx * h * aspect(), ny * h, 1.0f));
    return Ray{t.position(), rot * dir};
}

Mat4 Camera::viewMatrix() const {
    // World to camera space with the camera looking down +z (x right, y up).
    const Transform& t = transform();
    const Mat4 rot = glm::mat4_cast(glm::inverse(t.rotation()));
    Mat4 trans(1.0f);
    trans[3] = Vec4(-t.position(), 1.0f);
    // The translation applies first, then the inverse rotation; swapped, the camera would turn
    // about the world origin.
    return rot * trans;
}

Mat4 Camera::projectionMatrix() const {
    // Camera space (+z forward) to clip space: flip z so that GL's conventions hold.
    Mat4 flip(1.0f);
    flip[2][2] = -1.0f;
    const Mat4 proj = orthographic
                          ? glm::ortho(-orthographicSize * aspect(), orthographicSize * aspect(),
                                       -orthographicSize, orthographicSize, nearClip, farClip)
                          : glm::perspective(fieldOfView * kDegToRad, aspect(), nearClip, farClip);
    return proj * flip;
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
    const Screen& s = engine().screen();
    const Vec4 clip = projectionMatrix() * viewMatrix() * Vec4(world, 1.0f);
    const Vec3 camSpace = Vec3(viewMatrix() * Vec4(world, 1.0f));
    // In perspective w is the depth, so a point in the camera's own plane has no screen position.
    // Behind the camera w is negative and mirrors x and y; the negative z returned tells such
    // points apart.
    if (std::fabs(clip.w) < 1e-12f) return Vec3(0, 0, camSpace.z);
    const float nx = clip.x / clip.w;
    const float ny = clip.y / clip.w;
    return Vec3((nx + 1.0f) * 0.5f * static_cast<float>(s.width),
                (ny + 1.0f) * 0.5f * static_cast<float>(s.height), camSpace.z);
}

}  // namespace engine
