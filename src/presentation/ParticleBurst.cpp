#include "presentation/ParticleBurst.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace presentation {

using engine::Vec3;

namespace {

// A repeatable direction for particle `i` of play `play`, mostly upwards.
Vec3 burstDirection(std::uint32_t i, std::uint32_t play) {
    std::uint32_t h = i * 0x9E3779B1u ^ (play + 1u) * 0x85EBCA77u;
    auto next = [&h] {
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 12;
        h *= 0x297A2D39u;
        h ^= h >> 15;
        return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFFu);
    };
    const float z = next() * 2.0f - 1.0f;
    const float a = next() * 2.0f * engine::kPi;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vec3(r * std::cos(a), std::fabs(z) * 0.8f + 0.2f, r * std::sin(a)) *
           (0.6f + next() * 0.8f);
}

}  // namespace

int burstCount(int particleCount, bool gentle) {
    const int n = std::max(0, particleCount);
    return gentle ? (n + 1) / 2 : n;
}

BurstParticle burstParticle(std::uint32_t index, std::uint32_t play, float age, float duration,
                            bool gentle) {
    BurstParticle p;
    if (duration <= 0.0f || age < 0.0f || age >= duration) return p;
    const float life = engine::clamp01(age / duration);
    const float reach = gentle ? 1.5f : 3.0f;
    // Out fast, then slowing and falling a little.
    p.offset = burstDirection(index, play) * (reach * age / (1.0f + 2.0f * age)) -
               Vec3(0.0f, (gentle ? 0.8f : 1.5f) * age * age, 0.0f);
    // A glow swells quickly, then shrinks and fades as it goes.
    const float grow = engine::clamp01(life * 6.0f);
    p.size = (gentle ? 0.35f : 0.55f) * grow * (1.0f - 0.6f * life) + 0.05f;
    p.alpha = (gentle ? 0.45f : 0.8f) * (1.0f - life * life);
    return p;
}

}  // namespace presentation

}  // namespace game
