#pragma once
// A panel shown while an ad gets ready; it hides itself 4.8 s after it starts.

#include "platform/engine/Behaviour.h"

namespace game {

class LoadingAd : public engine::Behaviour {
  public:
    void End();

    void onStart() override;
};

}  // namespace game
