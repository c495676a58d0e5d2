#pragma once
// The game scene's interface manager: the best-score text, closing the menu when a run starts,
// and the in-run HUD.

#include "menu/Singleton.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ui.h"

namespace game {

class UIManager : public Singleton<UIManager> {
  public:
    engine::ObjectRef HUDPanel;
    engine::Ref<engine::Animator> menuAnim;
    engine::ObjectRef gameUI;
    engine::Ref<engine::Text> bestScoreText;

    // Play the menu's "Close" animation and show the run's interface.
    void CloseMenu();
    void ShowHUD(bool value);

    // Shows the stored "bestScore" each time.
    void onEnable() override;
};

}  // namespace game
