/*
 * Steps one 64-bit state per draw and scrambles the old value into 32 bits, which the other
 * methods shape. The unit sphere and circle redraw until a point fits, so they use a varying
 * number of draws.
 */
#include "platform/engine/Random.h"

namespace engine {

void Random::reseed(std::uint64_t seed) {
    state_ = 0;
    // The increment must be odd for the state to run through its full period.
    inc_ = (seed << 1u) | 1u;
    nextUInt();
    state_ += seed ^ 0x853c49e6748fea9bULL;
    nextUInt();
}

std::uint32_t Random::nextUInt() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // Without the mask, rot 0 would shift by 32, which is undefined.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::value() {
    // 24 random bits over 2^24 - 1 steps reach both 0 and 1 exactly.
    return static_cast<float>(nextUInt() >> 8) * (1.0f / 16777215.0f);
}

float Random::range(float min, float max) {
    const float v = min + (max - min) * value();
    return v > max && max >= min ? max : v;
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Scales without a modulo: a draw of 2^31 with span 10 picks 5.
    const std::uint64_t pick = (static_cast<std::uint64_t>(nextUInt()) * span) >> 32u;
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(pick));
}

Vec3 Random::insideUnitSphere() {
    for (;;) {
        const Vec3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

Vec2 Random::insideUnitCircle() {
    for (;;) {
        const Vec2 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
}

}  // namespace engine
