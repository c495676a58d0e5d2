#pragma once
// The game's two scenes by build index: 0 the start scene, 1 the game scene (the menu and the
// runs). Every return to the menu and every restart loads scene 1 again.

namespace engine {
class Engine;
}

namespace scenes {

constexpr int kStartSceneIndex = 0;
constexpr int kGameSceneIndex = 1;

// What the front end chose for the scenes it boots, before the first one is built.
struct GameSceneSettings {
    // A test build: the game scene's GameManager gets isTestApp, which shows the menu's test
    // controls, starts a fresh install's first run with 5000 stars and is the calendar's debug
    // switch.
    bool testBuild = false;
};

void registerGameScenes(engine::Engine& engine, const GameSceneSettings& settings = {});

}  // namespace scenes
