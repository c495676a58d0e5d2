// End-to-end scenarios: the real program on scripts (tests/app/scripts/), each in a fresh data
// directory, checked through its dumps, its stored progress and its exit status.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

#include "HeadlessProgram.h"
#include "LayoutCheck.h"
#include "platform/engine/DataDirectory.h"
#include "platform/engine/Log.h"
#include "platform/engine/SqliteStore.h"

namespace {

using nlohmann::json;
using testing_app::ProgramRun;
using testing_app::TempDir;

// Saved progress as an earlier session would have left it.
void seedStore(const std::filesystem::path& dir,
               std::initializer_list<std::pair<const char*, int>> ints) {
    engine::Log log;
    log.setEcho(false);
    // The file name comes from the engine's own constant, so the store is seeded under the name
    // the engine defines. Call this before the program runs on the same directory.
    auto store = engine::SqliteStore::open(dir / engine::kStoreFileName, log);
    for (const auto& [key, value] : ints)
        store->setInt(key, value);
    // The error count is read after the flush, so errors logged while opening, writing or flushing
    // are all counted.
    store->flush();
    // A failed ASSERT leaves this helper but not the test that called it: the failure is recorded
    // and the caller goes on.
    ASSERT_EQ(log.count(engine::LogLevel::Error), 0u);
}

// Into the menu as a player gets there: past the loading screen, the day's calendar closed.
constexpr const char* kIntoTheMenu =
    "wait scene 1 timeout 10\nadvance 10 frames\nclick ButtonCloseWindow\n";

// A player who has seen the first-run tutorial and switched the mode tutorials off.
constexpr std::initializer_list<std::pair<const char*, int>> kReturningPlayer = {{"firstTime", 1},
                                                                                 {"Tutorial", 0}};

// A linear search by equality: an item that is not a string is simply unequal, and an empty or
// null list gives false.
bool contains(const json& list, const std::string& name) {
    for (const json& item : list)
        if (item == name) return true;
    return false;
}

// Reads one integer of the stored progress. A missing key or a value of another type gives the
// fallback, so the default -1 tells "never stored" from a stored 0. Pass 0 where a missing key and
// a zero mean the same to the test.
int stored(const json& dump, const char* key, int otherwise = -1) {
    // The const operator[] of nlohmann::json requires the key to exist, so the dump must carry
    // "stored"; the optional key inside it is tested with contains before it is read.
    const json& s = dump["stored"];
    return s.contains(key) && s[key].is_number_integer() ? s[key].get<int>() : otherwise;
}

// The run finished cleanly: exit 0, no error in the game's log, and a sound layout in every state
// it dumped.
void expectClean(const ProgramRun& run) {
    EXPECT_EQ(run.status, 0) << run.err;
    // This has to be an ASSERT, since back() on an empty list in the next check would be
    // undefined.
    ASSERT_FALSE(run.dumps.empty()) << run.err;
    // The count comes from the last dump, so an error logged after it is not seen here; a script
    // that should catch late errors needs a dump near its end.
    EXPECT_EQ(run.dumps.back()["errors"], 0) << run.err;
    testing_app::expectSoundLayout(run);
}

// GoogleTest builds a new fixture for each test, so every TEST_F starts with its own data
// directory. Inside one test the directory persists, which lets seedStore prepare a run and lets a
// second run continue from the first.
class Scenario : public ::testing::Test {
  protected:
    TempDir data;

