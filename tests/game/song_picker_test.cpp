// The menu's song picker in the real game: bundled and imported songs behind two arrows, each
// with its tempo, length and own stars; the choice stored and started on again; a song whose file
// went leaves the list and keeps its stars.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "GameFixture.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "audio/SongLibrary.h"
#include "audio/SoundManager.h"
#include "helpers/QuietEngine.h"
#include "helpers/TempDir.h"
#include "menu/SongHolder.h"
#include "menu/SongPicker.h"
#include "music/SongFiles.h"
#include "music/SongImport.h"
#include "platform/engine/AudioLoader.h"
#include "platform/engine/AudioSource.h"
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
    // Declared outside the engine and before it: start() hands its address to each new engine, so
    // what one start stores is there for the next.
    engine::MemoryStore store;
    services::RecordingAnalytics events;
    services::RecordingUrlOpener urls;
    services::RecordingAppLifetime life;
    std::optional<engine::Engine> e;
    // Belongs to the scene of the current engine. start() looks it up again, and a test that loads
    // the scene by itself has to do the same before using listed() or pickByName().
    game::SongPicker* picker = nullptr;

    fs::path music() const { return dir / "Music"; }

    void SetUp() override {
        fs::create_directories(music());
        musictest::writeSong(music() / "a_song.wav", 96.0);
        musictest::writeSong(music() / "b_song.wav", 123.7, "Bright Steps");
        // The cache lies in the test's own directory, so analysis results last across start()
        // calls within one test and never reach another. doubtedSong() writes to the same file.
        game::SongLibrary::setMusicFolders({music()}, dir / "music_cache.json");
        store.setInt("firstTime", 1);  // past the first-run tutorial
    }

    void TearDown() override {
        // The engine goes first, while the services and song settings are still in place. The
        // calls after it put process-wide state back, since the next test runs in the same
        // process.
        e.reset();
        resetGameStatics();
        game::SongLibrary::setMusicFolders({}, {});
        game::SongLibrary::setImportInBackground(false);
        game::SongLibrary::forgetLoaded();
        services::setAnalytics(nullptr);
        services::setUrlOpener(nullptr);
        services::setAppLifetime(nullptr);
    }

    // A start of the program on the same store: the songs read afresh, the game booted into
    // its menu, and what would cover the picker (the day's calendar) closed.
    void start() {
        // The old engine has to be gone before the statics are reset, and the new one is built
        // after that. The store is left alone, as it stands for what a player's earlier run saved.
        e.reset();
        resetGameStatics();
        game::SongLibrary::forgetLoaded();
        e.emplace(testhelp::quietOptions(11));
        e->setStore(&store);
        services::setAnalytics(&events);
        services::setUrlOpener(&urls);
        services::setAppLifetime(&life);
        scenes::registerGameScenes(*e);
        e->scenes().loadNow(scenes::kStartSceneIndex);
        // Up to 600 frames, ten seconds of game time, for the start scene to hand over to the game
        // scene. The assertion below tells an arrival from a loop that ran out.
        for (int i = 0; i < 600 && e->scenes().activeScene() != scenes::kGameSceneIndex; ++i)
            e->step(kFrame);
        ASSERT_EQ(e->scenes().activeScene(), scenes::kGameSceneIndex);
        picker = e->findFirst<game::SongPicker>();
        ASSERT_NE(picker, nullptr);
        for (int i = 0; i < 30; ++i)
            e->step(kFrame);
        // The click depends on the window being there, because click() counts anything but a
        // clicked button as a failure.
        if (e->find("ButtonCloseWindow")) click("ButtonCloseWindow");
    }

    // False both for an object that does not exist and for one that is inactive or under an
    // inactive parent, so a false answer does not tell these apart.
    bool showing(const char* name) const {
        const engine::GameObject* o = e->find(name);
        return o && o->activeInHierarchy();
    }

    // Steps one frame after the press, so the caller reads the menu as it is after the reaction. A
    // test that must look before that frame calls engine::clickButton itself.
    void click(const char* name) {
        ASSERT_EQ(engine::clickButton(*e, name), engine::ClickResult::Clicked) << name;
        e->step(kFrame);
    }

    // Fetched anew at each call, so it follows a scene reload or a new start, where a kept
    // reference would dangle.
    game::SongHolder& menu() { return *game::SongHolder::Instance; }
    std::string shown() const { return e->find("SongName")->getComponent<engine::Text>()->text; }
    std::string textOf(const char* name) const {
        return e->find(name)->getComponent<engine::Text>()->text;
    }
    // A star counts as lit when its colour equals the menu's active colour exactly. One caught
    // halfway through a fade would not count.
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
    // Makes at most one full round of the list and no click at all if the song is shown already.
    // Each click moves the stored choice too, so the song passed last is the one that stays
    // chosen.
    void pickByName(const std::string& name) {
        for (std::size_t i = 0; i < picker->songs.size() && shown() != name; ++i)
            click("SongNextButton");
        ASSERT_EQ(shown(), name);
    }
};

