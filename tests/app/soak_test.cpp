// Long play: the real game as the headless runner drives it, for two hours of game time at the
// 60 fps step. The autoplay bot plays every mode in turn, long stretches of perfect hops, then a
// fall and a revive by video, a fall and a game over, an immediate restart, a fall, a game over
// with the rate-us prompt declined, and back to the menu; twice over. Along the way:
// - the track always holds exactly its platforms while a run is on;
// - the scene's objects do not pile up (pools, pickups, effects) and memory stays flat after the
//   warm-up;
// - nothing is logged as an error, and the progress is stored in a real store file.
//
// Release builds only: under the sanitizers the same play takes many minutes. scripts/test runs
// it on the release build.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "audio/SongLibrary.h"
#include "helpers/TempDir.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PageAllocator.h"
#include "platform/engine/SqliteStore.h"
#include "run/GameManager.h"
#include "scenes/GameScenes.h"
#include "track/LevelGenerator.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr double kGameSeconds = 2 * 60 * 60;
// Resident memory may move by this much after the warm-up: allocator noise, not growth.
constexpr long kFlatKilobytes = 1024;

long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One mode's turn; `perfect` seconds of perfect hops first.
std::string turn(const std::string& modeButton, int perfect) {
    // The revive and result panels rise into place before a finger can reach their buttons.
    const std::string fall = "bot on error 3\nwait state Lost timeout 60\nadvance 0.5 seconds\n";
    const std::string afterAd = "advance 0.5 seconds\nwait focus timeout 10\n";
    return "click " + modeButton + "\nclick Map0Button\nclick PlaySongButton\nbot on\n" +
           "advance " + std::to_string(perfect) + " seconds\n" + fall +
           // revived by a video, then a game over
           "ads video finished\nclick VideoReviveButton\nwait focus timeout 10\n"
           "wait showing PlayButton timeout 10\nclick PlayButton\nbot on\nadvance 20 seconds\n" +
           fall + "click NoThanksButton\nwait showing GameOverResult timeout 10\n" + afterAd +
           // at once again, then the second game over: the rate-us prompt, declined
           "click RestartButton\nwait state Gameplay timeout 20\nbot on\nadvance 20 seconds\n" +
           fall + "click NoThanksButton\n" + afterAd +
           "wait showing RateUsPanel timeout 10\nclick RateLaterButton\n" + afterAd +
           "wait showing GameOverResult timeout 10\n"
           // to the menu: the bot lets go, so the next run's first touch is a new press
           "bot off\nclick MenuButton\nwait scene 1 timeout 20\nadvance 10 frames\n";
}

std::string soakScript() {
    // Each turn's falls, revive, restart and menu take about 40 s on top of its perfect play.
    const int turns = 8;
    const int perfect = static_cast<int>(kGameSeconds / turns) - 40;
    std::string s =
        "wait scene 1 timeout 10\nads show-seconds 0.2\nadvance 10 frames\nclick ButtonClaim\n"
        "click ButtonCloseReward\nadvance 2 frames\nclick ButtonClose\nadvance 2 frames\n";
    for (int round = 0; round < 2; ++round)
        for (const char* mode : {"DistanceModeButton", "TimeTrialModeButton",
                                 "ImpossibleModeButton", "SciFiModeButton"})
            s += turn(mode, perfect);
    return s;
}

