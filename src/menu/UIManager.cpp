#include "menu/UIManager.h"

#include "menu/NumberText.h"
#include "menu/StoredProgress.h"
#include "platform/engine/Engine.h"

namespace game {

void UIManager::onEnable() {
    // Read afresh: a run may have raised the record since the last time.
    if (bestScoreText)
        bestScoreText->text =
            NumberText::integer(engine().store().getInt(StoredProgress::kBestScore, 0));
}

void UIManager::CloseMenu() {
    if (menuAnim) menuAnim->setTrigger("Close");
    if (gameUI) gameUI->setActive(true);
}

void UIManager::ShowHUD(bool value) {
    if (HUDPanel) HUDPanel->setActive(value);
}

}  // namespace game
