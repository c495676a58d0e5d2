#pragma once
// The one seeded generator of a run (PCG32). The same seed gives the same draws on every build
// and platform, which is what makes headless runs repeatable.

#include <cstdint>

#include "platform/engine/Math.h"

namespace engine {

class Random {
  public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);

    std::uint32_t nextUInt();
    // Uniform in [0, 1], both ends included.
    float value();
    // Uniform in [min, max], both ends included.
    float range(float min, float max);
    // Uniform in [min, max): the upper end is excluded; max <= min gives min.
    int range(int min, int max);
    Vec3 insideUnitSphere();
    Vec2 insideUnitCircle();

  private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 0;
};

}  // namespace engine
