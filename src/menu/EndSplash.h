#pragma once
// A splash that moves on to the game scene 9 s after its scene starts.

#include "platform/engine/Behaviour.h"

namespace game {

class EndSplash : public engine::Behaviour {
  public:
    // Load the game scene in place of this one (at the end of the frame, as every load is).
    void ChangeScene();

    void onStart() override;
};

}  // namespace game
