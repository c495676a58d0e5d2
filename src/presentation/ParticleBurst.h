#pragma once
// Where each particle of a burst is and how it looks at an age: the same in the window (which
// draws each one as a soft round glow) and headless (where tests read it). A burst is a pure
// function of its particle index, its play number and its age, so every play of an effect is
// the same picture at the same moment.

#include <cstdint>

#include "platform/engine/Math.h"

namespace game {

namespace presentation {

struct BurstParticle {
    engine::Vec3 offset{0.0f, 0.0f, 0.0f};  // from the effect's origin, world units
    float size = 0.0f;                      // across, world units
    float alpha = 0.0f;                     // 0 invisible, 1 full
};

// How many of an effect's particles show: a gentle burst (reduced motion) shows half.
int burstCount(int particleCount, bool gentle);

// Particle `index` of play `play`, `age` seconds into a play of `duration` seconds. A gentle
// burst spreads less far, grows less and is fainter.
BurstParticle burstParticle(std::uint32_t index, std::uint32_t play, float age, float duration,
                            bool gentle);

}  // namespace presentation

}  // namespace game
