// The daily-reward calendar in the scene content's own form (seven days, day 7 grants character
// 3), on a simulated device clock: whole sequences of claims and comebacks, the countdown, the
// saved keys, a saved time that cannot be read, scene loads and the test controls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameStatics.h"
#include "helpers/QuietEngine.h"
#include "menu/DailyRewardUI.h"
#include "menu/DailyRewards.h"
#include "menu/DailyRewardsInterface.h"
#include "menu/RoundTripTime.h"
#include "menu/SongHolder.h"
#include "menu/StoredProgress.h"
#include "platform/engine/DeviceClock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"
#include "run/GameManager.h"
#include "scenes/DailyRewardObjects.h"
#include "scenes/GameScenes.h"

namespace {

using engine::TimeSpan;
using State = game::DailyRewardState;

constexpr const char* kStartText = "2026-03-01T09:00:00.0000000+01:00";

TimeSpan hm(int hours, int minutes = 0) {
    return TimeSpan::fromHours(hours) + TimeSpan::fromMinutes(minutes);
}

class Calendar : public ::testing::Test {
  protected:
    engine::SimulatedDeviceClock device{{2026, 3, 1, 9}, engine::TimeZone::centralEuropean()};
    engine::Engine e{testhelp::quietOptions()};

    void SetUp() override {
        e.setDeviceClock(&device);
        // A second scene to load, so the calendar's survival can be seen.
        e.scenes().registerScene(0, "Start",
                                 [](engine::Engine& en) { scenes::buildDailyRewardObjects(en); });
        e.scenes().registerScene(1, "Other", [](engine::Engine& en) { en.createObject("Other"); });
    }

    // The scene with the calendar, started; frames of zero length keep the clock exact.
    void open() {
        e.scenes().loadNow(0);
        e.step(0.0f);
    }
    game::DailyRewards& calendar() { return *game::DailyRewards::_instance; }
    game::DailyRewardsInterface& panel() {
        return *calendar().gameObject().getComponent<game::DailyRewardsInterface>();
    }
    engine::Store& store() { return e.store(); }

