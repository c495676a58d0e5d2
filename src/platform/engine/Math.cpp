#include "platform/engine/Math.h"

namespace engine {

Quat fromEulerDegrees(const Vec3& degrees) {
    const Vec3 r = degrees * kDegToRad;
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return qy * qx * qz;
}

Vec3 toEulerDegrees(const Quat& qIn) {
    const Quat q = glm::normalize(qIn);
    // Undo the angles one at a time: yaw from where forward points, then pitch and roll from
    // what is left. Reading all three from the matrix at once loses the rotation near straight
    // up or down, where yaw and roll turn about almost the same axis.
    const Vec3 f = q * Vec3(0, 0, 1);
    float yaw;
    if (f.x * f.x + f.z * f.z > 1e-12f) {
        yaw = std::atan2(f.x, f.z);
    } else {
        const Vec3 r = q * Vec3(1, 0, 0);  // straight up or down: all the turn is yaw
        yaw = std::atan2(-r.z, r.x);
    }
    const Quat rest = glm::angleAxis(-yaw, Vec3(0, 1, 0)) * q;  // pitch * roll
    const Vec3 rf = rest * Vec3(0, 0, 1);
    const Vec3 rr = rest * Vec3(1, 0, 0);
    const Vec3 ru = rest * Vec3(0, 1, 0);
    const float pitch = std::atan2(-rf.y, rf.z);
    const float roll = std::atan2(-ru.x, rr.x);
    auto wrap = [](float rad) {
        float d = rad / kDegToRad;
        d = std::fmod(d, 360.0f);
        if (d < 0) d += 360.0f;
        if (d >= 359.9995f) d = 0.0f;
        return d;
    };
    return Vec3(wrap(pitch), wrap(yaw), wrap(roll));
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    const float len = length(forward);
    if (len < 1e-12f) return Quat(1, 0, 0, 0);
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    if (length(r) < 1e-6f) {
        // Looking straight up or down: pick any sideways axis.
        r = glm::cross(Vec3(0, 0, 1), f);
        if (length(r) < 1e-6f) r = Vec3(1, 0, 0);
    }
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

}  // namespace engine
