// The rules of a run, driven through the game scene from the menu's choices to the failure: the
// counter of each mode on the HUD and in the result, the records, the time trial's countdown,
// map and character activation with the first-run tutorial, and stored indices the scene lacks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunFixture.h"

namespace {

constexpr float kOrdinary = 1.5f;  // beside the centre: landed, not perfect

// ------------------------------------------------------------------------------ a run per mode

struct ModeCase {
    int mode;
    // HUD when the scene starts: counter, record, the icon shown.
    const char* startCounter;
    const char* startRecord;
    const char* icon;
    // The counter after a perfect and then an ordinary landing.
    const char* afterPerfect;
    const char* afterOrdinary;
    // The result: label, value, record label, record.
    const char* resultLabel;
    const char* resultValue;
    const char* recordLabel;
    const char* record;
};

class ModeRun : public RunFixture, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeRun, LandsScoresAndFails) {
    const ModeCase c = GetParam();
    store.setInt("bestDistance", 7);
    store.setFloat("bestTime", 3.5f);
    store.setInt("bestScore", 40);
    store.setInt("Stars", 9);
    open(c.mode);
    EXPECT_EQ(gm->scoreText->text, c.startCounter);
    EXPECT_EQ(gm->BestScoreValue->text, c.startRecord);
    // The counters wait hidden in the menu, so the start pops nothing.
    EXPECT_EQ(gm->scoreAnim->triggerCount("Up"), 0u);

    setUpRun(c.mode);
    EXPECT_TRUE(e.find(c.icon)) << c.icon << " is shown with the run's counters";
    touchToPlay();
    EXPECT_EQ(gm->gameState, game::GameState::Gameplay);
    EXPECT_EQ(gm->star, 0);
    hop();
    EXPECT_EQ(gm->scoreText->text, c.afterPerfect);
    hop(kOrdinary);
    EXPECT_EQ(gm->scoreText->text, c.afterOrdinary);
    EXPECT_EQ(gm->scoreAnim->triggerCount("Up"), 2u);

    miss();
    EXPECT_EQ(gm->gameState, game::GameState::Lost);
    EXPECT_EQ(gm->yourscoreText->text, c.resultLabel);
    EXPECT_EQ(gm->levelScore->text, c.resultValue);
    EXPECT_EQ(gm->bestscoreText->text, c.recordLabel);
    EXPECT_EQ(gm->BestScoreValue->text, c.record);
    EXPECT_EQ(gm->starText->text, "0");
    EXPECT_EQ(gm->totalStarText->text, "9");
    EXPECT_TRUE(sound->track->isPaused()) << "the song pauses";
}

// Mode 3 is counted like the distance (its counter, record and label) but starts its HUD like
// the impossible mode, on the score and its record. Mode 2 keeps the editor's labels.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeRun,
    ::testing::Values(ModeCase{0, "0", "7", "DistanceIcon", "1", "2", "Distance Covered", "2",
                               "Best Distance", "7"},
                      ModeCase{1, "10.00", "3.50", "TimeIcon", "10.50", "10.00", "Time Survived",
                               "1.00 sec", "Best Time", "3.50"},
                      ModeCase{2, "0", "40", "ScoreIcon", "10", "15", "Score", "15", "Best Score",
                               "40"},
                      ModeCase{3, "0", "40", "ScoreIcon", "1", "2", "Distance Covered", "2",
                               "Best Distance", "7"}));

// ------------------------------------------------------------------------------ records

struct RecordCase {
    int mode;
    const char* key;
    float stored;  // written as an integer except for the time
    bool written;
    const char* shown;
};

class Records : public RunFixture, public ::testing::WithParamInterface<RecordCase> {};

