// The coordinator's game services and share: sign-in toggling and its log lines, the screens,
// the score reported for each mode (and nothing while signed out), the leaderboards kept on disk,
// and the share's exact steps and message.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "AdsKit.h"
#include "GameStatics.h"
#include "helpers/QuietEngine.h"
#include "platform/engine/Engine.h"
#include "platform/services/AndroidBridge.h"
#include "platform/services/GameServices.h"
#include "run/GameManager.h"
#include "services/LeaderboardIds.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Each test gets a fresh engine with the coordinator already started. The simulated services are
// reached through free functions, outside the engine, so their state could carry over from test to
// test; TearDown resets them together with the game's statics.
class GameServices : public ::testing::Test {
  protected:
    engine::Engine e{testhelp::quietOptions()};
    game::_ads_manager* ads = nullptr;

    // The statics are cleared before the coordinator is built so that it does not start from
    // values an earlier test left. The single step lets its start run, so a test body begins
    // signed out, with one silent sign-in already in the log and a delayed call pending.
    void SetUp() override {
        resetGameStatics();
        ads = &buildCoordinator(e);
        e.step(kFrame);  // the start: configured, silently signed in, signed out at once
    }
    void TearDown() override {
        resetGameStatics();
        resetServices();
    }
    int lines(std::string_view text) { return logLines(e, text); }
};

// The two loops bracket the three-second delay. With the step in SetUp, 170 more frames reach
// 171/60 = 2.85 s, before the delayed sign-in; the next 20 reach 191/60 = 3.18 s, after it.
TEST_F(GameServices, TheStartSignsOutAndTheSignInThreeSecondsLaterTogglesItOn) {
    EXPECT_EQ(lines("(Pennerby) Signed in!"), 1) << "the silent attempt";
    EXPECT_FALSE(services::gameServicesSimulation().signedIn());
    ASSERT_NE(services::socialPlatform(), nullptr) << "the client is the social platform";
    for (int i = 0; i < 170; ++i)
        e.step(kFrame);
    EXPECT_EQ(lines("Signin Button Clicked"), 0) << "not before 3 s";
    for (int i = 0; i < 20; ++i)
        e.step(kFrame);
    EXPECT_EQ(lines("Signin Button Clicked"), 1);
    EXPECT_TRUE(services::gameServicesSimulation().signedIn());
}

TEST_F(GameServices, SignInTogglesAndReportsFailureWhileSignedInItSignsOutWithNoScreen) {
    // Cancels the delayed call left pending by the start, so that only the Signin calls below can
    // change the state or add log lines.
    ads->cancelInvoke(&game::_ads_manager::init);
    auto& gs = services::gameServicesSimulation();
    gs.setSignInSucceeds(false);
    ads->Signin();
    EXPECT_FALSE(gs.signedIn());
    EXPECT_EQ(lines("(Pennerby) Sign-in failed..."), 1);
    gs.setSignInSucceeds(true);
    ads->Signin();
    EXPECT_TRUE(gs.signedIn());
    // The count covers the whole log: one line from the silent attempt in SetUp and one from the
    // second Signin here.
    EXPECT_EQ(lines("(Pennerby) Signed in!"), 2);
    ads->Signin();
    EXPECT_FALSE(gs.signedIn());
    EXPECT_EQ(gs.screenShowing(), "");
    EXPECT_EQ(lines("Signin Button Clicked"), 3);
}

TEST_F(GameServices, ScreensShowOnlyWhileSignedIn) {
    ads->cancelInvoke(&game::_ads_manager::init);
    auto& gs = services::gameServicesSimulation();
    ads->ShowLeaderBoard();
    ads->ShowAchievements();
    EXPECT_EQ(gs.screenShowing(), "");
    // Both refusals log the same text, the leaderboard's included, so the two calls add up to 2.
    EXPECT_EQ(lines("Cannot show Achievements, not logged in"), 2);
    signInNow(*ads);
    ads->ShowLeaderBoard();
    EXPECT_EQ(gs.screenShowing(), "leaderboards");
    gs.closeScreen();
    ads->ShowAchievements();
    EXPECT_EQ(gs.screenShowing(), "achievements");
}

struct ReportCase {
    const char* name;
    std::int32_t mode;
    bool signedIn;
    std::int64_t value;  // reported
    const char* board;   // "" when nothing is reported
};

