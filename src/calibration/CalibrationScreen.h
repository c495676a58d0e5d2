#pragma once
// The calibration screen's controller: it plays the click track while the screen shows, takes
// each press on its tap pad (through the engine's touch router, like every press) as a tap at
// the click track's position as heard, shows each tap's offset, and at the end stores the
// median or says why it cannot. The nudge buttons move the stored offset by 5 ms.

#include <memory>

#include "calibration/Calibration.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Ui.h"

namespace game {

class CalibrationScreen : public engine::Behaviour {
  public:
    engine::Ref<engine::AudioSource> clicks;  // plays `clickClip`, looping
    engine::AudioClipRef clickClip;           // one click period
    engine::ObjectRef tapPad;                 // a press on it is a tap
    engine::Ref<engine::Text> tapText;        // the last tap's offset
    engine::Ref<engine::Text> statusText;     // what to do, or how it ended
    engine::Ref<engine::Text> offsetText;     // the stored offset

    void onEnable() override;
    void onDisable() override;
    void update() override;

    // A tap at `seconds` of the click track (first click at 0).
    void Tap(double seconds);
    // Starts a new calibration (the restart button, and opening the screen).
    void Restart();
    // Moves the stored offset by `steps` nudges of 5 ms.
    void Nudge(int steps);

    // The click track's time since its first click, as the player hears it: what a tap is
    // measured against.
    double clickSeconds() const;
    bool listening() const { return listening_; }
    const calibration::TapSession& session() const { return session_; }

  private:
    void finish();
    void showOffset();

    calibration::TapSession session_;
    bool listening_ = false;
    double loops_ = 0.0;  // whole click periods the looping clip has played
    double lastClipTime_ = 0.0;
    double lastTapSeconds_ = 0.0;
    bool menuMusicPaused_ = false;
};

// A click track clip made in memory: one period of `period` seconds at 44.1 kHz, a short tick
// at its start, to loop.
engine::AudioClipRef makeClickClip(double period);

}  // namespace game
