#pragma once
// A glow on the beat: each beat the detector hears lights the given materials (the platforms),
// and the light dies away over `glowTime` seconds of game time. It sets only the materials'
// `glow`, which the window draws as a brighter, self-lit surface; their colours stay theirs, so
// a map's look and the glow never fight.

#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Renderer.h"

namespace game {

class BeatGlowPresenter : public engine::Behaviour {
  public:
    std::vector<engine::MaterialRef> materials;
    float glowTime = 0.3f;
    float strength = 0.55f;  // the glow just after a beat
    bool quiet = false;      // reduced motion: beats light nothing

    // The detector's beat.
    void Beat();
    float glow() const { return glow_; }

    void update() override;

  private:
    void write();

    float left_ = 0.0f;
    float glow_ = 0.0f;
};

}  // namespace game
