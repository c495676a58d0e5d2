#pragma once
// --autoplay in the window: the menu's play button is pressed after a moment, the first touch
// starts the run, and the bot steers every hop through the pointer, as a player would. Used by
// the smoke test and the frame-rate benchmark; a person can watch a whole pass of a song.

#include "platform/engine/GameObject.h"

class AutoplayBot;

namespace engine {
class Engine;
}

namespace desktop {

class Autopilot {
  public:
    // Before each frame.
    void beforeFrame(engine::Engine& engine);

  private:
    engine::Ref<AutoplayBot> bot_;
    double menuSince_ = -1.0;
    int sceneLoads_ = -1;
    bool played_ = false;
};

}  // namespace desktop