TEST_F(SongPickerGame, ArrowsStepThroughEverySongInAStableOrderAndWrap) {
    // The key is the song's name with "Stars" joined on without a space. It is set before start(),
    // so that the menu finds it when it reads the songs.
    store.setInt("Bright StepsStars", 2);
    start();
    // File names decide the order of the imported songs, not the names shown: b_song.wav comes
    // after a_song.wav although its title is "Bright Steps". Sorting by shown name would have put
    // it second.
    const std::vector<std::string> order{"Amber Drift", "Neon Steps", "Skyline Rush", "a_song",
                                         "Bright Steps"};
    ASSERT_EQ(listed(), order);
    EXPECT_EQ(shown(), "Neon Steps");  // nothing chosen yet: the default song

    // Forward from the default round to it again, then one back past the first.
    std::vector<std::string> seen;
    // Five clicks from index 1 visit 2, 3, 4, 0 and 1, so the wrap from the last song to the first
    // is part of the round.
    for (std::size_t i = 0; i < order.size(); ++i) {
        click("SongNextButton");
        seen.push_back(shown());
        EXPECT_EQ(menu().song->name, shown());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Skyline Rush", "a_song", "Bright Steps",
                                              "Amber Drift", "Neon Steps"}));
    // From index 1 the first click back gives 0 and the second wraps to 4, the last song. The next
    // click forward wraps again, to 0.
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
    // A null length is not checked. Two stars come from the value stored above; the other two
    // songs have nothing stored and show a new song's one star. A whole-number tempo from a record
    // is shown without a decimal, an analysed one with it.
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
    // Nothing but the arrow clicks came before this, so stepping to a song is what stores it;
    // there is no separate confirmation.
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
    // 123.7 does not fit the whole-number BPM field, so the level must have been given the song
    // with its exact beat.
    EXPECT_TRUE(level->currentSong->exactBeat());
}

TEST_F(SongPickerGame, ASongWhoseFileWentLeavesTheListAndKeepsItsStars) {
    store.setString("song", "Bright Steps");
    store.setInt("Bright StepsStars", 3);
    start();
    EXPECT_EQ(shown(), "Bright Steps");
    EXPECT_EQ(litStars(), 3);

    // The file goes between two starts on the same store. The second start finds a stored choice
    // that no song matches and has to fall back to the default.
    fs::remove(music() / "b_song.wav");
    start();
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"Amber Drift", "Neon Steps", "Skyline Rush", "a_song"}));
    EXPECT_EQ(shown(), "Neon Steps");
    EXPECT_EQ(store.getInt("Bright StepsStars"), 3);
    // Lines are counted instead of searched with contains(), because a message repeated by a
    // second lookup would be a failure too.
    int said = 0;
    for (const auto& line : e->log().lines())
        if (line.text.find("\"Bright Steps\" is no longer among the songs") != std::string::npos)
            ++said;
    EXPECT_EQ(said, 1);
}