TEST(Soak, TwoHoursOfGameTimeAcrossRestartsRevivesAndGameOversInEveryMode) {
    if (kSanitized) GTEST_SKIP() << "a release build runs this (scripts/test does)";
#ifndef NDEBUG
    GTEST_SKIP() << "a release build runs this (scripts/test does)";
#endif
    testhelp::TempDir folder("soak");
    ASSERT_TRUE(folder.made());
    const fs::path& dir = folder.path();

    engine::EngineOptions options;
    options.echoLog = false;
    options.seed = 5;
    engine::Engine e(options);
    // A bounded buffer of recent lines fills up over two hours of beats; that is not growth.
    e.log().setCapacity(200);
    auto store = engine::SqliteStore::open(dir / "progress.db", e.log());
    // A returning player who owns every mode and map.
    for (const char* key :
         {"firstTime", "Menututorial", "Modetutorial", "Maptutorial", "Abouttutorial",
          "unlockmode0", "unlockmode1", "unlockmode2", "unlockmap0", "unlockmap1"})
        store->setInt(key, 1);
    store->setInt("Tutorial", 0);
    store->setInt("Stars", 1000);
    e.setStore(store.get());
    scenes::registerGameScenes(e);
    e.scenes().loadNow(scenes::kStartSceneIndex);

    std::string error;
    app::ScriptRunner runner(app::parseScript(soakScript(), &error), app::ScriptRunner::Options{});
    ASSERT_TRUE(error.empty()) << error;

    // The first round through the modes warms up; the second must need nothing more.
    constexpr auto kWarmUpFrames = static_cast<std::int64_t>(kGameSeconds * 60 / 2);
    std::int64_t frames = 0, runFrames = 0;
    std::size_t platforms = 0;
    // The scene's objects during runs swing as pickups and effects come and go; neither the floor
    // nor the top of the swing may rise from the first round to the second.
    std::size_t warmLow = SIZE_MAX, warmHigh = 0, laterLow = SIZE_MAX, laterHigh = 0;
    long residentWarm = 0, residentLater = 0;
    // One song's samples at most, whatever the worker's timing: the largest of the bundled ones.
    std::size_t songBytes = 0, mostMapped = 0;
    for (const game::SongRef& song : game::SongLibrary::loadAll("Songs", e.log()))
        if (song && song->song)
            songBytes = std::max(songBytes, song->song->frameCount() *
                                                static_cast<std::size_t>(song->song->channels) *
                                                sizeof(std::int16_t));
    while (runner.beforeFrame(e)) {
        e.step(1.0f / 60.0f);
        ++frames;
        const game::GameManager* gm = game::GameManager::Instance();
        const game::LevelGenerator* level = game::LevelGenerator::Instance();
        if (gm && level && gm->gameState == game::GameState::Gameplay) {
            ++runFrames;
            if (platforms == 0) platforms = level->platformList.size();
            ASSERT_EQ(level->platformList.size(), platforms) << "at frame " << frames;
        }
        if (frames % 600 != 0) continue;
        const bool running = gm && gm->gameState == game::GameState::Gameplay;
        const bool warm = frames <= kWarmUpFrames;
        if (running) {
            const std::size_t objects = e.objectCount();
            std::size_t& low = warm ? warmLow : laterLow;
            std::size_t& high = warm ? warmHigh : laterHigh;
            low = std::min(low, objects);
            high = std::max(high, objects);
        }
        long& resident = warm ? residentWarm : residentLater;
        resident = std::max(resident, residentKilobytes());
        mostMapped = std::max(mostMapped, engine::pages::mappedBytes());
    }
    ASSERT_FALSE(runner.failed()) << runner.error();
    EXPECT_GE(frames, static_cast<std::int64_t>(kGameSeconds * 60)) << "less than two hours";
    EXPECT_GT(runFrames, frames * 9 / 10) << "most of the time is spent running";
    EXPECT_GT(platforms, 0u);
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0u)
        << (e.log().lines().empty() ? "" : e.log().lines().back().text);
    EXPECT_LE(laterLow, warmLow + 10) << "the scene's objects pile up between runs";
    EXPECT_LE(laterHigh, warmHigh + warmHigh / 50) << "the scene's objects pile up during runs";
    EXPECT_LE(residentLater - residentWarm, kFlatKilobytes)
        << "resident memory grew from " << residentWarm << " kB to " << residentLater << " kB";
    EXPECT_GT(songBytes, 0u);
    EXPECT_LE(mostMapped, songBytes) << "more than one song's samples held at once";
    RecordProperty("frames", static_cast<int>(frames));
    RecordProperty("objects_low", static_cast<int>(laterLow));
    RecordProperty("objects_high", static_cast<int>(laterHigh));
    RecordProperty("resident_kb", static_cast<int>(residentLater));
    RecordProperty("growth_kb", static_cast<int>(residentLater - residentWarm));

    e.setStore(nullptr);
    store.reset();
}

}  // namespace
