#pragma once
// The run rules' statics outlive scene loads, as they do in the game, so each test starts them
// afresh.

#include "run/GameManager.h"

inline void resetGameStatics() {
    GameManager::gameMode = 0;
    GameManager::failCount = 0;
    GameManager::watchVid = 0;
    GameManager::isRestart = false;
}
