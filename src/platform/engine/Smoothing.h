#pragma once
// Critically damped smoothing: a value chases a goal like a spring that just fails to overshoot,
// carrying its velocity from one frame to the next. The camera follow uses it.

#include "platform/engine/Math.h"

namespace engine {

// Moves `current` towards `target` over `deltaTime` seconds and updates `velocity`. A value
// chasing a goal that moves at a steady speed settles `smoothTime` seconds behind it. A zero or
// negative delta changes nothing; a zero or negative smoothing time arrives at once, at rest.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float deltaTime);

}  // namespace engine