    // The file name is turned into script text by testing_app::scenario, and extra is handed on to
    // runScript as further program options. Tests that write their script inline call runScript
    // directly.
    ProgramRun play(const std::string& scriptFile, const std::vector<std::string>& extra = {}) {
        return testing_app::runScript(data.path(), testing_app::scenario(scriptFile), extra);
    }
};

// Follows one launch through three dumps. Scene 0 holds the splash and the loading screen, scene 1
// the menu, so the panels are what tell the first two dumps apart.
TEST_F(Scenario, AFreshInstallGoesThroughTheLoadingScreenIntoTheMenu) {
    const ProgramRun run = play("fresh_install.txt");
    expectClean(run);
    const json& splash = run.dump("splash");
    EXPECT_EQ(splash["scene"], 0);
    EXPECT_TRUE(contains(splash["panels"], "Splash"));
    EXPECT_FALSE(contains(splash["panels"], "LoadingScreen"));
    EXPECT_TRUE(splash["stored"].empty()) << "nothing is stored before the game says so";

    const json& loading = run.dump("loading");
    EXPECT_EQ(loading["scene"], 0);
    EXPECT_TRUE(contains(loading["panels"], "LoadingScreen"));
    // At 60 frames a second 5 s are 300 frames, so the frame before the dump has to lie between
    // 298 and 302.
    const int shownAt = loading["frame"].get<int>() - 1;
    EXPECT_GE(shownAt, 5 * 60 - 2) << "the load starts 5 s after the start";
    EXPECT_LE(shownAt, 5 * 60 + 2);
    // value() gives an empty string when the text is not showing, so a missing label is reported
    // by the next check.
    const std::string percent = loading["texts"].value("PercentLoadedText", std::string());
    EXPECT_FALSE(percent.empty());
    EXPECT_EQ(percent.back(), '%') << percent;

    const json& menu = run.dump("menu");
    EXPECT_EQ(menu["scene"], 1);
    EXPECT_EQ(menu["gameState"], 0);
    EXPECT_TRUE(contains(menu["panels"], "MainMenu"));
    for (const char* control : {"PlaySongButton", "DistanceModeButton", "Map0Button", "ShopButton"})
        EXPECT_TRUE(contains(menu["controls"], control)) << control;
    EXPECT_EQ(menu["texts"]["TotalStarText"], "0") << "a new player has no stars";
    EXPECT_EQ(menu["timeScale"], 1.0);
    EXPECT_TRUE(
        testing_app::events(testing_app::analyticsLines(data.path()), "level_start").empty())
        << "no run was started";
}

// The dumps follow the script's order, and together they show how gameState reads: 0 while the run
// waits for its first touch, 2 in play and 1 after a fall. The miss count must go to 1 at the fall
// and stay there to the end.
TEST_F(Scenario, TheFirstRunIsSlowedWithMarkersAndAFallThatCostsNoRevive) {
    const ProgramRun run = play("first_run_tutorial.txt");
    expectClean(run);
    const json& setUp = run.dump("set-up");
    EXPECT_EQ(setUp["timeScale"], 0.3);
    EXPECT_TRUE(contains(setUp["panels"], "FirstRunTutorial"));
    // Before the start the marker of platform 0 is the sole one, which fixes the numbering used
    // further down.
    EXPECT_EQ(setUp["run"]["tutorialMarkers"], json::array({0}));
    EXPECT_EQ(stored(setUp, "firstTime"), 1) << "the tutorial is shown once";

    // The mode's card sits over the touch surface: its OK closes it and nothing else.
    const json& closed = run.dump("card-closed");
    EXPECT_EQ(closed["gameState"], 0) << "the card's button started the run";
    EXPECT_FALSE(contains(closed["panels"], "ModeTutorial0"));
    EXPECT_TRUE(contains(closed["controls"], "PlayTouchPanel"));

    const json& third = run.dump("third-platform");
    EXPECT_EQ(third["gameState"], 2);
    EXPECT_EQ(third["timeScale"], 0.3);
    // Hits count from 1 and markers from 0, so at the third hit the reached platform carries
    // marker 2 and the one before it marker 1.
    EXPECT_EQ(third["platformHitCount"], 3);
    // The markers are numbers, so the list is searched with json values here; contains() compares
    // with a string and would never match.
    const json& markers = third["run"]["tutorialMarkers"];
    EXPECT_NE(std::find(markers.begin(), markers.end(), json(2)), markers.end())
        << "the marker of the reached platform shows: " << markers;
    EXPECT_EQ(std::find(markers.begin(), markers.end(), json(1)), markers.end())
        << "the one before it went: " << markers;
    EXPECT_EQ(third["bot"]["misses"], 0);

    const json& fell = run.dump("fell");
    EXPECT_EQ(fell["gameState"], 1);
    EXPECT_EQ(fell["bot"]["misses"], 1);
    EXPECT_TRUE(contains(fell["panels"], "ReviveOffer"));

    // No video, no stars: the ground contact in slow motion revives for free.
    const json& revived = run.dump("revived");
    EXPECT_TRUE(contains(revived["controls"], "PlayButton"));
    // Both revive flags must still be set after the free revive, unlike the paid revives in the
    // later scenario, which clear one flag each.
    EXPECT_EQ(revived["run"]["canRevive"], true) << "the free revive uses up nothing";
    EXPECT_EQ(revived["run"]["canreviveStar"], true);
    EXPECT_EQ(revived["ads"]["shows"]["second"]["video"], 0);

    const json& over = run.dump("tutorial-over");
    EXPECT_EQ(over["gameState"], 2);
    EXPECT_EQ(over["timeScale"], 1.0) << "the slow motion ends after the first platforms";
    EXPECT_EQ(over["bot"]["misses"], 1);
}

// The button is clicked by name and also becomes the suffix of the test's name, so it may hold
// only letters, digits and underscores. The mode is the number expected in the dump and in the
// analytics event.
struct ModeCase {
    const char* button;
    int mode;
};

class ModeScenario : public ::testing::TestWithParam<ModeCase> {};

// Runs the same script for each mode and then checks how that mode counts. The directory is local
// because this fixture has none of its own.
TEST_P(ModeScenario, TheBotPlaysTwentyTwoPlatformsAndTheModeCounts) {
    const ModeCase& c = GetParam();
    TempDir data;
    // The first two keys keep the tutorials away and the others open the locked modes. The key's
    // number is not the mode's: unlockmode0 belongs to the time trial, which is mode 1, as the
    // shop scenario shows.
    seedStore(data.path(), {{"firstTime", 1},
                            {"Tutorial", 0},
                            {"unlockmode0", 1},
                            {"unlockmode1", 1},
                            {"unlockmode2", 1}});
    // The platform the run starts on counts as a hit but not as a landing of the bot, so waiting
    // for 23 hits gives 22 landings. The same offset of one appears in the TotalHit check below.
    const std::string script = std::string(kIntoTheMenu) + "click " + c.button +
                               "\nclick Map0Button\nclick PlaySongButton\nbot on\n"
                               "wait hits 23 timeout 40\ndump run\n";
    const ProgramRun run = testing_app::runScript(data.path(), script);
    expectClean(run);
    const json& d = run.dump("run");
    EXPECT_EQ(d["gameMode"], c.mode);
    EXPECT_EQ(d["gameState"], 2);
    const int landings = d["bot"]["landings"];
    const int perfect = d["bot"]["perfect"];
    EXPECT_EQ(d["bot"]["misses"], 0);
    EXPECT_EQ(landings, 22);
    EXPECT_EQ(d["TotalHit"], landings + 1);
    const auto modes =
        testing_app::events(testing_app::analyticsLines(data.path()), "mode_selected");
    // An ASSERT, because the next line indexes the first event.
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0]["params"]["_index"], c.mode);
    const json& r = d["run"];
    // Modes 0 and 3 share their rules: one unit of distance for each landing, shown as the score
    // text, so 22 landings read "22" while the score stays 0.
    switch (c.mode) {
        case 0:
        case 3:
            EXPECT_EQ(r["distance"], landings);
            EXPECT_EQ(r["score"], 0);
            EXPECT_EQ(d["texts"]["ScoreText"], std::to_string(landings));
            break;
        case 1:
            // The two checks belong together: the run has lasted longer than the 10 s it was first
            // given, yet time is left on the clock, so landings must have added some.
            EXPECT_GT(r["time"].get<double>(), 10.0) << "the run outlived the first 10 s";
            EXPECT_GT(r["Timer"].get<double>(), 0.0) << "perfect landings kept the clock going";
            EXPECT_EQ(r["distance"], 0);
            break;
        case 2:
            // A perfect landing is worth 10 and another one 5. With 20 perfect out of 22 that is
            // 10 * 20 + 5 * 2 = 210.
            EXPECT_EQ(r["score"], 10 * perfect + 5 * (landings - perfect));
            // The 22 landings pass the step at 20, so shortening the wait in the script to 20
            // landings or fewer would put this check at risk.
            EXPECT_EQ(r["gameSpeed"], 2) << "the speed rises after 20 landings";
            break;
    }
}

