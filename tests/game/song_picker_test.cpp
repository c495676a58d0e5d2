// The menu's song picker in the real game: bundled and imported songs behind two arrows, each
// with its tempo, length and own stars; the choice stored and started on again; a song whose file
// went leaves the list and keeps its stars.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "audio/SongLibrary.h"
#include "helpers/TempDir.h"
#include "menu/SongHolder.h"
#include "menu/SongPicker.h"
#include "music/SongFiles.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Store.h"
#include "platform/engine/Ui.h"
#include "platform/services/Analytics.h"
#include "platform/services/AppLifetime.h"
#include "platform/services/UrlOpener.h"
#include "scenes/GameScenes.h"
#include "track/LevelGenerator.h"

namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;

// Two songs in the data directory's music folder, listed in file-name order after the bundled
// records: one named by its title tag at a fractional tempo, one by its file's stem.
class SongPickerGame : public ::testing::Test {
  protected:
    testhelp::TempDir dir{"picker"};
    engine::MemoryStore store;
    services::RecordingAnalytics events;
    services::RecordingUrlOpener urls;
    services::RecordingAppLifetime life;
    std::optional<engine::Engine> e;
    game::SongPicker* picker = nullptr;

    fs::path music() const { return dir / "Music"; }

    void SetUp() override {
        fs::create_directories(music());
        musictest::writeSong(music() / "a_song.wav", 96.0);
        musictest::writeSong(music() / "b_song.wav", 123.7, "Bright Steps");
        game::SongLibrary::setMusicFolders({music()}, dir / "music_cache.json");
        store.setInt("firstTime", 1);  // past the first-run tutorial
    }

    void TearDown() override {
        e.reset();
        resetGameStatics();
        game::SongLibrary::setMusicFolders({}, {});
        game::SongLibrary::forgetLoaded();
        services::setAnalytics(nullptr);
        services::setUrlOpener(nullptr);
        services::setAppLifetime(nullptr);
    }

    // A start of the program on the same store: the songs read afresh, the game booted into
    // its menu, and what would cover the picker (the day's calendar) closed.
    void start() {
        e.reset();
        resetGameStatics();
        game::SongLibrary::forgetLoaded();
        e.emplace(quietEngineOptions(11));
        e->setStore(&store);
        services::setAnalytics(&events);
        services::setUrlOpener(&urls);
        services::setAppLifetime(&life);
        scenes::registerGameScenes(*e);
        e->scenes().loadNow(scenes::kStartSceneIndex);
        for (int i = 0; i < 600 && e->scenes().activeScene() != scenes::kGameSceneIndex; ++i)
            e->step(kFrame);
        ASSERT_EQ(e->scenes().activeScene(), scenes::kGameSceneIndex);
        for (int i = 0; i < 30; ++i)
            e->step(kFrame);
        if (e->find("ButtonCloseWindow")) click("ButtonCloseWindow");
        picker = e->findFirst<game::SongPicker>();
        ASSERT_NE(picker, nullptr);
    }

    void click(const char* name) {
        ASSERT_EQ(engine::clickButton(*e, name), engine::ClickResult::Clicked) << name;
        e->step(kFrame);
    }

    game::SongHolder& menu() { return *game::SongHolder::Instance; }
    std::string shown() const { return e->find("SongName")->getComponent<engine::Text>()->text; }
    std::string textOf(const char* name) const {
        return e->find(name)->getComponent<engine::Text>()->text;
    }
    int litStars() {
        int lit = 0;
        for (const auto& star : menu().stars)
            if (star->color == menu().activeStars) ++lit;
        return lit;
    }
    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        for (const game::SongRef& s : picker->songs)
            names.push_back(s->name);
        return names;
    }
    void pickByName(const std::string& name) {
        for (std::size_t i = 0; i < picker->songs.size() && shown() != name; ++i)
            click("SongNextButton");
        ASSERT_EQ(shown(), name);
    }
};

