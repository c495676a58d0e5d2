#pragma once
// The frame clock. Game time advances by the scaled delta; unscaled time by the raw one.

#include <algorithm>
#include <cstdint>

namespace engine {

struct FrameClock {
    float deltaTime = 0.0f;          // scaled, capped
    float unscaledDeltaTime = 0.0f;  // capped, not scaled
    double gameTime = 0.0;           // sum of deltaTime
    double unscaledTime = 0.0;       // sum of unscaledDeltaTime
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;  // a hitch never counts as more than this
    int targetFrameRate = -1;              // -1: the front end's default pacing
    std::int64_t frameCount = 0;

    float time() const { return static_cast<float>(gameTime); }

    void advance(float rawDelta) {
        const float capped = std::clamp(rawDelta, 0.0f, maximumDeltaTime);
        unscaledDeltaTime = capped;
        deltaTime = capped * timeScale;
        gameTime += deltaTime;
        unscaledTime += capped;
        ++frameCount;
    }
};

}  // namespace engine
