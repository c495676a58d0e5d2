#pragma once
// The daily-reward panel: one cell per day, the claim and close buttons, the countdown to the
// next claim, the popup that shows what was claimed, and in test builds the controls that move
// the calendar's clock. It sits on the calendar's own object, so it survives scene loads with it.
// It opens by itself only when a day can be claimed, and from the menu's button at any time.

#include <string>
#include <vector>

#include "menu/DailyRewardUI.h"
#include "menu/DailyRewards.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Ui.h"

namespace game {

class DailyRewardsInterface : public engine::Behaviour {
  public:
    engine::ObjectRef canvas;
    engine::TemplateRef dailyRewardTemplate;  // a cell: its root holds a DailyRewardUI
    engine::Ref<engine::GridLayout> dailyRewardsGroup;
    engine::Ref<engine::ScrollBar> scrollRect;  // the vertical scroll bar of the cells' view
    engine::Ref<engine::Button> buttonClaim;
    engine::Ref<engine::Button> buttonClose;
    engine::Ref<engine::Button> buttonCloseWindow;
    engine::Ref<engine::Text> textTimeDue;
    engine::ObjectRef panelReward;
    engine::Ref<engine::Text> textReward;
    engine::Ref<engine::Image> imageReward;
    engine::Ref<engine::Button> buttonCloseReward;
    bool isDebug = false;
    // The test controls; each may be absent.
    engine::ObjectRef panelDebug;
    engine::Ref<engine::Button> buttonAdvanceDay;
    engine::Ref<engine::Button> buttonAdvanceHour;
    engine::Ref<engine::Button> buttonReset;
    engine::Ref<engine::Button> buttonReloadScene;
    bool readyToClaim = false;
    std::vector<engine::Ref<DailyRewardUI>> dailyRewardsUI;
    engine::Ref<DailyRewards> dailyRewards;

    void UpdateUI();
    void SnapToReward();
    void CheckTimeDifference();
    void OnClaimPrize(int day);
    void OnInitialize(bool error, std::string errorMessage);
    // The panel on demand (the menu's button), whether a day is due or not.
    void Open();
    // Open the one calendar's panel, if there is a calendar.
    static void OpenCalendar();

    void onCreate() override;
    void onEnable() override;
    void onStart() override;
    void update() override;
    void onDisable() override;

  private:
    engine::Event<int>::ListenerId claimListener_ = 0;
    engine::Event<bool, std::string>::ListenerId initializeListener_ = 0;
};

}  // namespace game