// The mode numbers must match what the game reports for each button; the switch in the test above
// picks its checks by them.
INSTANTIATE_TEST_SUITE_P(Modes, ModeScenario,
                         ::testing::Values(ModeCase{"DistanceModeButton", 0},
                                           ModeCase{"TimeTrialModeButton", 1},
                                           ModeCase{"ImpossibleModeButton", 2},
                                           ModeCase{"SciFiModeButton", 3}),
                         [](const auto& p) { return std::string(p.param.button); });

// One run with three falls: the first is revived by a video, the second by stars, and the third
// ends it. The seeded 10 stars pay for the star revive, and no earlier record is stored, so this
// run has to set it.
TEST_F(Scenario, FallsRevivedByVideoAndByStarsThenTheResultAndTheRecord) {
    seedStore(data.path(), {{"firstTime", 1}, {"Tutorial", 0}, {"Stars", 10}});
    const ProgramRun run = play("revives_and_game_over.txt");
    expectClean(run);

    const json& first = run.dump("first-fall");
    EXPECT_EQ(first["gameState"], 1);
    EXPECT_TRUE(contains(first["panels"], "ReviveOffer"));
    EXPECT_TRUE(contains(first["controls"], "VideoReviveButton"));
    EXPECT_FALSE(contains(first["controls"], "ReviveStarButton")) << "not at the first offer";
    EXPECT_EQ(stored(first, "bestDistance"), first["run"]["distance"]) << "the record is stored";
    ASSERT_FALSE(first["ads"]["banners"].empty());
    EXPECT_EQ(first["ads"]["banners"][0]["visible"], true) << "a banner at every failure";
    // The banner is centred at the top of the 540 by 960 screen: 110 + 320 leaves 110 free on the
    // right, and 910 + 50 reaches the upper edge at 960.
    EXPECT_EQ(first["layout"]["banners"],
              json::array({{{"x", 110}, {"y", 910}, {"w", 320}, {"h", 50}}}))
        << "the standard banner at the top, where the window draws it";

    // While the ad fills the screen the game has lost the focus and its time stands still, so the
    // run cannot move on behind the video.
    const json& video = run.dump("video-showing");
    EXPECT_EQ(video["focus"], false);
    EXPECT_EQ(video["timeScale"], 0.0);
    EXPECT_EQ(video["ads"]["fullScreen"]["format"], "video");

    const json& byVideo = run.dump("video-revive");
    EXPECT_EQ(byVideo["focus"], true);
    // The video and the stars each have a flag of their own; this one is spent by the video, and
    // canreviveStar falls after the second revive.
    EXPECT_EQ(byVideo["run"]["canRevive"], false);
    EXPECT_TRUE(contains(byVideo["controls"], "PlayButton"));
    EXPECT_EQ(stored(byVideo, "Stars"), 10) << "a video revive costs no stars";

    const json& second = run.dump("second-fall");
    EXPECT_TRUE(contains(second["controls"], "ReviveStarButton")) << "from the second offer on";
    const json& byStars = run.dump("star-revive");
    // The star revive costs 3, so the seeded 10 become 7.
    EXPECT_EQ(stored(byStars, "Stars"), 7);
    EXPECT_EQ(byStars["run"]["canreviveStar"], false);
    EXPECT_TRUE(contains(byStars["controls"], "PlayButton"));

    const json& third = run.dump("third-fall");
    EXPECT_FALSE(contains(third["panels"], "ReviveOffer")) << "no revive is left";

    const json& over = run.dump("game-over");
    EXPECT_TRUE(contains(over["panels"], "GameOverResult"));
    const json& texts = over["texts"];
    // The result texts are compared with the run and the store in the same dump and not with fixed
    // numbers, so the scenario holds however far the bot gets.
    const int distance = over["run"]["distance"];
    EXPECT_EQ(texts["YourScoreLabel"], "Distance Covered");
    EXPECT_EQ(texts["LevelScore"], std::to_string(distance));
    EXPECT_EQ(texts["BestScoreLabel"], "Best Distance");
    EXPECT_EQ(texts["BestScoreValue"], std::to_string(stored(over, "bestDistance")));
    EXPECT_EQ(texts["RunStarsResult"], std::to_string(over["run"]["star"].get<int>()));
    EXPECT_EQ(texts["TotalStars"], std::to_string(stored(over, "Stars")));
    // The store began without a record, so the final distance must equal it; the record written at
    // the first fall has to be raised by the time the run ends.
    EXPECT_EQ(stored(over, "bestDistance"), distance);
    EXPECT_GT(distance, first["run"]["distance"].get<int>()) << "the revives carried the run on";

    // The analytics are read once the program has ended, so the counts below cover the whole run,
    // including what came after the last dump.
    const auto lines = testing_app::analyticsLines(data.path());
    const auto started = testing_app::events(lines, "level_start");
    const auto completed = testing_app::events(lines, "level_complete");
    const auto totals = testing_app::events(lines, "totalstars_collected");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]["params"]["level_index"], 1);
    ASSERT_EQ(completed.size(), 1u) << "one result for one run, whatever the revives";
    EXPECT_EQ(completed[0]["params"]["level_index"], 1);
    ASSERT_EQ(totals.size(), 1u);
    // The total reported is the balance held in the store at the end, after the star revive was
    // paid, and not the stars of this run alone.
    EXPECT_EQ(totals[0]["params"]["_index"], stored(over, "Stars"));
}