TEST_F(SongPickerGame, ArrowsStepThroughEverySongInAStableOrderAndWrap) {
    store.setInt("Bright StepsStars", 2);
    start();
    const std::vector<std::string> order{"Amber Drift", "Neon Steps", "Skyline Rush", "a_song",
                                         "Bright Steps"};
    ASSERT_EQ(listed(), order);
    EXPECT_EQ(shown(), "Neon Steps");  // nothing chosen yet: the default song

    // Forward from the default round to it again, then one back past the first.
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < order.size(); ++i) {
        click("SongNextButton");
        seen.push_back(shown());
        EXPECT_EQ(menu().song->name, shown());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Skyline Rush", "a_song", "Bright Steps",
                                              "Amber Drift", "Neon Steps"}));
    click("SongPreviousButton");
    click("SongPreviousButton");
    EXPECT_EQ(shown(), "Bright Steps");
    click("SongNextButton");
    EXPECT_EQ(shown(), "Amber Drift");

    struct Shown {
        const char* name;
        const char* tempo;
        const char* length;
        int stars;
    };
    for (const Shown& want :
         {Shown{"Bright Steps", "123.7 BPM", "0:12", 2}, Shown{"a_song", "96.0 BPM", "0:12", 1},
          Shown{"Skyline Rush", "128 BPM", nullptr, 1}}) {
        pickByName(want.name);
        EXPECT_EQ(textOf("SongTempoText"), want.tempo) << want.name;
        if (want.length) {
            EXPECT_EQ(textOf("SongLengthText"), want.length) << want.name;
        }
        EXPECT_EQ(litStars(), want.stars) << want.name;
    }
}

TEST_F(SongPickerGame, TheChoiceIsStoredAndTheNextStartPlaysIt) {
    start();
    pickByName("Bright Steps");
    EXPECT_EQ(store.getString("song"), "Bright Steps");

    start();
    EXPECT_EQ(shown(), "Bright Steps");
    EXPECT_EQ(textOf("SongTempoText"), "123.7 BPM");
    click("DistanceModeButton");
    click("Map0Button");
    click("PlaySongButton");
    const game::LevelGenerator* level = game::LevelGenerator::Instance();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->currentSong, nullptr);
    EXPECT_EQ(level->currentSong->name, "Bright Steps");
    EXPECT_TRUE(level->currentSong->exactBeat());
}

TEST_F(SongPickerGame, ASongWhoseFileWentLeavesTheListAndKeepsItsStars) {
    store.setString("song", "Bright Steps");
    store.setInt("Bright StepsStars", 3);
    start();
    EXPECT_EQ(shown(), "Bright Steps");
    EXPECT_EQ(litStars(), 3);

    fs::remove(music() / "b_song.wav");
    start();
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"Amber Drift", "Neon Steps", "Skyline Rush", "a_song"}));
    EXPECT_EQ(shown(), "Neon Steps");
    EXPECT_EQ(store.getInt("Bright StepsStars"), 3);
    int said = 0;
    for (const auto& line : e->log().lines())
        if (line.text.find("\"Bright Steps\" is no longer among the songs") != std::string::npos)
            ++said;
    EXPECT_EQ(said, 1);
}

TEST(SongPickerLabels, TempoAndLengthReadAsAPlayerReadsThem) {
    struct Case {
        double period;
        int bpm;
        float seconds;
        const char* tempo;
        const char* length;
    };
    for (const Case& c : {Case{60.0 / 123.7, 124, 185.9f, "123.7 BPM", "3:05"},
                          Case{0.0, 120, 59.99f, "120 BPM", "0:59"},
                          Case{60.0 / 174.998, 175, 600.0f, "175.0 BPM", "10:00"},
                          Case{0.0, 100, 0.0f, "100 BPM", "0:00"}}) {
        game::Song song;
        song.beatPeriod = c.period;
        song.BPM = c.bpm;
        song.song = engine::AudioClip::lengthOnly("clip", c.seconds);
        EXPECT_EQ(game::SongPicker::tempoLabel(song), c.tempo);
        EXPECT_EQ(game::SongPicker::lengthLabel(song), c.length);
    }
}

}  // namespace
