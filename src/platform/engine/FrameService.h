#pragma once
// Something outside the scenes that moves on with real time, such as the simulated outside
// services: an ad that loads after a second or a full-screen ad that holds the app's focus while
// the game's clock stands still at time scale 0. The engine advances every registered service
// once a frame, right after its clock, with the frame's unscaled delta, so the window, the
// headless runner and tests drive them the same way.

namespace engine {

class Engine;

class FrameService {
  public:
    virtual ~FrameService() = default;
    virtual void advance(Engine& engine, float unscaledSeconds) = 0;
};

}  // namespace engine
