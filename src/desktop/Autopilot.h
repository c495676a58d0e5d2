#pragma once
// --autoplay in the window: every control is tapped at its middle through the touch router, as a
// finger would (the calendar closed, play pressed after a moment, a first run's cards put away),
// the bot's first touch starts the run and it steers every hop through the pointer. Used by
// the smoke test and the frame-rate benchmark; a person can watch a whole pass of a song.

#include "platform/engine/GameObject.h"

namespace app {
class AutoplayBot;
}  // namespace app

namespace engine {
class Engine;
}

namespace desktop {

class Autopilot {
  public:
    // Before each frame.
    void beforeFrame(engine::Engine& engine);

  private:
    engine::Ref<app::AutoplayBot> bot_;
    double menuSince_ = -1.0;
    int sceneLoads_ = -1;
    bool played_ = false;
};

}  // namespace desktop