// Three perfect landings make 3 platforms, 30 points or 1.5 s of the time trial.
TEST_P(Records, OnlyAGreaterValueIsWrittenAndThenFlushed) {
    const RecordCase c = GetParam();
    const bool time = std::string(c.key) == "bestTime";
    if (time)
        store.setFloat(c.key, c.stored);
    else
        store.setInt(c.key, static_cast<int>(c.stored));
    openAndPlay(c.mode);
    for (int i = 0; i < 3; ++i)
        hop();
    store.journal.clear();

    miss();
    EXPECT_EQ(store.writes(c.key), c.written ? 1 : 0);
    for (const char* other : {"bestDistance", "bestTime", "bestScore"}) {
        if (std::string(other) != c.key) {
            EXPECT_EQ(store.writes(other), 0) << other;
        }
    }
    EXPECT_EQ(gm->BestScoreValue->text, c.shown);
    ASSERT_GE(store.flushes(), 1);
    EXPECT_TRUE(store.unflushed().empty()) << "the record is flushed after it is written";
    if (c.written) {
        if (time) {
            EXPECT_FLOAT_EQ(store.getFloat(c.key), 1.5f);
        } else {
            EXPECT_EQ(store.getInt(c.key), c.mode == 2 ? 30 : 3);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Records,
                         ::testing::Values(RecordCase{0, "bestDistance", 3, false, "3"},
                                           RecordCase{0, "bestDistance", 2, true, "3"},
                                           RecordCase{3, "bestDistance", 3, false, "3"},
                                           RecordCase{3, "bestDistance", 2, true, "3"},
                                           RecordCase{2, "bestScore", 30, false, "30"},
                                           RecordCase{2, "bestScore", 29, true, "30"},
                                           RecordCase{1, "bestTime", 1.5f, false, "1.50"},
                                           RecordCase{1, "bestTime", 1.25f, true, "1.50"}));

class TimeTrial : public RunFixture {};

TEST_F(TimeTrial, TwelveAndAHalfSecondsSurvivedReadAsSuch) {
    openAndPlay(1);
    for (int i = 0; i < 25; ++i)
        hop();  // every landing perfect: the countdown never runs out
    ASSERT_EQ(gm->gameState, game::GameState::Gameplay);
    miss();
    EXPECT_FLOAT_EQ(gm->time, 12.5f);
    EXPECT_EQ(gm->levelScore->text, "12.50 sec");
    EXPECT_EQ(gm->BestScoreValue->text, "12.50");
    EXPECT_FLOAT_EQ(store.getFloat("bestTime"), 12.5f);
}

// ------------------------------------------------------------------------------ the countdown

TEST_F(TimeTrial, TheCountdownEndsTheRunWhenItReachesExactlyZero) {
    openAndPlay(1);
    EXPECT_EQ(gm->scoreText->text, "10.00");
    for (int i = 0; i < 19; ++i)
        hop(kOrdinary);  // ordinary landings add no time
    EXPECT_EQ(gm->scoreText->text, ".50");
    aim(kOrdinary);
    e.step(0.25f);
    EXPECT_EQ(gm->gameState, game::GameState::Gameplay) << "a quarter second is left";

    aim(kOrdinary);
    e.step(0.25f);  // the countdown is exactly 0.00 now
    EXPECT_EQ(gm->gameState, game::GameState::Lost);
    EXPECT_FALSE(player->canMove);
    EXPECT_TRUE(panel().activeSelf());
    EXPECT_EQ(gm->Timer, 10.0f);
    EXPECT_EQ(gm->time, 10.0f);
    EXPECT_EQ(gm->scoreText->text, ".00");
    EXPECT_EQ(gm->levelScore->text, "10.00 sec");
    EXPECT_EQ(player->TotalHit, 21) << "the twentieth landing came in the same frame";
}

struct ExtraSecondCase {
    float offset;
    float timer;
    const char* text;
};

class ExtraSecond : public RunFixture, public ::testing::WithParamInterface<ExtraSecondCase> {};

TEST_P(ExtraSecond, APerfectLandingAddsASecond) {
    const ExtraSecondCase c = GetParam();
    openAndPlay(1);
    hop(c.offset);
    EXPECT_EQ(gm->Timer, c.timer);
    EXPECT_EQ(gm->scoreText->text, c.text);
    EXPECT_EQ(gm->time, 0.5f);
    EXPECT_EQ(gm->Showtext->text, "0") << "the star text is rewritten in every mode";
}

INSTANTIATE_TEST_SUITE_P(Landings, ExtraSecond,
                         ::testing::Values(ExtraSecondCase{0.0f, 10.5f, "10.50"},
                                           ExtraSecondCase{kOrdinary, 9.5f, "9.50"}));

// The time-out stops the clock as a fall does: the revive offer is not time survived, and a
// revived player gets the whole countdown back.
TEST_F(TimeTrial, TheClockStandsStillWhileTheOfferShowsAfterATimeOut) {
    openAndPlay(1);
    for (int i = 0; i < 20; ++i)
        hop(kOrdinary);
    ASSERT_EQ(gm->gameState, game::GameState::Lost);
    ASSERT_EQ(gm->time, 10.0f);
    wait(12.0f);  // the character falls to the ground meanwhile
    EXPECT_EQ(gm->time, 10.0f);
    EXPECT_EQ(gm->Timer, 10.0f);
    EXPECT_EQ(sound->fallSound->playCount(), 1u);
    EXPECT_EQ(store.writes("bestTime"), 1);

    gm->ReviveSucceed();
    touchToPlay();
    EXPECT_TRUE(gm->startTime);
    hop(kOrdinary);
    EXPECT_EQ(gm->Timer, 9.5f);
    EXPECT_EQ(gm->time, 10.5f);
}

// Declining behind the rate-us prompt hides the revive panel; a countdown left running would
// fail the run again there and offer the declined revive.
TEST_F(TimeTrial, ADeclinedTimeOutIsNotFailedAgainBehindTheRateUsPrompt) {
    game::GameManager::failCount = 1;  // one game over earlier in this app start
    openAndPlay(1);
    for (int i = 0; i < 20; ++i)
        hop(kOrdinary);
    ASSERT_EQ(gm->gameState, game::GameState::Lost);
    gm->NoThanks();
    ASSERT_TRUE(showing(gm->RateUSPanel));
    ASSERT_FALSE(panel().activeSelf());

    wait(12.0f);
    EXPECT_FALSE(panel().activeSelf());
    EXPECT_TRUE(showing(gm->RateUSPanel));
    EXPECT_EQ(sound->fallSound->playCount(), 1u);
    EXPECT_EQ(store.writes("bestTime"), 1);
}

struct ModeSwitchCase {
    int first;
    int then;
    bool countdown;
    const char* counter;  // after one perfect landing
};

class ModeSwitch : public RunFixture, public ::testing::WithParamInterface<ModeSwitchCase> {};

// The menu may choose the time trial and then another mode in the same visit.
TEST_P(ModeSwitch, OnlyTheTimeTrialRunsTheCountdown) {
    const ModeSwitchCase c = GetParam();
    open(0);
    gm->SelectMode(c.first);
    setUpRun(c.then);
    touchToPlay();
    hop();
    EXPECT_EQ(gm->timeTrialMode, c.countdown);
    EXPECT_EQ(gm->startTime, c.countdown);
    EXPECT_EQ(gm->time, c.countdown ? 0.5f : 0.0f);
    EXPECT_EQ(gm->Timer, c.countdown ? 10.5f : 10.0f);
    EXPECT_EQ(showing(gm->TimeIcon), c.countdown);
    EXPECT_EQ(gm->scoreText->text, c.counter);
}

INSTANTIATE_TEST_SUITE_P(Menus, ModeSwitch,
                         ::testing::Values(ModeSwitchCase{1, 0, false, "1"},
                                           ModeSwitchCase{1, 2, false, "10"},
                                           ModeSwitchCase{1, 3, false, "1"},
                                           ModeSwitchCase{0, 1, true, "10.50"}));

// ------------------------------------------------------------------------------ activation

class Activation : public RunFixture {
  protected:
    void freshInstallation() {
        store.deleteKey("firstTime");
        store.journal.clear();
    }
    // The three selection events of each activation, in the order sent.
    std::vector<services::AnalyticsEvent> selections() const {
        std::vector<services::AnalyticsEvent> out;
        for (const services::AnalyticsEvent& ev : events.events())
            if (ev.name == "map_selected" || ev.name == "mode_selected" ||
                ev.name == "character_selected")
                out.push_back(ev);
        return out;
    }
    void expectSelections(std::size_t activation, int map, int mode, int character) {
        const auto list = selections();
        const std::size_t from = activation * 3;
        ASSERT_GE(list.size(), from + 3);
        EXPECT_EQ(list[from].name, "map_selected");
        EXPECT_EQ(onlyInt(list[from], "_index"), map);
        EXPECT_EQ(list[from + 1].name, "mode_selected");
        EXPECT_EQ(onlyInt(list[from + 1], "_index"), mode);
        EXPECT_EQ(list[from + 2].name, "character_selected");
        EXPECT_EQ(onlyInt(list[from + 2], "_index"), character);
    }
};

TEST_F(Activation, TheFirstActivationOfAnInstallationStartsTheSlowTutorial) {
    freshInstallation();
    store.setInt("Stars", 12);
    open(2);
    gm->isTestApp = true;
    gm->SelectMode(2);
    gm->ActivateMap(1);

    EXPECT_TRUE(showing(gm->Tutorial));
    EXPECT_EQ(store.getInt("firstTime"), 1);
    EXPECT_EQ(e.clock().timeScale, 0.3f);
    EXPECT_TRUE(showing(gm->tutEffect[0]));
    EXPECT_FALSE(showing(gm->startBarrier));
    EXPECT_EQ(store.getInt("Stars"), 5000) << "replaced, not added";
    EXPECT_TRUE(showing(gm->maps[1]));
    for (int m = 0; m < 3; ++m)
        EXPECT_EQ(showing(gm->currentMap[static_cast<std::size_t>(m)]), m == 1) << m;
    EXPECT_TRUE(showing(gm->PlayerMesh[0]));
    EXPECT_TRUE(showing(gm->ModeTutorials[2]));
    EXPECT_FALSE(gm->PlayerCamera->transform().parent()->gameObject().activeSelf());
    expectSelections(0, 1, 2, 0);
    EXPECT_EQ(selections().size(), 3u);
}

TEST_F(Activation, OnlyTheSelectedCharacterRides) {
    open(0);
    ASSERT_GE(gm->PlayerMesh.size(), 3u);
    // A character shown earlier in this menu visit (browsed, or chosen before another).
    gm->PlayerMesh[0]->setActive(true);
    store.setInt("player", 2);
    gm->ActivateMap(1);
    for (std::size_t c = 0; c < gm->PlayerMesh.size(); ++c)
        EXPECT_EQ(showing(gm->PlayerMesh[c]), c == 2) << c;
    expectSelections(0, 1, 0, 2);
}

TEST_F(Activation, TheNextActivationDoesNotStartItAgain) {
    freshInstallation();
    open(0);
    gm->isTestApp = true;
    setUpRun(0, 2);
    ASSERT_EQ(e.clock().timeScale, 0.3f);
    touchToPlay();
    for (int i = 0; i < 5; ++i)
        landPerfect();
    ASSERT_EQ(e.clock().timeScale, 1.0f) << "the tutorial's slow motion ends at the fifth landing";
    miss();
    store.setInt("Stars", 40);
    ASSERT_EQ(engine::clickButton(e, "NoThanksButton"), engine::ClickResult::Clicked);
    e.step(0.0f);
    ASSERT_EQ(engine::clickButton(e, "MenuButton"), engine::ClickResult::Clicked);
    e.step(0.0f);
    refresh();
    e.step(0.0f);

    gm->isTestApp = true;
    setUpRun(1, 2);
    EXPECT_FALSE(showing(gm->Tutorial));
    EXPECT_EQ(e.clock().timeScale, 1.0f);
    EXPECT_TRUE(showing(gm->startBarrier));
    EXPECT_EQ(store.writes("firstTime"), 1);
    EXPECT_EQ(store.getInt("Stars"), 40) << "only the first activation sets the test bank";
    EXPECT_EQ(selections().size(), 6u);
    expectSelections(0, 2, 0, 0);
    expectSelections(1, 2, 1, 0);
}

TEST_F(Activation, ModeTutorialsShowOnlyWhileTheSettingIsOn) {
    store.setInt("Tutorial", 0);
    open(1);
    setUpRun(1);
    for (const engine::ObjectRef& t : gm->ModeTutorials)
        EXPECT_FALSE(showing(t));
}

TEST_F(Activation, DuringTheTutorialAFallIsForgivenAtOnceAndUsesNoRevive) {
    freshInstallation();
    open(0);
    setUpRun(0);
    touchToPlay();
    for (int fall = 0; fall < 3; ++fall) {
        SCOPED_TRACE(fall);
        miss();
        ASSERT_TRUE(panel().activeSelf()) << "the offer shows while the character falls";
        // At 0.3 the fall takes three times as many frames.
        const float took = stepUntil([&] { return !panel().activeSelf(); }, 4.0f);
        ASSERT_GT(took, 0.0f) << "the ground revives the player";
        EXPECT_TRUE(player->jumpingPartRB->isKinematic);
        EXPECT_TRUE(showing(gm->playButton));
        EXPECT_EQ(player->deathEffect->playCount(), 0u) << "no death";
        EXPECT_TRUE(gm->canRevive);
        EXPECT_TRUE(gm->canreviveStar);
        EXPECT_EQ(e.clock().timeScale, 0.3f);
        touchToPlay();
        EXPECT_EQ(gm->gameState, game::GameState::Gameplay);
    }
    EXPECT_EQ(game::GameManager::failCount, 0);
}

// ------------------------------------------------------------------------------ stored indices

struct StoredIndexCase {
    const char* key;
    int value;
    const char* warning;
};

class StoredIndex : public RunFixture, public ::testing::WithParamInterface<StoredIndexCase> {};

// A stored index from another build (or edited by hand) must not read past the scene's arrays.
TEST_P(StoredIndex, OutsideTheScenesArraysFallsBackToTheFirstWithAWarning) {
    const StoredIndexCase c = GetParam();
    store.setInt(c.key, c.value);
    open(0);
    EXPECT_TRUE(showing(gm->currentMap[0]));
    setUpRun(0);
    EXPECT_TRUE(e.log().contains(engine::LogLevel::Warning, c.warning));
    EXPECT_TRUE(showing(gm->PlayerMesh[0]));
    EXPECT_EQ(gm->PowerUpTime, gm->PowerUpTimeArray[0]);
    const auto& list = events.events();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].name, "character_selected");
    EXPECT_EQ(onlyInt(list[2], "_index"), 0) << "the character in use is reported";

    touchToPlay();
    landPerfect();
    miss();
    gm->ReviveSucceed();
    EXPECT_TRUE(characterAnim().getBool("revive"));
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, StoredIndex,
    ::testing::Values(StoredIndexCase{"player", 99, "stored \"player\" is 99 but the scene has "},
                      StoredIndexCase{"player", -1, "stored \"player\" is -1 but the scene has "},
                      StoredIndexCase{"map", 9, "stored \"map\" is 9 but the scene has 3 maps"},
                      StoredIndexCase{"map", -2, "stored \"map\" is -2 but the scene has 3 maps"}));

}  // namespace
