/*
 * Fills the best score from the store at creation; after that it is copied either way only when a
 * method is called.
 */
#include "menu/SavingHandler.h"

#include "menu/StoredProgress.h"
#include "platform/engine/Engine.h"

namespace game {

void SavingHandler::onCreate() {
    Singleton<SavingHandler>::onCreate();
    LoadData();
}

void SavingHandler::LoadData() {
    bestScore = engine().store().getInt(StoredProgress::kBestScore, 0);
}

void SavingHandler::SaveData() {
    engine().store().setInt(StoredProgress::kBestScore, bestScore);
}

}  // namespace game