TEST_F(SongPickerGame, AnImportOffTheGameThreadShowsItsProgressThenItsSongsJoinTheList) {
    store.setString("song", "Bright Steps");
    start();
    // New songs, long enough that their analysis is still under way when the menu first draws.
    for (int i = 0; i < 4; ++i)
        musictest::writeSong(music() / ("e_" + std::to_string(i) + ".wav"), 70.0 + 20.0 * i,
                             nullptr, 150.0);
    // The game scene loaded afresh, the library too: the import starts as the scene is built,
    // and the menu's first frame comes at once.
    game::SongLibrary::forgetLoaded();
    // Set before the scene is loaded, since building the scene starts the import. With the flag
    // off the import would finish inside loadNow() and there would be no progress to see.
    game::SongLibrary::setImportInBackground(true);
    e->scenes().loadNow(scenes::kGameSceneIndex);
    // A frame of no length brings the menu up to date without moving game time on.
    e->step(0.0f);
    picker = e->findFirst<game::SongPicker>();
    ASSERT_NE(picker, nullptr);
    // Checked first, because the bar, its text and the short list below mean something only while
    // the import is still running.
    ASSERT_NE(game::SongLibrary::importUnderWay(), nullptr) << "the import ended before a frame";
    EXPECT_TRUE(showing("MusicImportBar"));
    const std::string saying = textOf("MusicImportText");
    EXPECT_EQ(saying.rfind("Analysing your songs: ", 0), 0u) << saying;
    // Six files: the two from SetUp and the four written above.
    EXPECT_NE(saying.find(" of 6"), std::string::npos) << saying;
    EXPECT_EQ(listed(), (std::vector<std::string>{"Amber Drift", "Neon Steps", "Skyline Rush"}));
    EXPECT_EQ(shown(), "Neon Steps") << "the stored choice is not known yet";

    // The game keeps stepping frames while the import runs.
    int frames = 0;
    // A limit in real time, not in frames, because the import runs on another thread whose speed
    // has nothing to do with the game's clock.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (game::SongLibrary::importUnderWay() && std::chrono::steady_clock::now() < giveUp) {
        e->step(kFrame);
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(game::SongLibrary::importUnderWay(), nullptr);
    EXPECT_GT(frames, 0);
    // One more frame after the import has ended lets the menu take in the songs and put the bar
    // away.
    e->step(kFrame);
    EXPECT_FALSE(showing("MusicImportBar"));
    EXPECT_EQ(listed().size(), 9u);
    // The bundled songs hold 0 to 2 and a_song holds 3, so b_song.wav is at 4 and the four e_
    // files follow it, nine in all.
    EXPECT_EQ(listed()[4], "Bright Steps");
    EXPECT_EQ(shown(), "Bright Steps") << "the stored choice, once imported";
}

TEST_F(SongPickerGame, ADroppedSongFileIsCopiedIntoTheMusicFolderAndJoinsThePicker) {
    testhelp::TempDir elsewhere("dropped");
    // The music folder holds another song under this file name. The copy must not overwrite it, so
    // it becomes "b_song (2).wav" and both stay in the list.
    musictest::writeSong(elsewhere / "b_song.wav", 150.0, "Dropped In");  // a name taken already
    musictest::writeSong(elsewhere / "late.wav", 84.0, "Dropped Late");
    musictest::writeText(elsewhere / "notes.txt", "not a song");
    game::SongLibrary::useMusic({}, dir.path());  // the music folder is the data directory's
    struct Drop {
        bool background;
        const char* file;
        const char* copy;  // its name in the music folder
        const char* name;
        const char* tempo;
    };
    // The first drop is imported within the call itself, the second on a worker. Both must end
    // with the same result in the picker.
    for (const Drop& d : {Drop{false, "b_song.wav", "b_song (2).wav", "Dropped In", "150.0 BPM"},
                          Drop{true, "late.wav", "late.wav", "Dropped Late", "84.0 BPM"}}) {
        SCOPED_TRACE(d.file);
        start();
        // Set after start(), so that the start's own import still runs on the game thread and its
        // songs are there at once. The flag is put back at the end of the turn for the same
        // reason.
        game::SongLibrary::setImportInBackground(d.background);
        game::SongLibrary::addDroppedFile(elsewhere / "notes.txt", e->log());
        EXPECT_TRUE(e->log().contains("is not a song file"));
        game::SongLibrary::addDroppedFile(elsewhere / d.file, e->log());
        ASSERT_TRUE(fs::exists(music() / d.copy)) << "copied under a name of its own";
        // Without the worker the import is over when the call returns; with it the import must
        // still be pending here. The wait below then runs in the second case alone.
        EXPECT_EQ(game::SongLibrary::importUnderWay() != nullptr, d.background);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (game::SongLibrary::importUnderWay() && std::chrono::steady_clock::now() < giveUp)
            e->step(kFrame);
        e->step(kFrame);
        pickByName(d.name);
        EXPECT_EQ(textOf("SongTempoText"), d.tempo);
        // The same song dropped again is one song still.
        game::SongLibrary::addDroppedFile(music() / d.copy, e->log());
        EXPECT_TRUE(e->log().contains("listed already"));
        const std::vector<std::string> names = listed();
        EXPECT_EQ(std::count(names.begin(), names.end(), d.name), 1);
        game::SongLibrary::setImportInBackground(false);
    }
    // The first drop stayed for the next start.
    const std::vector<std::string> names = listed();
    // The second turn called start(), which read the folder afresh, so this song can have come
    // only from the file copied in the first turn.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Dropped In"), 1);
}

