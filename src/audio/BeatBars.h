#pragma once
// Drives a row of bars from the beat detector's twelve band levels and logs each beat. The bars
// move a fifth of the remaining way to their target on every analysed frame, which smooths them
// over a few frames; while the music does not play they keep their last scale.

#include <span>
#include <vector>

#include "audio/AudioProcessor.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

namespace game {

class SpectrumEffects : public engine::Behaviour {
  public:
    std::vector<engine::ObjectRef> cubeList;  // one bar per band, lowest band first
    float height = 1.0f;                      // a bar's vertical scale per unit of band level
    float width = 1.0f;                       // a bar's scale across and in depth

    // Listeners of the detector's onBeat and onSpectrum.
    void onOnbeatDetected();
    void onSpectrum(std::span<float> spectrum);

    void onStart() override;
    void onDestroy() override;

  private:
    engine::Ref<AudioProcessor> detector_;
    AudioProcessor::OnBeatEventHandler::ListenerId beatListener_ = 0;
    AudioProcessor::OnSpectrumEventHandler::ListenerId spectrumListener_ = 0;
    // Each scene fault is said once, not on every analysed frame.
    bool fewBarsReported_ = false;
    bool missingBarReported_ = false;
};

}  // namespace game
