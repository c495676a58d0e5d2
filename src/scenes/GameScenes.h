#pragma once
// The game's two scenes by build index: 0 the start scene, 1 the game scene (the menu and the
// runs). Every return to the menu and every restart loads scene 1 again.

namespace engine {
class Engine;
}

namespace scenes {

constexpr int kStartSceneIndex = 0;
constexpr int kGameSceneIndex = 1;

void registerGameScenes(engine::Engine& engine);

}  // namespace scenes
