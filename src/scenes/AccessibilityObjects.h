#pragma once
// The accessibility settings' panel: three switches (colour-blind-safe palette, reduced motion,
// larger text) and its close, opened from the menu's `AccessibilityButton`.

#include "platform/engine/GameObject.h"

namespace engine {
class Engine;
}

namespace scenes {

// Builds the panel, hidden, under `menu`; returns it.
engine::GameObject& buildAccessibilityPanel(engine::Engine& e, engine::GameObject& menu);

}  // namespace scenes