// Two runs within one launch. The rating panel depends on failCount, which has to survive the
// restart between them to reach 2.
TEST_F(Scenario, ARestartStartsAtOnceAndTheSecondGameOverAsksForARating) {
    seedStore(data.path(), kReturningPlayer);
    const ProgramRun run = play("restart_and_rate_us.txt");
    expectClean(run);
    const json& first = run.dump("first-game-over");
    EXPECT_EQ(first["failCount"], 1);
    EXPECT_TRUE(contains(first["panels"], "GameOverResult"));
    EXPECT_FALSE(contains(first["panels"], "RateUsPanel")) << "not at the first game over";

    // The reload skips the menu: the run is set up and waits only for the first touch.
    const json& restarted = run.dump("restarted");
    EXPECT_EQ(restarted["gameState"], 0);
    // TotalGames separates a run that was really set up from a scene that merely looks like one,
    // as gameState is 0 in the menu too.
    EXPECT_EQ(stored(restarted, "TotalGames"), 2) << "a second run was set up without the menu";
    EXPECT_FALSE(contains(restarted["panels"], "MainMenu"));
    EXPECT_TRUE(contains(restarted["controls"], "PlayTouchPanel"));
    EXPECT_FALSE(contains(restarted["controls"], "PlaySongButton"));

    EXPECT_EQ(run.dump("second-run")["gameState"], 2);
    const json& second = run.dump("second-game-over");
    EXPECT_EQ(second["failCount"], 2);
    // The rating panel stands in place of the result, and the result appears once the rating is
    // declined.
    EXPECT_TRUE(contains(second["panels"], "RateUsPanel"));
    EXPECT_FALSE(contains(second["panels"], "GameOverResult"));
    const json& declined = run.dump("rate-declined");
    EXPECT_FALSE(contains(declined["panels"], "RateUsPanel"));
    EXPECT_TRUE(contains(declined["panels"], "GameOverResult"));
    // Here -1 is the fallback of stored(), so the key must be absent; a stored 0 would fail.
    EXPECT_EQ(stored(declined, "rate"), -1) << "declining stores nothing";

    const auto lines = testing_app::analyticsLines(data.path());
    const auto started = testing_app::events(lines, "level_start");
    ASSERT_EQ(started.size(), 2u);
    // level_index numbers the runs started from this data directory, so the second run reports 2.
    EXPECT_EQ(started[1]["params"]["level_index"], 2);
    EXPECT_EQ(testing_app::events(lines, "level_complete").size(), 2u);
}

// Follows one balance through two purchases. The character's price is read from the shop, so it
// may change as long as 300 stars still cover it and the 25 for the mode.
TEST_F(Scenario, BuyingACharacterAndAModeSpendsStarsAndKeepsThem) {
    seedStore(data.path(), {{"firstTime", 1}, {"Tutorial", 0}, {"Stars", 300}});
    const ProgramRun run = play("shop.txt");
    expectClean(run);
    EXPECT_EQ(run.dump("menu")["texts"]["TotalStarText"], "300");
    const json& browsing = run.dump("browsing");
    // Guards the lookup on the next line, which needs the text to exist; stoi would then throw if
    // the text did not begin with a number.
    ASSERT_TRUE(browsing["texts"].contains("RequiredStarText"));
    const int price = std::stoi(browsing["texts"]["RequiredStarText"].get<std::string>());
    EXPECT_GT(price, 0);
    EXPECT_TRUE(contains(browsing["controls"], "BuyButton"));

    const json& bought = run.dump("bought");
    EXPECT_EQ(stored(bought, "unlock1"), 1);
    // With a price of 100, for example, the balance is 200 after the character and 175 after the
    // mode.
    EXPECT_EQ(stored(bought, "Stars"), 300 - price);
    EXPECT_EQ(bought["texts"]["TotalStarText"], std::to_string(300 - price));
    EXPECT_FALSE(contains(bought["controls"], "BuyButton"));
    EXPECT_TRUE(contains(bought["controls"], "SelectButton"));

    const json& mode = run.dump("mode-bought");
    // The bought character has index 1 throughout: in its unlock key, in the stored selection and
    // in the purchase event.
    EXPECT_EQ(stored(mode, "player"), 1) << "the bought character was selected";
    EXPECT_EQ(stored(mode, "unlockmode0"), 1);
    EXPECT_EQ(stored(mode, "Stars"), 300 - price - 25) << "the time trial costs 25 stars";
    EXPECT_FALSE(contains(mode["controls"], "TimeTrialLock"));
    EXPECT_EQ(run.dump("mode-selected")["gameMode"], 1);
    const auto purchases =
        testing_app::events(testing_app::analyticsLines(data.path()), "character_bought");
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(purchases[0]["params"]["_index"], 1);
}

