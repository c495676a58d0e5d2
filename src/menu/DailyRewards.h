#pragma once
// The daily-reward calendar. A player who comes back 24 to under 48 hours after a claim can claim
// the next day; 48 hours or more away starts again at day 1, and so does the claim after the last
// day. Days below 7 add their amount under their unit; day 7 and later grant character 3. The
// state is rebuilt from the saved keys and the clock by every CheckRewards.

#include <cstdint>
#include <vector>

#include "menu/DailyRewardsCore.h"
#include "menu/Reward.h"
#include "platform/engine/DeviceClock.h"
#include "platform/engine/Event.h"

namespace game {

class DailyRewards : public DailyRewardsCore<DailyRewards> {
  public:
    std::vector<Reward> rewards;  // day d is element d - 1
    engine::DateTime lastRewardTime = engine::DateTime::minValue();
    std::int32_t availableReward = 0;  // 0: nothing to claim now
    std::int32_t lastReward = 0;       // 0: none claimed
    bool keepOpen = true;
    engine::Event<int> onClaimPrize;
    engine::TimeSpan debugTime{};  // added to the clock, to try the calendar out

    void CheckRewards();
    void ClaimPrize();
    // The reward of a day of the calendar; an empty one (logged) for a day it does not have.
    const Reward& GetReward(int day);
    // The span until the next claim is due.
    engine::TimeSpan GetTimeDifference() const;
    void LoadDebugTime();
    // Forget every claim and the test offset.
    void Reset();

    // `now` plus `debugTime`.
    engine::DateTime effectiveTime() const { return now.plus(debugTime); }

    void onStart() override;
    void onPauseChanged(bool paused) override;
};

}  // namespace game