class Reports : public GameServices, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(Reports, EachModeReportsItsRecordToItsBoard) {
    const ReportCase& c = GetParam();
    engine::Store& store = e.store();
    // The three records differ even after truncation (41, 935 and 12), so a mode that reads the
    // wrong one fails on the value. The time of 12.99 also tells truncation from rounding, which
    // would report 13.
    store.setInt("bestDistance", 41);
    store.setInt("bestScore", 935);
    store.setFloat("bestTime", 12.99f);
    ads->cancelInvoke(&game::_ads_manager::init);
    if (c.signedIn) signInNow(*ads);
    game::GameManager::gameMode = c.mode;
    ads->reportScore();
    const auto reports = services::leaderboardReports();
    if (std::string(c.board).empty()) {
        EXPECT_TRUE(reports.empty());
        return;
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].leaderboardId, c.board);
    EXPECT_EQ(reports[0].value, c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Reports,
    ::testing::Values(
        ReportCase{"Distance", 0, true, 41, game::LeaderboardIds::leaderboard_distance_mode},
        ReportCase{"TimeTrialTruncated", 1, true, 12, game::LeaderboardIds::leaderboard_time_trail},
        ReportCase{"Impossible", 2, true, 935, game::LeaderboardIds::leaderboard_impossible_mode},
        ReportCase{"FourthModeReportsTheBestTime", 3, true, 12,
                   game::LeaderboardIds::leaderboard_time_trail},
        ReportCase{"SignedOutSendsNothing", 0, false, 0, ""},
        ReportCase{"SignedOutTimeTrialSendsNothing", 1, false, 0, ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Leaderboards, ReportsOutliveTheProgramInTheDataDirectory) {
    // The process id keeps test runs going at the same time out of each other's directory, and
    // remove_all clears what an earlier run with the same id may have left.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("velmora-boards-" + std::to_string(static_cast<long long>(::getpid())));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::Log log;
    log.setEcho(false);
    resetServices();
    services::openLeaderboards(dir, &log);
    auto& client = services::gameServices();
    client.initialize(client.defaultConfiguration());
    client.authenticate(false, nullptr);
    // An id with a quote and a statement in it is kept as it is, never run.
    const std::string odd = "board'); DROP TABLE reports; --";
    bool result = false;
    // The callback writes to a local by reference and the result is read on the next line, so the
    // test relies on the report being finished before reportScore returns.
    client.reportScore(7, odd, [&](bool ok) { result = ok; });
    EXPECT_TRUE(result);
    client.reportScore(19, game::LeaderboardIds::leaderboard_distance_mode, nullptr);
    // The lower score comes second: the list keeps both reports, while bestScore must still answer
    // 19, not the latest 11.
    client.reportScore(11, game::LeaderboardIds::leaderboard_distance_mode, nullptr);

    services::openLeaderboards({}, nullptr);  // as a program that ends
    EXPECT_TRUE(services::leaderboardReports().empty());
    services::openLeaderboards(dir, &log);  // and starts again
    const auto reports = services::leaderboardReports();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].leaderboardId, odd);
    EXPECT_EQ(services::bestScore(game::LeaderboardIds::leaderboard_distance_mode), 19);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
    EXPECT_TRUE(std::filesystem::exists(dir / services::kLeaderboardsFileName));
    // Closing comes before remove_all, so that the directory is not deleted under an open store,
    // and before the log that the store was given goes out of scope.
    services::openLeaderboards({}, nullptr);
    resetServices();
    std::filesystem::remove_all(dir);
}

TEST_F(GameServices, TheShareSendsTheChallengeToTheMessengerThroughTheChooser) {
    ads->storePageUrl = "https://velmora.example/store";
    ads->ShareAndroid();
    const auto& bridge = services::simulatedAndroidBridge();
    ASSERT_EQ(bridge.shares().size(), 1u);
    const services::Share& s = bridge.shares()[0];
    EXPECT_EQ(s.subject, "I challenge you to beat my high score in Impossible mode");
    EXPECT_EQ(s.text,
              "I challenge you to beat my high score in Impossible mode. Get the Velmora game from "
              "the link below. \nCheers\n\nhttps://velmora.example/store");
    EXPECT_EQ(s.package, "com.whatsapp");
    EXPECT_EQ(s.chooserTitle, "Share your high score");
    EXPECT_TRUE(bridge.shareShowing());

    // The bridge gives each object a number in the order it is obtained: #2 is the intent that the
    // setters fill, #3 the current activity, #4 the chooser. The whole list is compared, so an
    // extra, missing or reordered call fails the test.
    const std::vector<std::string> steps = {
        "class android.content.Intent -> #1",
        "new android.content.Intent -> #2",
        "static android.content.Intent.ACTION_SEND = \"android.intent.action.SEND\"",
        "call #2.setAction(\"android.intent.action.SEND\")",
        "call #2.setType(\"text/plain\")",
        "static android.content.Intent.EXTRA_SUBJECT = \"android.intent.extra.SUBJECT\"",
        "call #2.putExtra(\"android.intent.extra.SUBJECT\", \"" + s.subject + "\")",
        "static android.content.Intent.EXTRA_TEXT = \"android.intent.extra.TEXT\"",
        "call #2.putExtra(\"android.intent.extra.TEXT\", \"" + s.text + "\")",
        "call #2.setPackage(\"com.whatsapp\")",
        "static org.velmora.engine.PlayerActivity.currentActivity -> #3",
        "static call android.content.Intent.createChooser(#2, \"Share your high score\") -> #4",
        "call #3.startActivity(#4)",
    };
    EXPECT_EQ(bridge.steps(), steps);
}

TEST_F(GameServices, WithoutTheAndroidRuntimeTheShareDoesNothing) {
    // Even the first step, the class lookup, must be skipped: an empty step list shows that the
    // bridge is asked for nothing.
    services::simulatedAndroidBridge().setAvailable(false);
    ads->ShareAndroid();
    EXPECT_TRUE(services::simulatedAndroidBridge().steps().empty());
    EXPECT_TRUE(services::simulatedAndroidBridge().shares().empty());
}

}  // namespace