// No store is seeded, so the tutorial must appear by itself. The run is dumped twice, before and
// after the first touch, and that touch must both start it and remove the prompt.
TEST_F(Scenario, PlayOnAFreshInstallStartsTheTutorialAndTheTapToStartPrompt) {
    const ProgramRun run = play("play_fresh_install.txt");
    expectClean(run);
    const json& setUp = run.dump("set-up");
    EXPECT_EQ(setUp["gameState"], 0) << "the run waits for its first touch";
    EXPECT_EQ(setUp["timeScale"], 0.3);
    EXPECT_TRUE(contains(setUp["panels"], "FirstRunTutorial"));
    EXPECT_EQ(setUp["run"]["tutorialMarkers"], json::array({0}));
    EXPECT_EQ(setUp["texts"].value("TapToStartPrompt", std::string()), "Tap to start");
    // The flag is already stored while the run still waits for its touch, so leaving at this point
    // would not bring the tutorial back.
    EXPECT_EQ(stored(setUp, "firstTime"), 1);
    EXPECT_EQ(stored(setUp, "map"), 0);

    const json& started = run.dump("started");
    EXPECT_EQ(started["gameState"], 2);
    EXPECT_FALSE(started["texts"].contains("TapToStartPrompt")) << "gone with the touch";
    const auto lines = testing_app::analyticsLines(data.path());
    // Exactly one of each: a choice reported again when the run starts would show up here as a
    // second event.
    for (const char* name : {"map_selected", "mode_selected", "character_selected", "level_start"})
        EXPECT_EQ(testing_app::events(lines, name).size(), 1u) << name;
}

// The same script runs twice, with and without the option, so the option alone accounts for the
// difference.
TEST_F(Scenario, OnlyATestBuildHasTheBannerTestControls) {
    const ProgramRun test = play("test_build.txt", {"--test-build"});
    expectClean(test);
    for (const char* control : {"HideBannerTestButton", "ShowBannerTestButton"})
        EXPECT_TRUE(contains(test.dump("menu")["controls"], control)) << control;
    EXPECT_EQ(stored(test.dump("set-up"), "Stars"), 5000)
        << "a test build's first run starts with 5000 stars";

    // A second directory, as the first now holds the progress and stars of the test build.
    TempDir other;
    const ProgramRun player =
        testing_app::runScript(other.path(), testing_app::scenario("test_build.txt"));
    // This run is meant to fail: the script asks for a control that a player's build does not
    // show, so expectClean does not apply. The menu dump was printed before the stop and can still
    // be examined.
    EXPECT_EQ(player.status, 1);
    EXPECT_NE(player.err.find("ShowBannerTestButton"), std::string::npos) << player.err;
    for (const char* control : {"HideBannerTestButton", "ShowBannerTestButton"})
        EXPECT_FALSE(contains(player.dump("menu")["controls"], control)) << control;
}

TEST_F(Scenario, ABuyWithoutEnoughStarsSaysSoAndTheShopShowsTheBalance) {
    const ProgramRun run = play("shop_refusal.txt");
    expectClean(run);
    const json& refused = run.dump("refused");
    EXPECT_EQ(refused["texts"].value("ShopNotEnoughStars", std::string()), "Not enough stars");
    EXPECT_EQ(refused["texts"].value("ShopStarText", std::string()), "0");
    // The fallback 0 accepts a missing key as well as a stored 0; both mean that the character was
    // not bought.
    EXPECT_EQ(stored(refused, "unlock1", 0), 0);
    EXPECT_FALSE(run.dump("later")["texts"].contains("ShopNotEnoughStars"))
        << "the message goes after a short while";
    const json& lock = run.dump("lock-refused");
    EXPECT_EQ(lock["texts"].value("MenuNotEnoughStars", std::string()), "Not enough stars");
    EXPECT_TRUE(contains(lock["controls"], "TimeTrialLock")) << "still locked";
}

// Taps scripted 40 ms after the clicks store 40 (within 2 ms), shown with each tap; the nudges
// move it in 5 ms steps; the stored offset is what the next run's song is shifted by.
TEST_F(Scenario, CalibratingAtFortyMillisecondsLateStoresFortyAndTheNudgesMoveIt) {
    // At 1000 frames a second a frame lasts 1 ms. At the usual 60 it would last almost 17 ms, too
    // coarse for a tolerance of 2 ms.
    const ProgramRun run = play("calibration.txt", {"--fps", "1000"});
    expectClean(run);
    const json& opened = run.dump("opened");
    EXPECT_TRUE(contains(opened["controls"], "CalibrationTapPad"));
    EXPECT_EQ(opened["texts"].value("CalibrationOffsetText", std::string()), "Offset 0 ms");
    EXPECT_EQ(stored(opened, "audioOffsetMs", 0), 0) << "nothing stored before a calibration";

    const json& done = run.dump("calibrated");
    // The fallback 9999 lies far outside the tolerance, so a calibration that stored nothing
    // cannot pass as 40.
    const int offset = stored(done, "audioOffsetMs", 9999);
    EXPECT_NEAR(offset, 40, 2);
    // The texts are built from the value actually stored, so a result of 41 has to read "+41 ms"
    // in all three places. The plus sign is put in by hand because to_string gives none for
    // positive numbers.
    std::string shown(1, '+');
    shown += std::to_string(offset) + " ms";
    EXPECT_EQ(done["texts"].value("CalibrationStatus", std::string()), "Offset stored: " + shown);
    EXPECT_EQ(done["texts"].value("CalibrationOffsetText", std::string()), "Offset " + shown);
    EXPECT_EQ(done["texts"].value("CalibrationTapText", std::string()), "Tap 16 of 16: " + shown);

    // Measured from the stored offset and not from 40: a calibration that gave 41 must read 46
    // here.
    EXPECT_EQ(stored(run.dump("nudged"), "audioOffsetMs"), offset + 5);
    const json& menu = run.dump("menu");
    EXPECT_FALSE(contains(menu["controls"], "CalibrationTapPad"));
    EXPECT_TRUE(contains(menu["controls"], "CalibrateButton"));
}

