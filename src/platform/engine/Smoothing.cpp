#include "platform/engine/Smoothing.h"

#include <cmath>

namespace engine {

// The exact solution of the critically damped spring x'' + 2w x' + w^2 x = 0 (x measured from the
// goal) over one frame, with w = 2 / smoothTime:
//     x(t) = (x0 + (v0 + w x0) t) e^(-w t),   v(t) = (v0 - w (v0 + w x0) t) e^(-w t).
// Exact rather than the usual rational stand-in for e^(-w t): it costs one exp a frame, gives the
// same path at any frame rate (a hitch of a third of a second is just a longer step) and never
// overshoots where the spring itself would not, so no clamp against overshooting is needed.
// w = 2 / smoothTime makes the steady lag behind a goal moving at a constant speed exactly
// smoothTime seconds, which is how the editor value reads.

namespace {

template <class V>
V step(const V& current, const V& target, V& velocity, float smoothTime, float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;  // a paused frame: stay exactly put
    if (!(smoothTime > 0.0f)) {
        velocity = V(0.0f);
        return target;
    }
    const float omega = 2.0f / smoothTime;
    const float decay = std::exp(-omega * deltaTime);
    const V offset = current - target;
    const V drift = (velocity + omega * offset) * deltaTime;
    velocity = (velocity - omega * drift) * decay;
    return target + (offset + drift) * decay;
}

}  // namespace

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    return step(current, target, velocity, smoothTime, deltaTime);
}

Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float deltaTime) {
    return step(current, target, velocity, smoothTime, deltaTime);
}

}  // namespace engine