TEST_F(SongPickerGame, AScriptPicksASongByItsNameAndSaysWhichNamesThereAre) {
    start();
    struct Line {
        const char* script;
        const char* shown;
        const char* error;
    };
    for (const Line& l :
         {Line{"song \"Bright Steps\"\n", "Bright Steps", ""},
          Line{"song a_song\nsong \"No Such\"\n", "a_song",
               "script line 2: no song \"No Such\" in the menu (songs: \"Amber Drift\", \"Neon "
               "Steps\", \"Skyline Rush\", \"a_song\", \"Bright Steps\")"}}) {
        std::string parseError;
        app::ScriptRunner runner(app::parseScript(l.script, &parseError), {});
        ASSERT_EQ(parseError, "");
        // beforeFrame() returning false ends the run. The limit of ten frames keeps a script that
        // never ends from hanging the test.
        for (int i = 0; i < 10 && runner.beforeFrame(*e); ++i)
            e->step(kFrame);
        EXPECT_EQ(runner.error(), l.error) << l.script;
        EXPECT_EQ(shown(), l.shown) << l.script;
        // A pick by script is stored just as one by the arrows is.
        EXPECT_EQ(store.getString("song"), l.shown) << l.script;
    }
}

// ------------------------------------------------------------------------------ the tempo set

// An imported song the analysis read at 130 BPM with its octave in doubt: the cache says so, as
// the import left it.
void doubtedSong(const fs::path& file, const fs::path& cacheFile) {
    musictest::writeSong(file, 130.0, "Doubtful");
    music::ImportedSong doubted;
    // The key is made from the file's contents, so the song has to be written first. The import
    // finds the entry under this key and takes its tempo in place of an analysis of its own.
    doubted.key = music::contentKey(file, nullptr);
    doubted.file = file;
    doubted.name = "Doubtful";
    doubted.tempo.steady = true;
    doubted.tempo.bpm = 130.0;
    doubted.tempo.period = 60.0 / 130.0;
    doubted.tempo.firstBeat = 0.4;
    doubted.tempo.seconds = 12.0;
    doubted.tempo.confidence = 0.9;
    doubted.tempo.octaveDoubt = true;
    music::SongCache cache(cacheFile);
    cache.load(nullptr);
    cache.put(doubted);
    ASSERT_TRUE(cache.save(nullptr));
}

TEST_F(SongPickerGame, AnOctaveInDoubtCanBeHalvedAndDoubledBackAndIsKept) {
    // Both file and cache entry must be there before start(), which reads them.
    doubtedSong(music() / "c_doubt.wav", dir / "music_cache.json");
    start();
    pickByName("a_song");  // no doubt: neither is offered
    EXPECT_FALSE(showing("SongHalveButton"));
    EXPECT_FALSE(showing("SongDoubleButton"));

    pickByName("Doubtful");
    EXPECT_EQ(textOf("SongTempoText"), "130.0 BPM");
    EXPECT_TRUE(showing("SongHalveButton"));
    EXPECT_FALSE(showing("SongDoubleButton")) << "260 BPM is past the tracks' tempos";
    // At 65 BPM the offers change places: half would be 32.5, too slow, while double is the 130 it
    // came from.
    click("SongHalveButton");
    EXPECT_EQ(textOf("SongTempoText"), "65.0 BPM");
    EXPECT_FALSE(showing("SongHalveButton"));
    EXPECT_TRUE(showing("SongDoubleButton"));

    start();  // the halved tempo is read back from the cache, not analysed again
    EXPECT_EQ(shown(), "Doubtful");
    EXPECT_EQ(textOf("SongTempoText"), "65.0 BPM");
    // Half the tempo is twice the period: 2 * 60/130, about 0.923 s. The first beat stays at 0.4
    // s, since halving leaves out every other beat without moving the grid.
    EXPECT_NEAR(menu().song->beatPeriod, 120.0 / 130.0, 1e-9);
    EXPECT_DOUBLE_EQ(menu().song->firstBeat, 0.4);
    click("SongDoubleButton");
    EXPECT_EQ(textOf("SongTempoText"), "130.0 BPM");
    start();
    // Halving, doubling and the trips through the cache must bring back the period it began with,
    // not one rebuilt from the rounded label.
    EXPECT_NEAR(menu().song->beatPeriod, 60.0 / 130.0, 1e-9);
}

