/*
 * Works out which calendar day can be claimed and carries out the claim. `CheckRewards` compares
 * the saved time and day of the last claim with the shifted clock and sets `availableReward` and
 * `lastReward`. `ClaimPrize` acts on that result, saves the new claim and checks again. At the
 * start the order matters: the clock is set, the saved offset is loaded, and only then are the
 * rewards checked and the listeners told.
 */
#include "menu/DailyRewards.h"

#include <algorithm>
#include <limits>
#include <string>

#include "menu/NumberText.h"
#include "menu/RoundTripTime.h"
#include "menu/SongHolder.h"
#include "menu/StoredProgress.h"
#include "platform/engine/Store.h"

namespace game {

namespace {

// Ten thousand years: any larger saved offset would carry the clock off the calendar's range.
constexpr std::int64_t kLargestDebugHours = 87'660'000;

// Adds to a saved counter without wrapping round past the largest integer.
void addToCounter(engine::Store& store, std::string_view key, std::int32_t amount) {
    if (key == StoredProgress::kStars) {
        StoredProgress::addStars(store, amount);
        return;
    }
    // Added in 64 bits and clamped before narrowing: 2147483600 plus 100 is stored as 2147483647.
    const std::int64_t sum = std::int64_t{store.getInt(key, 0)} + amount;
    store.setInt(key, static_cast<std::int32_t>(
                          std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                   std::numeric_limits<std::int32_t>::max())));
}

}  // namespace

void DailyRewards::onStart() {
    DailyRewardsCore<DailyRewards>::onStart();
    LoadDebugTime();
    CheckRewards();
    onInitialize.invoke(false, std::string());
}

void DailyRewards::onPauseChanged(bool paused) {
    // On resuming, the device's clock is read afresh, since `now` otherwise moves only by frame
    // times.
    if (!paused) RefreshTime();
    CheckRewards();
}

void DailyRewards::LoadDebugTime() {
    const std::int64_t hours = engine().store().getInt(StoredProgress::kDebugTime, 0);
    // 10,000 years of 365.25 days of 24 hours make the limit of 87,660,000, and it holds for
    // negative offsets too.
    const std::int64_t kept = std::clamp(hours, -kLargestDebugHours, kLargestDebugHours);
    if (kept != hours)
        engine().log().warning("The saved daily-reward test offset of " + std::to_string(hours) +
                               " hours is beyond ten thousand years; " + std::to_string(kept) +
                               " hours are used.");
    debugTime = engine::TimeSpan::fromHours(kept);
}

void DailyRewards::CheckRewards() {
    engine::Store& store = engine().store();
    const std::string text = store.getString(StoredProgress::kLastRewardTime, "");
    lastReward = store.getInt(StoredProgress::kLastReward, 0);
    // No claim is saved, so day 1 is due without a look at the clock.
    if (text.empty()) {
        availableReward = 1;
        return;
    }
    const RoundTripTime::Parsed parsed = RoundTripTime::parse(text);
    if (!parsed.ok) {
        // Edited, cut short or written by another program: treat it as no claim yet. The text
        // stays in the store until the next claim replaces it, so nothing is lost by looking.
        engine().log().warning("The saved time of the last daily reward, \"" + text +
                               "\", cannot be read (" + parsed.error +
                               "); day 1 of the calendar is offered.");
        lastRewardTime = engine::DateTime::minValue();
        lastReward = 0;
        availableReward = 1;
        return;
    }
    // Brought back to local time so that it can be subtracted from `now`, which is local as well.
    lastRewardTime = engine().deviceClock().toLocal(parsed.value.utcTicks);
    const engine::TimeSpan d = effectiveTime() - lastRewardTime;
    engine().log().info(" Last claim was " + std::to_string(d.wholeHours()) + " hours ago.");
    // The sign is dropped, so a clock set back counts like one moved forward: 10 hours either way
    // gives n = 0, 30 hours gives 1 and 50 hours gives 2.
    const std::int64_t magnitude = d.ticks < 0 ? -d.ticks : d.ticks;
    const std::int64_t n = magnitude / engine::kTicksPerDay;
    const auto days = static_cast<std::int32_t>(rewards.size());
    if (n == 0) {
        availableReward = 0;
    } else if (n == 1) {
        if (lastReward < 0 || lastReward > days) {
            engine().log().warning("The saved last daily reward, day " +
                                   std::to_string(lastReward) + ", is not a day of the " +
                                   std::to_string(days) +
                                   "-day calendar; the calendar starts again at day 1.");
            availableReward = 1;
            lastReward = 0;
        } else if (lastReward == days) {
            // In a 7-day calendar a last reward of 7 leads back to day 1, while 3 leads to day 4.
            // Setting `lastReward` to 0 makes the panel show no day as claimed.
            availableReward = 1;
            lastReward = 0;
        } else {
            availableReward = lastReward + 1;
            engine().log().info(" Player can claim prize " + std::to_string(availableReward));
        }
    } else {
        // Only the fields are reset here; the saved day stays in the store until the next claim
        // overwrites it.
        availableReward = 1;
        lastReward = 0;
        engine().log().info(" Prize reset ");
    }
}

