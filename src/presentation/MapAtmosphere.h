#pragma once
// The look of one map, put on when the map's objects show: the camera's clear colour and fog,
// the colours of the materials the track and the ground share, and the colours the beat flashes
// the spectrum bars with. The roadside dressing follows the map that shows (SceneryBelt).

#include <vector>

#include "audio/ChangeMaterialColor.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"
#include "platform/engine/Renderer.h"

namespace game {

class MapAtmosphere : public engine::Behaviour {
  public:
    struct Tint {
        engine::MaterialRef material;
        engine::Vec4 color;
    };

    int mapIndex = 0;
    engine::Vec4 clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    engine::Vec4 fogColor{0.0f, 0.0f, 0.0f, 1.0f};
    float fogDensity = 0.0f;
    std::vector<Tint> tints;
    engine::Ref<ChangeMaterialColor> beatColors;
    std::vector<engine::Vec4> beatPalette;

    // The map whose look is on in the running scene; -1 before any.
    static int shownMap() { return shown_; }
    // A fresh scene starts with no map's look.
    static void forget() { shown_ = -1; }

    void onEnable() override;

  private:
    static inline int shown_ = -1;
};

}  // namespace game
