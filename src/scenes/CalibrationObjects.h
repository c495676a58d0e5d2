#pragma once
// The calibration screen, opened from the menu's "Calibrate" control: the tap pad, each tap's
// offset, the result, the stored offset with its ±5 ms nudges, restart and back.

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace scenes {

// Builds the screen under `parent`, hidden; returns its panel (shown to open it).
engine::GameObject& buildCalibrationScreen(engine::Engine& e, engine::GameObject& parent);

}  // namespace scenes
