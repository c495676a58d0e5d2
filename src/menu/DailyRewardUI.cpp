/*
 * Fills one calendar cell: `Initialize` writes the texts and picture from fields that must be set
 * beforehand, and `Refresh` picks the background from `state`, so it has to be called after each
 * change of state.
 */
#include "menu/DailyRewardUI.h"

#include "menu/NumberText.h"
#include "menu/StoredProgress.h"

namespace game {

engine::ImageShape pictureShape(const Reward& reward) {
    return reward.unit == StoredProgress::kStars ? engine::ImageShape::Star
                                                 : engine::ImageShape::Circle;
}

void DailyRewardUI::Initialize() {
    textDay->text = "Day " + NumberText::integer(day);
    // An amount below 1 means a reward without a count, so the unit stands alone.
    if (reward.reward < 1)
        textReward->text = reward.unit;
    else if (showRewardName)
        textReward->text = NumberText::integer(reward.reward) + " " + reward.unit;
    else
        textReward->text = NumberText::integer(reward.reward);
    imageReward->color = reward.sprite;
    imageReward->shape = pictureShape(reward);
}

void DailyRewardUI::Refresh() {
    // Claimed and claimable days share one background.
    imageRewardBackground->color =
        state == DailyRewardState::UNCLAIMED_UNAVAILABLE ? unclaimsprite : claimSprite;
}

}  // namespace game
