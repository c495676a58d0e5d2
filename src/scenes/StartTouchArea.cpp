#include "scenes/StartTouchArea.h"

#include "audio/SoundManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"
#include "run/GameManager.h"

namespace {

bool runSongReady() {
    const game::SoundManager* sound = game::SoundManager::Instance();
    return !sound || sound->RunSongReady();
}

void startFromTheMenu() {
    if (game::GameManager* gm = game::GameManager::Instance();
        gm && gm->gameState == game::GameState::Menu)
        gm->StartGame();
}

}  // namespace

void StartTouchArea::update() {
    if (startWaiting_) {
        if (!runSongReady()) return;
        startWaiting_ = false;
        startFromTheMenu();
        return;
    }
    const engine::PointerInput& input = engine().input();
    // Only a press that landed on the surface itself: one on a card's button drawn over it, or
    // on anything else above it, belongs to that.
    if (!input.wentDown() || input.pressedControl() != gameObject().id()) return;
    const game::GameManager* gm = game::GameManager::Instance();
    if (!gm || gm->gameState != game::GameState::Menu) return;
    if (engine::Button* b = gameObject().getComponent<engine::Button>()) b->click();
}

void StartTouchArea::requestStart() {
    if (!runSongReady()) {
        startWaiting_ = true;
        return;
    }
    startFromTheMenu();
}
