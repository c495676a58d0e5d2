#pragma once
// How a first-run hint shows: it fades in, stays for a while and fades out, then hides itself,
// so the hints that the first landings switch on never pile up on the screen. A hint with no
// time of its own stays until the run starts.

#include "platform/engine/Behaviour.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Ui.h"

namespace game {

class HintPresenter : public engine::Behaviour {
  public:
    engine::Ref<engine::Text> text;
    float showFor = 3.0f;  // seconds of interface time; 0 or less: until the run starts
    float fadeTime = 0.3f;

    void onCreate() override;
    void onEnable() override;
    void update() override;

  private:
    float shown_ = 0.0f;
    float alpha_ = 1.0f;
};

}  // namespace game
