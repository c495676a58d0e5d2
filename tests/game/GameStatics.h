#pragma once
// The run rules' statics outlive scene loads, as they do in the game, so each test starts them
// afresh.

#include "run/GameManager.h"

inline void resetGameStatics() {
    game::GameManager::gameMode = 0;
    game::GameManager::failCount = 0;
    game::GameManager::watchVid = 0;
    game::GameManager::isRestart = false;
}