TEST_F(SongPickerGame, ASongWithNoSteadyBeatIsOfferedTapTempoAndPlaysAtTheTappedOne) {
    musictest::writeNoBeat(music() / "d_noise.wav");
    start();
    // d_noise.wav sorts after a_song.wav and b_song.wav, so it is the last entry.
    ASSERT_EQ(listed().back(), "d_noise");
    pickByName("d_noise");
    EXPECT_EQ(textOf("SongTempoText"), "no steady beat found");
    EXPECT_TRUE(showing("SongTapButton"));
    EXPECT_FALSE(showing("SongUseTapButton"));
    // No track at a made-up tempo.
    click("PlaySongButton");
    EXPECT_TRUE(game::LevelGenerator::Instance()->platformList.empty());

    // The song plays from its start; the player taps at 90 BPM from 0.5 s, missing one beat.
    const std::size_t decodedHere = engine::audioDecodesOnThisThread();
    // The first press starts the song and is not itself a tap. Here frames wait for decodes, so
    // the song is already playing when the click returns.
    click("SongTapButton");
    const engine::AudioSource& heard = *game::SoundManager::Instance()->MMtrack;
    ASSERT_TRUE(heard.isPlaying());
    EXPECT_EQ(engine::audioDecodesOnThisThread(), decodedHere)
        << "the song is decoded on its worker, never in a frame";
    constexpr double kPeriod = 60.0 / 90.0;
    int taps = 0;
    for (int beat = 0; beat < 10; ++beat) {
        // Leaves nine taps for ten beats. The gap of two periods must count as two beats, or the
        // fitted tempo would come out below 90.
        if (beat == 4) continue;
        // Short frames of about 4 ms let a tap land close behind its beat, as the first beat is
        // checked to within 0.01 s further down.
        while (heard.time() < 0.5 + kPeriod * beat)
            e->step(1.0f / 240.0f);
        click("SongTapButton");
        ++taps;
        // The offer must appear exactly when the tap count reaches the minimum, neither a tap
        // early nor a tap late.
        EXPECT_EQ(showing("SongUseTapButton"), taps >= game::SongPicker::kMinTaps) << taps;
    }
    EXPECT_EQ(textOf("SongUseTapButtonLabel"), "Use 90.0 BPM");
    click("SongUseTapButton");
    EXPECT_EQ(textOf("SongTempoText"), "90.0 BPM");
    EXPECT_FALSE(showing("SongTapButton"));
    EXPECT_NEAR(menu().song->firstBeat, 0.5 - kPeriod * 0.0, 0.01);

    start();  // kept: the next start plays it at the tapped tempo
    EXPECT_EQ(shown(), "d_noise");
    click("DistanceModeButton");
    click("Map0Button");
    click("PlaySongButton");
    const game::LevelGenerator* level = game::LevelGenerator::Instance();
    ASSERT_NE(level->currentSong, nullptr);
    EXPECT_EQ(level->currentSong->name, "d_noise");
    // One per cent of the period is just under 7 ms, room for taps that fall on frames instead of
    // on the exact beat.
    EXPECT_NEAR(level->currentSong->beatPeriod, kPeriod, kPeriod * 0.01);
    EXPECT_FALSE(level->platformList.empty());
}

