#include "scenes/StartTouchArea.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"
#include "run/GameManager.h"

void StartTouchArea::update() {
    const engine::PointerInput& input = engine().input();
    // Only a press that landed on the surface itself: one on a card's button drawn over it, or
    // on anything else above it, belongs to that.
    if (!input.wentDown() || input.pressedControl() != gameObject().id()) return;
    const game::GameManager* gm = game::GameManager::Instance();
    if (!gm || gm->gameState != game::GameState::Menu) return;
    if (engine::Button* b = gameObject().getComponent<engine::Button>()) b->click();
}
