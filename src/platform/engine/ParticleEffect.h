#pragma once
// A particle effect: the game plays it and moves it; the window draws its particles from the
// play moment. Headless, only the play state is kept.

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class ParticleEffect : public Component {
  public:
    float duration = 1.0f;  // seconds of game time one play lasts
    Vec3 color{1, 1, 1};
    int particleCount = 24;

    void play();
    void stop() { playing_ = false; }
    bool isPlaying() const;
    void attached() override;
    void detached() override;
    std::uint32_t playCount() const { return playCount_; }
    double startedAt() const { return startedAt_; }

  private:
    bool playing_ = false;
    std::uint32_t playCount_ = 0;
    double startedAt_ = 0.0;
};

}  // namespace engine