// One script covers two refusals, first for taps that spread too far and then for too few of them.
// The key is looked up with contains, as even a stored 0 would be wrong.
TEST_F(Scenario, ACalibrationTooSpreadOrTooShortIsRefusedAndStoresNothing) {
    const ProgramRun run = play("calibration_refused.txt", {"--fps", "1000"});
    // A refusal is an ordinary outcome for the program: it logs a warning and still exits with 0.
    EXPECT_EQ(run.status, 0) << run.err;
    const json& refused = run.dump("refused");
    EXPECT_FALSE(refused["stored"].contains("audioOffsetMs"));
    EXPECT_EQ(refused["texts"].value("CalibrationStatus", std::string()),
              "Calibration refused: the taps spread over 100 ms (at most 80 ms). Nothing was "
              "stored.");
    const json& few = run.dump("too-few");
    EXPECT_FALSE(few["stored"].contains("audioOffsetMs"));
    EXPECT_EQ(few["texts"].value("CalibrationStatus", std::string()),
              "Calibration refused: 4 usable taps, at least 8 are needed. Nothing was stored.");
    EXPECT_NE(run.err.find("[warning] [Calibration] Calibration refused: the taps spread"),
              std::string::npos)
        << run.err;
}

// A stored offset beyond 500 ms reads as 500, with a warning, and a nudge cannot pass it.
TEST_F(Scenario, AStoredOffsetOutOfRangeIsClampedWithAWarning) {
    // 900 lies outside the range of -500 to 500, so the dumps have to show the limit and never the
    // seeded number.
    seedStore(data.path(), {{"audioOffsetMs", 900}});
    const ProgramRun run = testing_app::runScript(
        data.path(), std::string(kIntoTheMenu) +
                         "click SettingsButton\nclick CalibrateButton\nadvance 1 frame\ndump "
                         "opened\nclick CalibrationNudgeUp\n"
                         "dump up\nclick CalibrationNudgeDown\ndump down\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.dump("opened")["texts"].value("CalibrationOffsetText", std::string()),
              "Offset +500 ms");
    // The nudge up stays at the limit, and what is stored is now 500 and no longer 900.
    EXPECT_EQ(stored(run.dump("up"), "audioOffsetMs"), 500);
    // The step down starts from the clamped 500, so it gives 495; counting from the stored 900
    // would give 895, which clamps back to 500.
    EXPECT_EQ(stored(run.dump("down"), "audioOffsetMs"), 495);
    EXPECT_NE(run.err.find("audio offset 900 ms is outside -500 to 500 ms; using 500 ms"),
              std::string::npos)
        << run.err;
}

// One launch spans two days. Each claim is checked by its stored day number and balance, and the
// dump between the claims shows that the button stays away for the rest of the first day.
TEST_F(Scenario, TheDailyRewardIsClaimedOnTwoDaysInARow) {
    const ProgramRun run = play("daily_reward.txt");
    expectClean(run);
    EXPECT_TRUE(contains(run.dump("day-1")["controls"], "ButtonClaim"));
    const json& claimed1 = run.dump("claimed-day-1");
    const int dayOneStars = stored(claimed1, "Stars");
    EXPECT_GT(dayOneStars, 0);
    EXPECT_EQ(stored(claimed1, "LastReward"), 1);
    EXPECT_FALSE(contains(run.dump("later-day-1")["controls"], "ButtonClaim")) << "one claim a day";

    EXPECT_TRUE(contains(run.dump("day-2")["controls"], "ButtonClaim"));
    const json& claimed2 = run.dump("claimed-day-2");
    EXPECT_EQ(stored(claimed2, "LastReward"), 2);
    EXPECT_GT(stored(claimed2, "Stars"), dayOneStars);
    // The time is stored as text, which stored() would turn into its fallback, so it is read
    // directly. Its first ten characters are the date.
    const std::string when = claimed2["stored"].value("LastRewardTime", std::string());
    EXPECT_EQ(when.substr(0, 10), "2026-03-02") << when;
}

