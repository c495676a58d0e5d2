#include "menu/DailyRewardUI.h"

#include "menu/NumberText.h"

namespace game {

void DailyRewardUI::Initialize() {
    textDay->text = "Day " + NumberText::integer(day);
    if (reward.reward < 1)
        textReward->text = reward.unit;
    else if (showRewardName)
        textReward->text = NumberText::integer(reward.reward) + " " + reward.unit;
    else
        textReward->text = NumberText::integer(reward.reward);
    imageReward->color = reward.sprite;
}

void DailyRewardUI::Refresh() {
    imageRewardBackground->color =
        state == DailyRewardState::UNCLAIMED_UNAVAILABLE ? unclaimsprite : claimSprite;
}

}  // namespace game
