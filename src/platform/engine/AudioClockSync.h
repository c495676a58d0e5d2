#pragma once
// The song as the frame clock. While music plays through a device, the frame's delta follows
// the position the listener hears instead of the system clock, which runs at its own rate (a
// sound card's crystal, SDL's dummy driver sleeping in whole milliseconds). Small differences
// are pulled in by a few percent of the delta so motion stays smooth; one over about two frames
// snaps. Game time never runs backwards: a song heard behind the game holds the clock still.
// Headless nothing is followed: the mixer there renders exactly the frames of each delta.

#include <functional>

namespace engine {

// Where the listener is on the device's output timeline, in seconds: the frames the device has
// taken less its output latency. The front end provides it; the audio thread may move it.
class HeardPosition {
  public:
    virtual ~HeardPosition() = default;
    // False while the device plays nothing that could be heard (not opened, not started).
    virtual bool heardSeconds(double* seconds) const = 0;
    // `reported()` — a play position the mixer reported, seconds — as the song was heard at the
    // last position heardSeconds gave: the mixer reports where it has rendered to, which runs a
    // block or more ahead of what the listener hears. As it is, by default.
    virtual double asHeard(const std::function<double()>& reported) const { return reported(); }
};

class AudioClockSync {
  public:
    // Fraction of a frame's delta that a correction may add or take away.
    static constexpr double kMaxRateCorrection = 0.05;
    // Fraction of the difference pulled in each frame (within the bound above).
    static constexpr double kPullPerFrame = 0.25;
    // A difference over this many frames snaps.
    static constexpr double kSnapFrames = 2.0;
    // The snap never waits for less than this, so the device's own jitter does not snap at high
    // frame rates.
    static constexpr double kMinSnapSeconds = 0.004;

    // The unscaled delta for this frame, at most `maximumDelta`. `heard`: the listener's
    // position now; `following` false (no song plays, no device) gives `rawDelta` back and lets
    // go, so the next song starts the following afresh from where it is heard.
    float correct(float rawDelta, bool following, double heard, float maximumDelta);

    bool following() const { return following_; }
    // Heard position minus the time the clock stands for, after the last correct(); positive
    // when the game is behind the music.
    double lastDifference() const { return difference_; }
    int snaps() const { return snaps_; }

  private:
    bool following_ = false;
    double followed_ = 0.0;  // the heard position the clock stands for
    double difference_ = 0.0;
    int snaps_ = 0;
};

}  // namespace engine
