#pragma once
// The HUD's touch surface: the first press on it, while the run waits in the menu state, clicks
// its button, which asks for the run's start (requestStart: GameManager::StartGame). The press
// must land on the surface itself (the touch router says which control took it), not on a control
// drawn over it. Later presses are the drag of the steering and do nothing here; after a fall the
// run resumes through the play button, not a stray touch.
//
// In the window the run's song may still be decoding on its worker when that touch comes: the
// start then waits for it, frames going on, and the run begins on the first frame the song is
// there (SoundManager::RunSongReady), so the music starts on its beat as it always does.

#include "platform/engine/Behaviour.h"

class StartTouchArea : public engine::Behaviour {
  public:
    void update() override;
    // Starts the run at once, or on the first frame its song is decoded.
    void requestStart();
    bool startWaiting() const { return startWaiting_; }

  private:
    bool startWaiting_ = false;
};
