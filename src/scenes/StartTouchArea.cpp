#include "scenes/StartTouchArea.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"
#include "run/GameManager.h"

void StartTouchArea::update() {
    const engine::PointerInput& input = engine().input();
    if (!input.wentDown()) return;
    const GameManager* gm = GameManager::Instance();
    if (!gm || gm->gameState != GameState::Menu) return;
    const engine::UiRect* rect = gameObject().getComponent<engine::UiRect>();
    if (rect && !rect->screenRect().contains(input.position())) return;
    if (engine::Button* b = gameObject().getComponent<engine::Button>()) b->click();
}
