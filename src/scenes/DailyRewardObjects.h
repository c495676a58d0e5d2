#pragma once
// The daily-reward calendar: the calendar and its panel on one object, kept across scene loads
// for the rest of the app's life (built only while no calendar is registered), seven day cells
// made from a template, the claim popup and the test controls.

namespace engine {
class Engine;
}

namespace scenes {

void buildDailyRewardObjects(engine::Engine& engine);

}  // namespace scenes
