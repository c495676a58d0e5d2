/*
 * Connects a row of bar objects to the scene's beat detector. onStart() finds the detector and
 * adds two listeners, whose ids are kept so that onDestroy() can remove exactly those; between the
 * two, the detector's events do all the work.
 */
#include "audio/BeatBars.h"

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"

namespace game {

void SpectrumEffects::onStart() {
    AudioProcessor* found = engine().findFirst<AudioProcessor>();
    if (!found) {
        engine().log().warning("[SpectrumEffects] \"" + gameObject().name() +
                               "\" found no beat detector in the scene: its bars stay still");
        return;
    }
    detector_ = found;
    // Both listeners capture `this`, so they must be gone before this object is.
    beatListener_ = found->onBeat.addListener([this] { onOnbeatDetected(); });
    spectrumListener_ =
        found->onSpectrum.addListener([this](std::span<float> bands) { onSpectrum(bands); });
}

void SpectrumEffects::onDestroy() {
    // The detector may outlive these bars: its events must not call a removed behaviour.
    if (AudioProcessor* d = detector_.get()) {
        d->onBeat.removeListener(beatListener_);
        d->onSpectrum.removeListener(spectrumListener_);
    }
    detector_ = nullptr;
}

void SpectrumEffects::onOnbeatDetected() {
    engine().log().info("Beat!!!");
}

void SpectrumEffects::onSpectrum(std::span<float> spectrum) {
    // The shorter of the two lists sets the loop: spare bars keep their scale, and spare bands are
    // warned of once.
    const std::size_t bars = spectrum.size() < cubeList.size() ? spectrum.size() : cubeList.size();
    if (bars < spectrum.size() && !fewBarsReported_) {
        fewBarsReported_ = true;
        engine().log().warning("[SpectrumEffects] \"" + gameObject().name() + "\" has " +
                               std::to_string(cubeList.size()) + " bars for " +
                               std::to_string(spectrum.size()) +
                               " bands: the bands without a bar are not shown");
    }
    for (std::size_t i = 0; i < bars; ++i) {
        engine::GameObject* bar = cubeList[i].get();
        if (!bar) {
            if (!missingBarReported_) {
                missingBarReported_ = true;
                engine().log().warning("[SpectrumEffects] bar " + std::to_string(i) + " of \"" +
                                       gameObject().name() +
                                       "\" is missing or removed: its band is not shown");
            }
            // Only this band is lost; the bars after it still move.
            continue;
        }
        engine::Transform& t = bar->transform();
        const float current = t.localScale().y;
        const float target = spectrum[i] * height;
        // The last scale is read back from the transform, so no other smoothing state exists. From
        // 1.0 towards a steady 2.0 it goes 1.2, 1.36, 1.488.
        const float next = current + 0.2f * (target - current);
        t.setLocalScale(engine::Vec3(width, next, width));
    }
}

}  // namespace game
