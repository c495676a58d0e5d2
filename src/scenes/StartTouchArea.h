#pragma once
// The HUD's touch surface: the first press on it, while the run waits in the menu state, clicks
// its button (bound to GameManager::StartGame). The press must land on the surface itself (the
// touch router says which control took it), not on a control drawn over it. Later presses are the
// drag of the steering and do nothing here; after a fall the run resumes through the play button,
// not a stray touch.

#include "platform/engine/Behaviour.h"

class StartTouchArea : public engine::Behaviour {
  public:
    void update() override;
};