// Two launches on the same day: the first opens the calendar over the menu and claims day 1; the
// second finds nothing due and keeps the calendar shut until the menu's button opens it.
TEST_F(Scenario, TheCalendarOpensByItselfOnlyOnALaunchWithARewardDue) {
    const ProgramRun first = testing_app::runScript(
        data.path(),
        "wait scene 1 timeout 10\nadvance 10 frames\ndump launch\nclick ButtonClaim\n"
        "click ButtonCloseReward\nclick ButtonClose\nadvance 1 frame\ndump claimed\n");
    expectClean(first);
    EXPECT_TRUE(contains(first.dump("launch")["panels"], "DailyRewardsCanvas"));
    EXPECT_FALSE(contains(first.dump("claimed")["panels"], "DailyRewardsCanvas"));
    EXPECT_EQ(stored(first.dump("claimed"), "LastReward"), 1);

    // Runs in the directory the first launch left behind, so the claim of day 1 is already stored.
    // With a fresh directory a reward would be due and the calendar would open.
    const ProgramRun second = play("daily_reward_next_launch.txt");
    expectClean(second);
    const json& next = second.dump("next-launch");
    EXPECT_FALSE(contains(next["panels"], "DailyRewardsCanvas")) << "nothing to claim";
    EXPECT_TRUE(contains(next["controls"], "PlaySongButton"));
    const json& opened = second.dump("opened");
    EXPECT_TRUE(contains(opened["panels"], "DailyRewardsCanvas"));
    EXPECT_TRUE(contains(opened["controls"], "ButtonClose"));
    EXPECT_FALSE(contains(opened["controls"], "ButtonClaim"));
    // The first 13 characters are exactly "Come back in "; the time that follows depends on the
    // clock and is left out of the comparison.
    EXPECT_EQ(opened["texts"].value("TextTimeDue", std::string()).substr(0, 13), "Come back in ");
    EXPECT_FALSE(contains(second.dump("closed")["panels"], "DailyRewardsCanvas"));
}

// Two counters tell the passes apart. TotalHit goes on for the whole run, while platformHitCount
// begins again at the start platform, so the two are equal in the first pass and far apart in the
// next.
TEST_F(Scenario, TheBotPlaysAWholeSongPassThroughTheStartPlatformWithoutAMiss) {
    seedStore(data.path(), kReturningPlayer);
    const std::string script =
        std::string(kIntoTheMenu) +
        "click DistanceModeButton\nclick Map0Button\nclick PlaySongButton\nbot on\nwait hits 190 "
        "timeout 120\ndump late-in-the-pass\n"
        "advance 6 seconds\ndump next-pass\n";
    // 30 frames a second keeps it short; the hops land on the same beats at any rate.
    const ProgramRun run = testing_app::runScript(data.path(), script, {"--fps", "30"});
    expectClean(run);
    const json& late = run.dump("late-in-the-pass");
    const json& next = run.dump("next-pass");
    EXPECT_EQ(late["platformHitCount"], late["TotalHit"]) << "still in the first pass";
    EXPECT_LT(next["platformHitCount"].get<int>(), 10) << "the \"Start\" platform counts afresh";
    EXPECT_GT(next["TotalHit"].get<int>(), 193) << "past the last beat of the 192-beat song";
    EXPECT_EQ(next["bot"]["misses"], 0);
    EXPECT_EQ(next["bot"]["perfect"], next["bot"]["landings"]);
    EXPECT_EQ(next["gameState"], 2);
    // The checks below read fields of the track, so it has to be an object and not null first.
    ASSERT_TRUE(late["music"]["track"].is_object());
    EXPECT_EQ(next["music"]["track"]["playing"], true);
    // The song position gives a second proof of the new pass: over 80 s in the first dump, then
    // under 10 s although more time has passed.
    EXPECT_LT(next["music"]["track"]["time"].get<double>(), 10.0)
        << "the music restarted from its first beat";
    EXPECT_GT(late["music"]["track"]["time"].get<double>(), 80.0);
}

// Both services start out unavailable. The lack of a video must open a notice without taking the
// focus or counting as a show, and the sign-in must still work afterwards.
TEST_F(Scenario, WithoutVideosOrSignInTheGameSaysSoAndGoesOn) {
    const ProgramRun run = play("no_fill_and_sign_in.txt");
    expectClean(run);
    EXPECT_EQ(run.dump("menu")["gameServices"]["signedIn"], false);
    const json& noVideo = run.dump("no-video");
    EXPECT_TRUE(contains(noVideo["panels"], "RewardedPanel"));
    EXPECT_TRUE(noVideo["ads"]["fullScreen"].is_null());
    EXPECT_EQ(noVideo["ads"]["shows"]["first"]["video"], 0);
    EXPECT_EQ(noVideo["ads"]["shows"]["second"]["video"], 0);
    EXPECT_EQ(noVideo["focus"], true);
    // The fallback -1 shows that no balance was ever written, which is stricter than a balance of
    // 0.
    EXPECT_EQ(stored(noVideo, "Stars"), -1) << "no video, no stars";
    EXPECT_FALSE(contains(run.dump("notice-closed")["panels"], "RewardedPanel"));
    EXPECT_EQ(run.dump("signed-in")["gameServices"]["signedIn"], true);
}

TEST_F(Scenario, AVideoFromTheMenuHoldsTheFocusThenPaysStars) {
    const ProgramRun run = play("video_for_stars.txt");
    expectClean(run);
    const json& playing = run.dump("playing");
    EXPECT_EQ(playing["focus"], false);
    EXPECT_EQ(playing["timeScale"], 0.0);
    EXPECT_EQ(playing["ads"]["fullScreen"]["format"], "video");
    EXPECT_EQ(playing["watchVid"], 1) << "this video pays stars, not a revive";
    const json& paid = run.dump("paid");
    EXPECT_EQ(paid["focus"], true);
    EXPECT_EQ(paid["timeScale"], 1.0);
    EXPECT_EQ(stored(paid, "Stars"), 10);
    // Both numbers are frame counts of the same run, so their difference is how long the ad
    // lasted: 1.5 s at 60 frames a second are 90 frames, with 86 to 94 accepted for the steps of
    // the script around it.
    const int held = paid["frame"].get<int>() - playing["frame"].get<int>();
    EXPECT_GE(held, 90 - 4) << "the ad held the focus for its 1.5 s";
    EXPECT_LE(held, 90 + 4);
}

// The error is pasted straight after "bot on" in the script, so it brings its own leading space;
// an empty one leaves the command without an error. The perfect flag counts only when lands is
// true.
struct AimCase {
    const char* name;
    const char* error;
    bool lands;
    bool perfect;
};

