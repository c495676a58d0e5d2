#pragma once
// Curves the presentation behaviours share. Every animation here is a function of the time left
// in it, so the same frames give the same poses in the window and headless.

#include <cmath>

#include "platform/engine/Math.h"

namespace game {

namespace presentation {

// 0 at the start, 1 at the end, slowing into the end.
inline float easeOut(float t) {
    const float u = 1.0f - engine::clamp01(t);
    return 1.0f - u * u * u;
}

// 0 at the start, 1 at the end, gathering speed.
inline float easeIn(float t) {
    const float u = engine::clamp01(t);
    return u * u * u;
}

// 0 at both ends, 1 half way: a bump that goes out and comes back.
inline float bump(float t) {
    // Exactly 0 at the ends, where sin(pi) in floats is not.
    if (t <= 0.0f || t >= 1.0f) return 0.0f;
    return std::sin(engine::kPi * t);
}

// The fraction done of an animation of `duration` seconds that has `left` seconds to go.
inline float doneOf(float left, float duration) {
    return duration > 0.0f ? 1.0f - engine::clamp01(left / duration) : 1.0f;
}

// Counts a timer down by `dt`, never below zero.
inline void countDown(float& left, float dt) {
    left = left > dt ? left - dt : 0.0f;
}

inline engine::Vec4 mix(const engine::Vec4& a, const engine::Vec4& b, float t) {
    return a + (b - a) * engine::clamp01(t);
}

}  // namespace presentation

}  // namespace game