    // A claim of `day` made `ago` before the device's present moment.
    void claimedBefore(int day, TimeSpan ago) {
        store().setInt(game::StoredProgress::kLastReward, day);
        store().setString(
            game::StoredProgress::kLastRewardTime,
            game::RoundTripTime::format(device.toLocal(device.now().utcTicks - ago.ticks)));
    }
    // The app goes to the background while time passes.
    void away(TimeSpan span) {
        e.setPaused(true);
        device.moveBy(span);
        e.setPaused(false);
        e.step(0.0f);
    }
    void click(const char* button) {
        ASSERT_EQ(engine::clickButton(e, button), engine::ClickResult::Clicked) << button;
        e.step(0.0f);
    }
    std::vector<State> states() {
        std::vector<State> out;
        for (auto& c : panel().dailyRewardsUI)
            out.push_back(c->state);
        return out;
    }
    bool shown(const engine::ObjectRef& o) { return o->activeInHierarchy(); }
    template <class C>
    bool shown(const engine::Ref<C>& c) {
        return c->gameObject().activeInHierarchy();
    }
    const std::string& timeDue() { return panel().textTimeDue->text; }
};

std::vector<State> availableOnly(int day) {
    std::vector<State> s(7, State::UNCLAIMED_UNAVAILABLE);
    s[static_cast<std::size_t>(day - 1)] = State::UNCLAIMED_AVAILABLE;
    return s;
}

TEST_F(Calendar, FirstLaunchOffersDayOneInAnOpenPanel) {
    open();
    EXPECT_EQ(calendar().availableReward, 1);
    EXPECT_EQ(calendar().lastReward, 0);
    EXPECT_TRUE(calendar().isInitialized);
    EXPECT_EQ(game::RoundTripTime::format(calendar().now), kStartText);
    EXPECT_EQ(states(), availableOnly(1));
    EXPECT_TRUE(shown(panel().canvas));
    EXPECT_TRUE(shown(panel().buttonClaim));
    EXPECT_FALSE(shown(panel().buttonClose));
    EXPECT_FALSE(shown(panel().panelReward));
    EXPECT_FALSE(shown(panel().panelDebug)) << "no test build without a test GameManager";
    EXPECT_EQ(timeDue(), "You can claim your reward!");
    EXPECT_TRUE(panel().readyToClaim);
    // The cells as the scene gives them.
    game::DailyRewardUI& one = *panel().dailyRewardsUI[0];
    EXPECT_EQ(one.textDay->text, "Day 1");
    EXPECT_EQ(one.textReward->text, "10");
    EXPECT_EQ(one.imageRewardBackground->color, one.claimSprite);
    EXPECT_EQ(panel().dailyRewardsUI[1]->imageRewardBackground->color, one.unclaimsprite);
    EXPECT_EQ(panel().dailyRewardsUI[6]->textReward->text, "New character");
    EXPECT_EQ(panel().scrollRect->value(), 1.0f);
    EXPECT_FALSE(store().hasKey(game::StoredProgress::kLastRewardTime)) << "looking writes nothing";
}

TEST_F(Calendar, AClaimPaysItsStarsWritesTheKeysAndCountsDown) {
    store().setInt(game::StoredProgress::kStars, 5);
    engine::GameObject& menu = e.createObject("Menu");
    auto& balance = menu.addComponent<engine::Text>();
    menu.addComponent<game::SongHolder>().totalstarUIText = engine::Ref<engine::Text>(balance);
    e.keepAcrossLoads(menu);
    open();
    ASSERT_EQ(game::SongHolder::Instance.get(), menu.getComponent<game::SongHolder>());
    click("ButtonClaim");
    EXPECT_EQ(game::StoredProgress::stars(store()), 15);
    EXPECT_EQ(balance.text, "15") << "the menu shows the new balance";
    EXPECT_EQ(store().getInt(game::StoredProgress::kLastReward), 1);
    EXPECT_EQ(store().getString(game::StoredProgress::kLastRewardTime), kStartText);
    EXPECT_EQ(store().getInt(game::StoredProgress::kDebugTime, -1), 0);
    EXPECT_TRUE(e.log().contains(" Reward [Stars] Claimed!"));
    EXPECT_TRUE(shown(panel().panelReward));
    EXPECT_EQ(panel().textReward->text, "You got 10 Stars!");
    EXPECT_EQ(panel().imageReward->color, calendar().GetReward(1).sprite);

    // Nothing more today: day 1 claimed, the rest waiting, and the wait on show.
    EXPECT_EQ(calendar().availableReward, 0);
    std::vector<State> s(7, State::UNCLAIMED_UNAVAILABLE);
    s[0] = State::CLAIMED;
    EXPECT_EQ(states(), s);
    EXPECT_FALSE(shown(panel().buttonClaim));
    EXPECT_TRUE(shown(panel().buttonClose));
    EXPECT_EQ(timeDue(), "Come back in 24:00:00 for your next reward");
    for (int i = 0; i < 4; ++i)
        e.step(0.25f);
    EXPECT_EQ(timeDue(), "Come back in 23:59:59 for your next reward");
    away(hm(1, 2) + TimeSpan::fromSeconds(3.0));
    EXPECT_EQ(timeDue(), "Come back in 22:57:56 for your next reward");

    // A second claim on the same day is refused and changes nothing.
    calendar().ClaimPrize();
    EXPECT_TRUE(e.log().contains(engine::LogLevel::Error,
                                 "Error! The player is trying to claim the same reward twice."));
    EXPECT_EQ(game::StoredProgress::stars(store()), 15);

    // The popup closes back onto the panel, which stays open (keepOpen).
    click("ButtonCloseReward");
    EXPECT_FALSE(shown(panel().panelReward));
    EXPECT_TRUE(shown(panel().canvas));
    click("ButtonClose");
    EXPECT_FALSE(shown(panel().canvas));
}

// A launch in each state the calendar can be in: the panel opens by itself exactly when a day is
// due, and whether it opened by itself or from the menu's button, its seven cells lie each in its
// own place of the three-column grid (a launch with nothing due once stacked them all on the
// grid's centre, with day 7 on top).
struct Launch {
    const char* what;
    int lastDay;  // 0: no claim saved
    TimeSpan ago;
    int due;  // the day offered, 0 for none
};

class Launches : public Calendar, public ::testing::WithParamInterface<Launch> {};

TEST_P(Launches, OpenByThemselvesOnlyWhenADayIsDueWithTheWeekLaidOutInItsGrid) {
    const Launch& l = GetParam();
    if (l.lastDay > 0) claimedBefore(l.lastDay, l.ago);
    open();
    EXPECT_EQ(calendar().availableReward, l.due);
    EXPECT_EQ(shown(panel().canvas), l.due > 0) << "opened by itself";
    if (l.due == 0) {
        game::DailyRewardsInterface::OpenCalendar();
        e.step(0.0f);
        ASSERT_TRUE(shown(panel().canvas)) << "the menu's button opens it";
        EXPECT_TRUE(shown(panel().buttonClose));
    }
    const engine::GridLayout& grid = *panel().dailyRewardsGroup;
    const engine::Rect area = grid.gameObject().getComponent<engine::UiRect>()->screenRect();
    ASSERT_EQ(panel().dailyRewardsUI.size(), 7u);
    std::vector<engine::Rect> cells;
    for (auto& c : panel().dailyRewardsUI)
        cells.push_back(c->gameObject().getComponent<engine::UiRect>()->screenRect());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const engine::Rect& r = cells[i];
        // Row by row from the top-left, three to a row.
        const engine::Vec2 offset = grid.cellOffset(static_cast<int>(i));
        EXPECT_NEAR(r.min.x, area.min.x + offset.x, 0.5f) << "day " << i + 1;
        EXPECT_NEAR(r.max().y, area.max().y + offset.y, 0.5f) << "day " << i + 1;
        for (std::size_t j = 0; j < i; ++j) {
            const bool apart = r.min.x >= cells[j].max().x || cells[j].min.x >= r.max().x ||
                               r.min.y >= cells[j].max().y || cells[j].min.y >= r.max().y;
            EXPECT_TRUE(apart) << "day " << i + 1 << " lies on day " << j + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, Launches,
    ::testing::Values(Launch{"FirstStart", 0, {}, 1}, Launch{"LaterOnTheDayOfAClaim", 1, hm(3), 0},
                      Launch{"DaySevenDue", 6, hm(25), 7},
                      Launch{"TheDayOfTheLastClaimOfTheWeek", 7, hm(2), 0},
                      Launch{"AMissedStreak", 3, hm(50), 1}, Launch{"TheNextDay", 3, hm(30), 4}),
    [](const ::testing::TestParamInfo<Launch>& p) { return std::string(p.param.what); });

// After a claim of day 3, by how long the player stays away.
struct Comeback {
    const char* name;
    TimeSpan away;
    int available;
    int lastReward;
};

class AfterDayThree : public Calendar, public ::testing::WithParamInterface<Comeback> {};

TEST_P(AfterDayThree, TheNextDayComesAtTwentyFourHoursAndResetsAtFortyEight) {
    const Comeback& c = GetParam();
    store().setInt(game::StoredProgress::kStars, 0);
    claimedBefore(2, hm(24));
    open();
    ASSERT_EQ(calendar().availableReward, 3);
    click("ButtonClaim");
    ASSERT_EQ(game::StoredProgress::stars(store()), 20);
    ASSERT_EQ(calendar().availableReward, 0);

    away(c.away);
    EXPECT_EQ(calendar().availableReward, c.available);
    EXPECT_EQ(calendar().lastReward, c.lastReward);
    if (c.available == 0) {
        EXPECT_FALSE(panel().readyToClaim);
        return;
    }
    EXPECT_TRUE(panel().readyToClaim);
    EXPECT_EQ(timeDue(), "You can claim your reward!");
    if (c.available == 1) {
        EXPECT_EQ(states(), availableOnly(1));
        EXPECT_TRUE(e.log().contains(" Prize reset "));
    } else {
        EXPECT_EQ(states(),
                  (std::vector<State>{State::CLAIMED, State::CLAIMED, State::CLAIMED,
                                      State::UNCLAIMED_AVAILABLE, State::UNCLAIMED_UNAVAILABLE,
                                      State::UNCLAIMED_UNAVAILABLE, State::UNCLAIMED_UNAVAILABLE}));
        EXPECT_TRUE(e.log().contains(" Player can claim prize 4"));
    }
}

INSTANTIATE_TEST_SUITE_P(Calendar, AfterDayThree,
                         ::testing::Values(Comeback{"TwentyThreeHours59", hm(23, 59), 0, 3},
                                           Comeback{"TwentyFourHours", hm(24), 4, 3},
                                           Comeback{"FortySevenHours59", hm(47, 59), 4, 3},
                                           Comeback{"FortyEightHours", hm(48), 1, 0},
                                           Comeback{"AWeek", hm(7 * 24), 1, 0},
                                           Comeback{"ClockSetBackFiveHours", hm(-5), 0, 3},
                                           Comeback{"ClockSetBackADay", hm(-24), 4, 3},
                                           Comeback{"ClockSetBackTwoDays", hm(-48), 1, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

// A clock set back shows the whole wait: 24 hours plus the time it went back.
TEST_F(Calendar, TheCountdownAfterTheClockWentBackShowsTheWholeWait) {
    open();
    click("ButtonClaim");
    away(hm(-5));
    EXPECT_EQ(timeDue(), "Come back in 29:00:00 for your next reward");
    EXPECT_EQ(game::DailyRewards::GetFormattedTime(hm(0, 5) + TimeSpan::fromSeconds(7.0)),
              "00:05:07");
    EXPECT_EQ(game::DailyRewards::GetFormattedTime(TimeSpan{}), "00:00:00");
    EXPECT_EQ(game::DailyRewards::GetFormattedTime(hm(-1, -30)), "-01:30:00");
}

// The wait runs out while the panel is open: the claim is offered without any other event.
TEST_F(Calendar, TheCountdownRunningOutOffersTheNextDay) {
    open();
    click("ButtonClaim");
    away(hm(23, 59) + TimeSpan::fromSeconds(59.0));
    EXPECT_EQ(timeDue(), "Come back in 00:00:01 for your next reward");
    for (int i = 0; i < 4; ++i)
        e.step(0.25f);
    EXPECT_TRUE(panel().readyToClaim);
    EXPECT_EQ(calendar().availableReward, 2);
    EXPECT_EQ(timeDue(), "You can claim your reward!");
}

TEST_F(Calendar, AWholeWeekGrantsCharacterThreeOnDaySevenThenStartsAgain) {
    store().setInt(game::StoredProgress::kStars, 0);
    open();
    const int paid[] = {10, 25, 45, 70, 100, 140};
    for (int day = 1; day <= 7; ++day) {
        ASSERT_EQ(calendar().availableReward, day);
        click("ButtonClaim");
        if (day < 7) {
            EXPECT_EQ(game::StoredProgress::stars(store()), paid[day - 1]) << day;
        }
        EXPECT_EQ(store().getInt(game::StoredProgress::kLastReward), day);
        away(hm(24, 30));
    }
    EXPECT_TRUE(game::StoredProgress::isFlagSet(store(), game::StoredProgress::unlockKey(3)));
    EXPECT_EQ(game::StoredProgress::stars(store()), 140) << "day 7 adds no stars";
    EXPECT_EQ(panel().textReward->text, "You got New character!");
    // The day after day 7: day 1 again, a fresh week in the cells.
    EXPECT_EQ(calendar().availableReward, 1);
    EXPECT_EQ(calendar().lastReward, 0);
    EXPECT_EQ(states(), availableOnly(1));
    click("ButtonClaim");
    EXPECT_EQ(game::StoredProgress::stars(store()), 150);
}

TEST_F(Calendar, TheTestOffsetCountsAndIsSavedInWholeHours) {
    open();
    calendar().debugTime = hm(1, 30);
    click("ButtonClaim");
    EXPECT_EQ(store().getInt(game::StoredProgress::kDebugTime), 1);
    EXPECT_EQ(store().getString(game::StoredProgress::kLastRewardTime),
              "2026-03-01T10:30:00.0000000+01:00");
    // A later start reads back the whole hours only.
    calendar().LoadDebugTime();
    EXPECT_EQ(calendar().debugTime, hm(1));
    // An edited offset far beyond the calendar's range is held to ten thousand years.
    store().setInt(game::StoredProgress::kDebugTime, 2'000'000'000);
    calendar().LoadDebugTime();
    EXPECT_EQ(calendar().debugTime, hm(87'660'000));
    EXPECT_TRUE(e.log().contains(engine::LogLevel::Warning, "2000000000 hours"));
}

// An edited, cut-short or foreign "LastRewardTime" must not stop the calendar: day 1 is offered,
// the reason is logged with the text, and the text stays until the next claim replaces it.
TEST_F(Calendar, ASavedTimeThatCannotBeReadOffersDayOneAndIsKeptUntilTheNextClaim) {
    const char* bad[] = {"2026-03-01T09:00:00.00", "yesterday", "2026-02-30T09:00:00.0000000+01:00",
                         "3/1/2026 9:00:00 AM"};
    for (const char* text : bad) {
        engine::Engine fresh(testhelp::quietOptions());
        engine::SimulatedDeviceClock clock{{2026, 3, 1, 9}, engine::TimeZone::centralEuropean()};
        fresh.setDeviceClock(&clock);
        fresh.store().setInt(game::StoredProgress::kLastReward, 4);
        fresh.store().setString(game::StoredProgress::kLastRewardTime, text);
        fresh.store().setInt(game::StoredProgress::kStars, 0);
        scenes::buildDailyRewardObjects(fresh);
        fresh.step(0.0f);
        game::DailyRewards& d = *game::DailyRewards::_instance;
        EXPECT_EQ(d.availableReward, 1) << text;
        EXPECT_EQ(d.lastReward, 0) << text;
        EXPECT_TRUE(fresh.log().contains(engine::LogLevel::Warning,
                                         std::string("\"") + text + "\", cannot be read"))
            << text;
        EXPECT_EQ(fresh.store().getString(game::StoredProgress::kLastRewardTime), text);
        EXPECT_EQ(fresh.store().getInt(game::StoredProgress::kLastReward), 4);
        ASSERT_EQ(engine::clickButton(fresh, "ButtonClaim"), engine::ClickResult::Clicked);
        EXPECT_EQ(game::StoredProgress::stars(fresh.store()), 10) << text;
        EXPECT_EQ(fresh.store().getString(game::StoredProgress::kLastRewardTime), kStartText);
        EXPECT_EQ(fresh.store().getInt(game::StoredProgress::kLastReward), 1);
        EXPECT_EQ(d.availableReward, 0);
    }
}

// A saved last day outside the calendar (edited) would ask for a day it does not have.
TEST_F(Calendar, ASavedLastDayBeyondTheCalendarStartsAgainAtDayOne) {
    claimedBefore(50, hm(25));
    open();
    EXPECT_EQ(calendar().availableReward, 1);
    EXPECT_TRUE(e.log().contains(engine::LogLevel::Warning, "day 50, is not a day of the 7-day"));
    click("ButtonClaim");
    EXPECT_EQ(store().getInt(game::StoredProgress::kLastReward), 1);
}

TEST_F(Calendar, SurvivesSceneLoadsAsTheOneCalendar) {
    open();
    click("ButtonClaim");
    game::DailyRewards* first = &calendar();
    const std::size_t cells = panel().dailyRewardsUI.size();
    e.scenes().loadScene(1);
    e.step(0.0f);
    EXPECT_EQ(e.scenes().activeScene(), 1);
    ASSERT_TRUE(game::DailyRewards::_instance);
    EXPECT_EQ(&calendar(), first);
    EXPECT_EQ(calendar().lastReward, 1);
    EXPECT_EQ(panel().dailyRewardsUI.size(), cells);
    for (auto& c : panel().dailyRewardsUI)
        EXPECT_TRUE(c) << "the cells came along";
    // Its clock ran on through the load.
    for (int i = 0; i < 4; ++i)
        e.step(0.25f);
    EXPECT_EQ(timeDue(), "Come back in 23:59:59 for your next reward");

    // A scene that builds another calendar: the copy removes itself without running.
    const std::size_t objects = e.objectCount();
    {
        engine::Engine::Construction scope(e);
        engine::GameObject& copy = e.createObject("DailyRewards");
        copy.addComponent<game::DailyRewards>().rewards.resize(7);
        copy.addComponent<game::DailyRewardsInterface>();
    }
    EXPECT_EQ(&calendar(), first);
    e.step(0.0f);
    EXPECT_EQ(e.objectCount(), objects);
    EXPECT_EQ(&calendar(), first);
    EXPECT_EQ(calendar().onInitialize.listenerCount(), 1u) << "only the kept panel listens";
}

TEST_F(Calendar, ResumingReadsTheDeviceClockAgain) {
    open();
    click("ButtonClaim");
    e.setPaused(true);
    device.moveBy(hm(30));
    EXPECT_EQ(calendar().availableReward, 0) << "still the time of the pause";
    e.setPaused(false);
    EXPECT_EQ(calendar().availableReward, 2);
}

class TestControls : public Calendar {
  protected:
    void SetUp() override {
        Calendar::SetUp();
        engine::GameObject& o = e.createObject("GameManager");
        o.addComponent<game::GameManager>().isTestApp = true;
        e.keepAcrossLoads(o);
        store().setInt(game::StoredProgress::kStars, 0);
        store().setInt("firstTime", 1);
    }
};

TEST_F(TestControls, MoveTheCalendarsClockResetItAndReloadTheScene) {
    open();
    ASSERT_TRUE(panel().isDebug);
    ASSERT_TRUE(shown(panel().panelDebug));
    click("ButtonClaim");
    click("ButtonAdvanceHour");
    EXPECT_EQ(calendar().debugTime, hm(1));
    EXPECT_EQ(timeDue(), "Come back in 23:00:00 for your next reward");
    click("ButtonAdvanceDay");
    EXPECT_EQ(calendar().debugTime, hm(25));
    EXPECT_EQ(calendar().availableReward, 2);
    click("ButtonClaim");
    EXPECT_EQ(store().getInt(game::StoredProgress::kDebugTime), 25);
    EXPECT_EQ(store().getString(game::StoredProgress::kLastRewardTime),
              "2026-03-02T10:00:00.0000000+01:00");

    click("ButtonReset");
    EXPECT_FALSE(store().hasKey(game::StoredProgress::kLastReward));
    EXPECT_FALSE(store().hasKey(game::StoredProgress::kLastRewardTime));
    EXPECT_FALSE(store().hasKey(game::StoredProgress::kDebugTime));
    EXPECT_EQ(calendar().debugTime, TimeSpan{});
    EXPECT_EQ(calendar().lastRewardTime, engine::DateTime::minValue());
    EXPECT_EQ(game::StoredProgress::stars(store()), 25) << "the reset takes no stars back";
    // The next frame finds the wait over and offers day 1.
    EXPECT_TRUE(panel().readyToClaim);
    EXPECT_EQ(calendar().availableReward, 1);
    EXPECT_EQ(states(), availableOnly(1));

    game::DailyRewards* kept = &calendar();
    click("ButtonReloadScene");
    for (int i = 0; i < 6; ++i)
        e.step(0.0f);
    EXPECT_EQ(e.scenes().loadCount(), 2);
    EXPECT_EQ(e.scenes().activeScene(), 0);
    EXPECT_EQ(&calendar(), kept);
}

// The calendar in the game scene, as the game builds it, on a launch with nothing due: it stays
// shut until the menu's button opens it, and its test controls show only in a test build, which
// the scene's run manager says.
class InTheGameScene : public Calendar, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        e.setDeviceClock(&device);
        resetGameStatics();
        scenes::registerGameScenes(e);
        store().setInt("firstTime", 1);  // no first-run cards
        claimedBefore(2, hm(1));
    }
};

TEST_P(InTheGameScene, OpensFromTheMenusButtonWithTestControlsOnlyInATestBuild) {
    const bool testBuild = GetParam();
    e.scenes().loadNow(scenes::kGameSceneIndex);
    ASSERT_NE(game::GameManager::Instance(), nullptr);
    game::GameManager::Instance()->isTestApp = testBuild;  // as the test-build option sets it
    for (int i = 0; i < 3; ++i)
        e.step(0.0f);
    ASSERT_TRUE(game::DailyRewards::_instance) << "the game scene brings the calendar";
    EXPECT_FALSE(shown(panel().canvas)) << "nothing due: not in the way of the menu";
    click("DailyRewardsButton");
    ASSERT_TRUE(shown(panel().canvas));
    EXPECT_TRUE(shown(panel().buttonClose));
    EXPECT_EQ(timeDue(), "Come back in 23:00:00 for your next reward");
    EXPECT_EQ(panel().isDebug, testBuild);
    EXPECT_EQ(shown(panel().panelDebug), testBuild);
    click("ButtonClose");
    EXPECT_FALSE(shown(panel().canvas));

    // The next load of the game scene keeps the one calendar and opens nothing by itself.
    game::DailyRewards* kept = &calendar();
    e.scenes().loadNow(scenes::kGameSceneIndex);
    for (int i = 0; i < 3; ++i)
        e.step(0.0f);
    EXPECT_EQ(&calendar(), kept);
    EXPECT_FALSE(shown(panel().canvas));
}

INSTANTIATE_TEST_SUITE_P(Builds, InTheGameScene, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "TestBuild" : "PlayersBuild"; });

}  // namespace
