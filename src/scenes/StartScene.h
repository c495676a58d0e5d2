#pragma once
// Scene 0, the start scene: the splash, the loading screen that leads into the game scene, and
// the ads coordinator that stays for the rest of the app's life.

namespace engine {
class Engine;
}

namespace scenes {

void buildStartScene(engine::Engine& engine);

}  // namespace scenes
