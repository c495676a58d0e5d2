#pragma once
// Frame pacing: how long to sleep after a frame so that frames start a fixed period apart,
// without spinning. A frame that ran late is absorbed by the next ones' sleeps; after a hitch of
// more than a whole period the pace starts afresh instead of racing to catch up.

namespace desktop {

// The period in seconds for the game's target frame rate: a positive target is honoured; -1 (the
// default) leaves the pace to the display's vertical sync when there is one, else 60 per second.
double framePeriod(int targetFrameRate, bool vsync);

class FramePacer {
  public:
    // Seconds to sleep now, at `now` seconds, the end of a frame.
    double sleepAfterFrame(double now, double period);

  private:
    double next_ = -1.0;
};

}  // namespace desktop
