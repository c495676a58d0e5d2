#pragma once
// What the run rules show and switch in the game scene: the HUD counters and icons, the power-up
// bar, the touch that starts a run, the revive and game-over panel, the rate-us panel, the
// first-run tutorial with its hints, the mode cards, the start gate, the menu's character camera,
// the power-up gear, and the ground that ends a run. Wires them into the scene's GameManager.

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace game {
class GameManager;
}  // namespace game

namespace scenes {

// `jumping` is the player's jumping part (it carries the characters and the body); `ground` is
// the plane under the track that the steering ray hits and a fall lands on.
void buildRunObjects(engine::Engine& e, game::GameManager& gm, engine::GameObject& jumping,
                     engine::GameObject& ground);

}  // namespace scenes
