#pragma once
// Plays an automation script against a running engine, one frame at a time, so that any front
// end can drive the same script: the headless loop steps a fixed delta, the window its measured
// one. The front end calls beforeFrame before each frame it steps; the runner carries out the
// script's commands until one needs frames to pass (an advance, a wait), and says whether the
// front end should step another frame.

#include <cstdint>
#include <functional>
#include <string>

#include "app/AutoplayBot.h"
#include "app/Script.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace engine {
class Engine;
}

namespace app {

class ScriptRunner {
  public:
    struct Options {
        // Frames a second: turns "advance S seconds" and wait timeouts into frames.
        int fps = 60;
        // The frames are uneven (the window, drawing as fast as it can): "advance S seconds" and
        // wait timeouts count the seconds the stepped frames stood for (the clock's unscaled
        // delta, which runs through slow motion and pauses), not frames at `fps`, so a script
        // means the same on a fast machine as on a slow one.
        bool realTime = false;
        // Where dump lines go (one line each, without the newline).
        std::function<void(const std::string&)> output;
    };

    ScriptRunner(Script script, Options options);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Runs the commands due before the next frame. True: step a frame and call again. False:
    // the script is over (ended, quit, or failed: see failed()).
    bool beforeFrame(engine::Engine& e);

    bool finished() const { return finished_; }
    bool failed() const { return !error_.empty(); }
    // "script line N: what went wrong"
    const std::string& error() const { return error_; }
    std::int64_t framesStepped() const { return frames_; }

  private:
    // Carries out one command; false when it failed (error_ says why).
    bool execute(engine::Engine& e, const Command& command);
    bool fail(const Command& command, std::string message);
    bool conditionHolds(engine::Engine& e, const Condition& c) const;
    void pointer(engine::Engine& e, const PointerCommand& p);
    // Taps the control at its centre, as a finger would; fails naming what covers it.
    bool click(engine::Engine& e, const Command& command, const std::string& name);
    bool failToFind(engine::Engine& e, const Command& command, const std::string& name);
    bool pickSong(engine::Engine& e, const Command& command, const std::string& name);
    bool services(const Command& command);
    void keepBot(engine::Engine& e);
    void dropBot(engine::Engine& e);
    std::int64_t framesFor(double seconds) const;
    // Whether a scripted tap is due this frame: 1 yes, 0 not yet, -1 failed (error_ says why).
    int tapDue(engine::Engine& e, const Command& command);

    Script script_;
    Options options_;
    std::size_t next_ = 0;
    bool started_ = false;
    bool finished_ = false;
    std::string error_;
    std::int64_t frames_ = 0;

    // Frames stepped since the last scene load: a scene counts as reached once its objects have
    // had their first frame (their start hooks set up what a script clicks).
    std::int64_t loadsSeen_ = -1;
    std::int64_t framesInScene_ = 0;

    std::int64_t pendingFrames_ = 0;
    double pendingSeconds_ = 0.0;  // real time: what is left of an "advance S seconds"
    const Command* waiting_ = nullptr;
    std::int64_t waitedFrames_ = 0;
    std::int64_t waitLimit_ = 0;
    double waitedSeconds_ = 0.0;  // real time: what a wait has stepped

    const Command* tapping_ = nullptr;
    std::int64_t tapWaited_ = 0;
    std::int64_t lastTapFrame_ = -1000000;

    bool botOn_ = false;
    float botError_ = 0.0f;
    engine::Ref<AutoplayBot> bot_;
    AutoplayBot::Tally tally_;
};

}  // namespace app