const Reward& DailyRewards::GetReward(int day) {
    // Static, so the returned reference stays valid after the call.
    static const Reward kNone{};
    if (day < 1 || day > static_cast<int>(rewards.size())) {
        engine().log().error("The daily-reward calendar has no day " + std::to_string(day) +
                             "; it has " + std::to_string(rewards.size()) + ".");
        return kNone;
    }
    return rewards[static_cast<std::size_t>(day - 1)];
}

void DailyRewards::ClaimPrize() {
    if (availableReward == 0) {
        engine().log().error("Error! The player is trying to claim the same reward twice.");
        CheckRewards();
        return;
    }
    // Catches an empty calendar too, for which `CheckRewards` can still offer day 1, before
    // listeners or the store are touched.
    if (availableReward < 1 || availableReward > static_cast<int>(rewards.size())) {
        GetReward(availableReward);  // logs the missing day; nothing is granted or written
        CheckRewards();
        return;
    }
    // Kept in a local, so the day granted and the day saved agree even if a listener changes
    // `availableReward`.
    const int day = availableReward;
    // Listeners run before the reward is added, so they still see the old balance.
    onClaimPrize.invoke(day);
    const Reward& r = GetReward(day);
    engine().log().info(" Reward [" + r.unit + "] Claimed!");
    engine::Store& store = engine().store();
    if (day < 7) {
        addToCounter(store, r.unit, r.reward);
        // The menu shows the new balance at once; there is no menu while a run plays.
        if (SongHolder* menu = SongHolder::Instance.get())
            if (engine::Text* t = menu->totalstarUIText.get())
                t->text = NumberText::integer(StoredProgress::stars(store));
    } else
        StoredProgress::setFlag(store, StoredProgress::unlockKey(3));
    store.setInt(StoredProgress::kLastReward, day);
    store.setString(
        StoredProgress::kLastRewardTime,
        RoundTripTime::format(engine().deviceClock().toLocal(effectiveTime().utcTicks)));
    // The claim time just saved includes `debugTime`, so the offset is saved with it. Otherwise,
    // soon after a restart, a claim made at an offset of 72 hours would lie about 72 hours ahead
    // of the clock, and the calendar would reset.
    store.setInt(StoredProgress::kDebugTime,
                 static_cast<std::int32_t>(
                     std::clamp(debugTime.wholeHours(), -kLargestDebugHours, kLargestDebugHours)));
    CheckRewards();
}

engine::TimeSpan DailyRewards::GetTimeDifference() const {
    // Five hours after a claim this gives 19 hours; once the claim is due it is zero or negative.
    return (lastRewardTime.plus(engine::TimeSpan::fromHours(24))) - effectiveTime();
}

void DailyRewards::Reset() {
    engine::Store& store = engine().store();
    store.deleteKey(StoredProgress::kLastReward);
    store.deleteKey(StoredProgress::kLastRewardTime);
    store.deleteKey(StoredProgress::kDebugTime);
    debugTime = engine::TimeSpan{};
    // The earliest time makes `GetTimeDifference` negative, so the panel's next countdown check
    // runs `CheckRewards`, which brings `availableReward` and `lastReward` up to date.
    lastRewardTime = engine::DateTime::minValue();
}

}  // namespace game