class BotAim : public ::testing::TestWithParam<AimCase> {};

TEST_P(BotAim, ASidewaysErrorGradesOrMissesTheLandings) {
    const AimCase& c = GetParam();
    TempDir data;
    seedStore(data.path(), kReturningPlayer);
    const std::string script =
        std::string(kIntoTheMenu) +
        "click DistanceModeButton\nclick Map0Button\nclick PlaySongButton\nbot on" + c.error +
        "\nadvance 10 seconds\ndump aimed\n";
    const ProgramRun run = testing_app::runScript(data.path(), script);
    expectClean(run);
    const json& bot = run.dump("aimed")["bot"];
    if (c.lands) {
        EXPECT_EQ(bot["misses"], 0);
        EXPECT_GE(bot["landings"].get<int>(), 10);
        // The same error applies to the whole run, so the landings are expected to be all perfect
        // or none. The zero is wrapped in json to give both branches of the conditional one type.
        EXPECT_EQ(bot["perfect"], c.perfect ? bot["landings"] : json(0));
    } else {
        // A single miss is expected although 10 s have gone by, because the run stops at the fall
        // and waits in state 1.
        EXPECT_EQ(bot["misses"], 1);
        EXPECT_EQ(run.dump("aimed")["gameState"], 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Errors, BotAim,
                         ::testing::Values(AimCase{"OnTheCentre", "", true, true},
                                           AimCase{"WithinThePerfectRadius", " error 0.3", true,
                                                   true},
                                           AimCase{"BesideTheCentre", " error -0.8", true, false},
                                           AimCase{"OffThePlatform", " error 1.2", false, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Both directories get the same progress and differ only in their path, so the output must not
// depend on where the data lies or on when the program ran.
TEST_F(Scenario, SameSeedAndScriptGiveTheSameBytes) {
    seedStore(data.path(), kReturningPlayer);
    TempDir other;
    seedStore(other.path(), kReturningPlayer);
    const std::string script = testing_app::scenario("restart_and_rate_us.txt");
    const ProgramRun a = testing_app::runScript(data.path(), script, {"--seed", "7"});
    const ProgramRun b = testing_app::runScript(other.path(), script, {"--seed", "7"});
    expectClean(a);
    // Two empty outputs would be equal as well, so the comparison needs this check to mean
    // something.
    EXPECT_FALSE(a.out.empty());
    EXPECT_EQ(a.out, b.out);
}

// The status tells the kinds of failure apart: 2 for a script that cannot be read, 1 for one that
// fails while it is being played.
struct BadScript {
    const char* name;
    const char* script;
    int status;
    const char* message;  // the whole first line of stderr that says why
    bool dumpsBefore;     // whether dumps before the failure were printed
};

class ScriptFailure : public ::testing::TestWithParam<BadScript> {};

TEST_P(ScriptFailure, StopsWithTheLineAndAClearMessage) {
    const BadScript& c = GetParam();
    TempDir data;
    // Nothing is seeded, so the scripts meet the game as a fresh install.
    const ProgramRun run = testing_app::runScript(data.path(), c.script);
    EXPECT_EQ(run.status, c.status);
    // The newline pins the end of the message, so further words after it on the line would fail,
    // while log lines before or after it do no harm.
    EXPECT_NE(run.err.find(std::string(c.message) + "\n"), std::string::npos) << run.err;
    EXPECT_EQ(!run.out.empty(), c.dumpsBefore) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptFailure,
    ::testing::Values(
        BadScript{"UnknownCommand", "dump\nadvance 1 frame\nfly away\n", 2,
                  "velmora: script line 3: unknown command \"fly\" (commands: advance, wait, "
                  "press, move, release, click, focus, pause, resume, ads, signin, clock, bot, "
                  "dump, tap, song, quit)",
                  false},
        BadScript{"NoSuchControl", "dump\nwait scene 1 timeout 10\nclick NoSuchControl\n", 1,
                  "velmora: script line 3: no control named \"NoSuchControl\" (velmora "
                  "--headless --list-controls lists them)",
                  true},
        BadScript{"HiddenControl", "wait scene 1 timeout 10\nadvance 10 frames\nclick BuyButton\n",
                  1, "velmora: script line 3: control \"BuyButton\" is not showing", false},
        BadScript{"NotAControl", "wait scene 1 timeout 10\nclick GameManager\n", 1,
                  "velmora: script line 2: \"GameManager\" is not a control (it has no button)",
                  false},
        BadScript{"ClickUnderAnAd",
                  "wait scene 1 timeout 10\nadvance 10 frames\nclick ButtonCloseWindow\n"
                  "click WatchVideoButton\nadvance 2 frames\nclick ShopButton\n",
                  1,
                  "velmora: script line 6: a full-screen ad covers the screen; \"wait focus\" "
                  "until it closes",
                  false},
        BadScript{"TapWithoutTheCalibrationScreen",
                  "wait scene 1 timeout 10\nadvance 10 frames\nclick ButtonCloseWindow\n"
                  "tap CalibrationTapPad at-click-offset 40\n",
                  1,
                  "velmora: script line 4: tap \"CalibrationTapPad\" at-click-offset needs the "
                  "calibration screen open and taking taps (click CalibrateButton first)",
                  false},
        BadScript{"WaitTimesOut",
                  "# the menu waits for a player\ndump\nwait state Gameplay timeout 2\n", 1,
                  "velmora: script line 3: wait state Gameplay timed out: still not so after 2 s "
                  "(120 frames)",
                  true}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
