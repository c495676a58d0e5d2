#pragma once
// The accessibility settings as the game draws them, one per scene, read from the store when the
// scene starts and whenever a settings switch flips one:
// - "colorBlindSafe": platforms, pickups and hazards take a palette told apart by people who
//   confuse red and green (blue still platforms, orange moving ones with their arrows, yellow
//   star gems, and black hurdles with white stripes: light against dark, not hue against hue);
// - "reducedMotion": no camera shake, no beat flashes of the scene's colours or glows, and
//   gentler particle bursts;
// - "largeText": every text drawn a quarter larger, as far as its rectangle has room.
// Off when absent (the keys are in menu/StoredProgress.h). Only the look: the rules never read
// them.

#include <string>
#include <vector>

#include "menu/Singleton.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Renderer.h"

namespace game {

class AccessibilityLook : public Singleton<AccessibilityLook> {
  public:
    struct Recolour {
        engine::MaterialRef material;
        engine::Vec4 usual;
        engine::Vec4 safe;
    };
    std::vector<Recolour> palette;  // what the colour-blind-safe setting recolours
    float largeTextScale = 1.25f;

    bool colorBlindSafe = false;
    bool reducedMotion = false;
    bool largeText = false;

    void onCreate() override;
    // Reads the three settings from the store and puts them on.
    void Apply();

    float textScale() const { return largeText ? largeTextScale : 1.0f; }

    // The settings of the running scene, or all off without one.
    static bool reducedMotionNow() {
        const AccessibilityLook* a = Instance();
        return a && a->reducedMotion;
    }
    static float textScaleNow() {
        const AccessibilityLook* a = Instance();
        return a ? a->textScale() : 1.0f;
    }
};

// One setting's switch in the accessibility panel: shows the stored state each time it shows
// (its on or its off picture), and a click flips the stored flag and puts it on at once.
class AccessibilitySwitch : public engine::Behaviour {
  public:
    std::string settingName;
    engine::ObjectRef on;
    engine::ObjectRef off;

    void onEnable() override;
    void Flip();

  private:
    void show(bool isOn);
};

namespace presentation {
// The size a text of `fontSize` is drawn at in a rectangle `rectHeight` high: larger by
// `textScale`, but never beyond what one line of it leaves room for (and never smaller).
int drawnFontSize(int fontSize, float textScale, float rectHeight);
}  // namespace presentation

}  // namespace game
