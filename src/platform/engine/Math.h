#pragma once
// Vector maths for the engine and the game: GLM types plus the few helpers the behaviours use.
// Conventions: x sideways (right), y up, z forward; angles in degrees where the game gives them.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;

inline float clamp(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}
inline float clamp01(float v) {
    return clamp(v, 0.0f, 1.0f);
}

// Interpolation with the factor clamped to [0, 1], as the game's steering and shake expect.
inline float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}
inline Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * clamp01(t);
}

inline float length(const Vec3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
inline float distance(const Vec3& a, const Vec3& b) {
    return length(a - b);
}

// Rotation from angles in degrees: roll about z first, then pitch about x, then yaw about y.
Quat fromEulerDegrees(const Vec3& degrees);
// Angles in degrees (each in [0, 360)) of a rotation made by fromEulerDegrees.
Vec3 toEulerDegrees(const Quat& q);
// Rotation whose forward (+z) axis points along `forward`, keeping `up` as close to up as possible.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

inline Vec3 rotate(const Quat& q, const Vec3& v) {
    return q * v;
}

}  // namespace engine
