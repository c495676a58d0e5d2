#pragma once
// One cell of the daily-reward panel: the day, the reward, and a background by state.

#include <cstdint>

#include "menu/DailyRewardState.h"
#include "menu/Reward.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ui.h"

namespace game {

class DailyRewardUI : public engine::Behaviour {
  public:
    bool showRewardName = false;
    engine::Ref<engine::Text> textDay;
    engine::Ref<engine::Text> textReward;
    engine::Ref<engine::Image> imageRewardBackground;
    engine::Ref<engine::Image> imageReward;
    Sprite claimSprite{1.0f, 1.0f, 1.0f, 1.0f};
    Sprite unclaimsprite{1.0f, 1.0f, 1.0f, 1.0f};
    std::int32_t day = 0;
    Reward reward;
    DailyRewardState state = DailyRewardState::UNCLAIMED_UNAVAILABLE;

    void Initialize();
    void Refresh();
};

}  // namespace game
