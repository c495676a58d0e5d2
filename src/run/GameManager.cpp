#include "run/GameManager.h"

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "player/Player.h"

float GameManager::GameSpeed() const {
    return 1.0f + static_cast<float>(gameSpeed - 1) * 0.2f;
}

void GameManager::onCreate() {
    Singleton<GameManager>::onCreate();
    player = engine::Ref<Player>(engine().findFirst<Player>());
}

void GameManager::AddScore(bool perfect) {
    if (gameMode == 2) {
        score += perfect ? 10 : 5;
    } else if (gameMode == 0 || gameMode == 3) {
        distance += 1;
    } else if (perfect) {
        Timer += 1.0f;
    }
}

void GameManager::IncreaseGameSpeed() {
    if (gameSpeed < 5) ++gameSpeed;
}

void GameManager::StartJumping() {
    const int selected = engine().store().getInt("player", 0);
    if (selected < 0 || static_cast<std::size_t>(selected) >= PlayerMesh.size() ||
        !PlayerMesh[selected])
        return;
    if (auto* anim = PlayerMesh[selected]->getComponentInChildren<engine::Animator>(true))
        anim->setBool("start", true);
}

void GameManager::PlayerFailed() {
    gameState = GameState::Lost;
}
