#include "menu/SavingHandler.h"

#include "menu/StoredProgress.h"
#include "platform/engine/Engine.h"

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