// In the window frames go on while the song decodes: the button says so, a press meanwhile
// waits with it, and the song plays once it is there; picking another song drops the decode.
TEST_F(SongPickerGame, InTheWindowTapTempoShowsItIsLoadingWhileTheSongDecodes) {
    musictest::writeNoBeat(music() / "d_noise.wav");
    start();
    pickByName("d_noise");
    // The setting is shared by the whole process. The destructor puts it back even when a failed
    // assertion leaves the test early, so later tests keep their waiting frames.
    struct WindowDecodes {
        WindowDecodes() { game::Song::setFramesWaitForDecodes(false); }
        ~WindowDecodes() { game::Song::setFramesWaitForDecodes(true); }
    } window;
    const engine::AudioSource& heard = *game::SoundManager::Instance()->MMtrack;
    const std::size_t decodedHere = engine::audioDecodesOnThisThread();

    // Read before the next frame: the worker has only just been started.
    const auto press = [&] {
        ASSERT_EQ(engine::clickButton(*e, "SongTapButton"), engine::ClickResult::Clicked);
    };
    press();
    EXPECT_EQ(textOf("SongTapButtonLabel"), "Loading song");
    // Other music may be playing on this source, so the clip is compared as well.
    EXPECT_FALSE(heard.isPlaying() && heard.clip == menu().song->song);
    press();  // pressed again while it decodes: still one start, no tap
    EXPECT_EQ(textOf("SongTapButtonLabel"), "Loading song");
    // The sleep gives the worker real time and the step lets the game notice that the decode is
    // done. 5000 turns allow at least five seconds.
    for (int i = 0; i < 5000 && textOf("SongTapButtonLabel") == "Loading song"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        e->step(kFrame);
    }
    // Zero taps, although the button was pressed twice: neither the press that started the decode
    // nor the one during it counts.
    EXPECT_EQ(textOf("SongTapButtonLabel"), "Tap 0");
    EXPECT_TRUE(heard.isPlaying());
    EXPECT_EQ(heard.clip, menu().song->song);
    EXPECT_TRUE(menu().song->song->hasSamples());

    // Left while tapping, its samples are given back; left again while decoding, the decode
    // is dropped, and coming back shows the button as at first.
    click("SongNextButton");
    click("SongPreviousButton");
    EXPECT_FALSE(menu().song->song->hasSamples());
    press();
    EXPECT_EQ(textOf("SongTapButtonLabel"), "Loading song");
    // From the last song this wraps to the first, a bundled one with a beat of its own. Leaving is
    // what drops the decode under way.
    click("SongNextButton");
    EXPECT_FALSE(menu().song->noSteadyBeat);
    click("SongPreviousButton");
    EXPECT_EQ(textOf("SongTapButtonLabel"), "Tap tempo");
    EXPECT_FALSE(menu().song->decoding());
    EXPECT_EQ(engine::audioDecodesOnThisThread(), decodedHere);
    EXPECT_EQ(e->log().count(engine::LogLevel::Error), 0u);
}

TEST(SongPickerTaps, TheTappedBeatIsTheLineThroughTheTapsOrNone) {
    struct Case {
        const char* name;
        std::vector<double> taps;
        double period;  // 0: no tempo
        double firstBeat;
    };
    // Taps at an even period. An index given as skip is left out while the later taps keep their
    // times, which leaves a gap of two periods; the default of -1 matches no index.
    auto steady = [](double first, double period, int count, int skip = -1) {
        std::vector<double> t;
        for (int i = 0; i < count; ++i)
            if (i != skip) t.push_back(first + period * i);
        return t;
    };
    // The first beat is carried back by whole periods to the earliest one not before 0: 2.25 - 4 *
    // 0.5 = 0.25, and 1.0 - 0.6 = 0.4. The refused tempos are 60/0.25 = 240 BPM and 60/1.2 = 50
    // BPM.
    const Case cases[] = {
        {"steady at 120", steady(2.25, 0.5, 8), 0.5, 0.25},
        {"a skipped beat counts as two", steady(1.0, 0.6, 10, 5), 0.6, 0.4},
        {"seven taps are too few", steady(1.0, 0.5, 7), 0.0, 0.0},
        {"faster than 200 BPM", steady(1.0, 0.25, 12), 0.0, 0.0},
        {"slower than 60 BPM", steady(0.0, 1.2, 9), 0.0, 0.0},
        {"scattered", {0.0, 0.5, 1.3, 1.5, 2.2, 2.5, 3.4, 3.5, 4.1}, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const auto fit = game::SongPicker::fitTaps(c.taps);
        // A refused case expects no value at all, not a fit with a period of zero; 0 is just this
        // table's mark for it.
        if (c.period == 0.0) {
            EXPECT_FALSE(fit.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(fit.has_value()) << c.name;
        EXPECT_NEAR(fit->period, c.period, 1e-9) << c.name;
        EXPECT_NEAR(fit->firstBeat, c.firstBeat, 1e-9) << c.name;
    }
}

TEST(SongPickerLabels, TempoAndLengthReadAsAPlayerReadsThem) {
    struct Case {
        double period;
        int bpm;
        float seconds;
        const char* tempo;
        const char* length;
    };
    // Seconds are cut, not rounded: 59.99 reads 0:59 and 185.9 reads 3:05. A period of 0 means
    // there is no exact beat, so the whole-number BPM is shown. With an exact beat the decimal
    // stays, even where 174.998 rounds to 175.0.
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
