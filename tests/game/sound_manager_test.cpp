#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TrackFixture.h"
#include "audio/Setting.h"
#include "audio/SongLibrary.h"
#include "audio/SongManager.h"
#include "audio/SoundManager.h"
#include "engine/AudioFiles.h"
#include "menu/SongHolder.h"
#include "platform/engine/AudioLoader.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PageAllocator.h"
#include "platform/engine/Ui.h"
#include "run/GameManager.h"
#include "scenes/StartTouchArea.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Steps frames until `done`, giving a worker thread up to a minute of wall-clock time: frames are
// no measure of a thread (a release build runs thousands in a blink, and a loaded machine may not
// have run the worker at all by then). False if it never came.
template <class Done>
bool stepUntil(engine::Engine& e, Done done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        e.step(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

float musicVolume(engine::Engine& e) {
    float db = 12345.0f;
    EXPECT_TRUE(e.mixer().getFloat("Music Volume", &db));
    return db;
}

// ---------------------------------------------------------------------------------------------
// The run's song

struct BeatCase {
    int bpm;
    int beat;
    float seconds;
};

class PlayFromBeat : public TrackFixture, public ::testing::WithParamInterface<BeatCase> {};

TEST_P(PlayFromBeat, StartsTheRunsSongAtThatBeat) {
    const BeatCase c = GetParam();
    build(makeSong(180.0f, c.bpm));
    ASSERT_NE(sound, nullptr);
    sound->PlayMusicFromBeat(c.beat);
    EXPECT_EQ(sound->track->clip, level->currentSong->song);
    EXPECT_TRUE(sound->track->isPlaying());
    EXPECT_NEAR(sound->track->time(), c.seconds, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Beats, PlayFromBeat,
                         ::testing::Values(BeatCase{120, 1, 0.0f}, BeatCase{120, 5, 2.0f},
                                           BeatCase{100, 3, 1.2f}, BeatCase{128, 17, 7.5f}),
                         [](const ::testing::TestParamInfo<BeatCase>& p) {
                             return "Bpm" + std::to_string(p.param.bpm) + "Beat" +
                                    std::to_string(p.param.beat);
                         });

// Thirty seconds of a quiet tone, for a song record of its own.
bool writeTone(const std::filesystem::path& file, int format) {
    audiotest::Sine tone;
    tone.rate = 8000;
    tone.channels = 1;
    tone.seconds = 30.0;
    return audiotest::writeSine(file, format, tone);
}

// The demo scene with a menu: `menu` plays there, `run` is the run's song.
void buildWithMenu(engine::Engine& e, game::SongRef run, game::SongRef menu) {
    scenes::TrackDemoSettings s;
    s.song = std::move(run);
    s.menuMusic = std::move(menu);
    engine::Engine::Construction scope(e);
    scenes::buildTrackDemoScene(e, s);
}

// A song whose file can no longer be decoded when the run starts plays in silence: the run goes
// on with the song's length and beats, the track's position moves, and one error says why.
TEST_F(TrackFixture, ASongThatFailsToDecodeAtPlayTimeRunsSilently) {
    audiotest::ScratchDir dir;
    ASSERT_TRUE(writeTone(dir / "tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    audiotest::writeText(dir / "song.json",
                         R"({"name": "Gone", "audio": "tone.flac", "BPM": 120})");
    const game::SongRef song = game::SongLibrary::readRecord(dir / "song.json", e.log());
    ASSERT_TRUE(song);
    std::filesystem::remove(dir / "tone.flac");  // after the menu read it, before it is played

    build(song);
    ASSERT_NE(sound, nullptr);
    sound->PlayMusicFromBeat(5);
    ASSERT_TRUE(sound->track->clip);
    EXPECT_FALSE(sound->track->clip->hasSamples());
    EXPECT_TRUE(sound->track->isPlaying());
    EXPECT_NEAR(sound->track->time(), 2.0f, 1e-4f);
    for (int i = 0; i < 30; ++i)
        e.step(kFrame);
    EXPECT_TRUE(sound->track->isPlaying());
    EXPECT_EQ(song->beatCount(), 60);
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 1u);
}

// Two song records in `dir` on one thirty-second WAV tone: "Run" and "Menu". Null on failure.
std::pair<game::SongRef, game::SongRef> runAndMenuSongs(const std::filesystem::path& dir,
                                                        engine::Log& log) {
    if (!writeTone(dir / "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16)) return {};
    audiotest::writeText(dir / "run.json", R"({"name": "Run", "audio": "tone.wav", "BPM": 120})");
    audiotest::writeText(dir / "menu.json", R"({"name": "Menu", "audio": "tone.wav", "BPM": 90})");
    return {game::SongLibrary::readRecord(dir / "run.json", log),
            game::SongLibrary::readRecord(dir / "menu.json", log)};
}

// With a menu, the scene decodes only the menu's music; leaving the menu gives its samples back
// and decodes the run's song a moment later, so the two are never held at once.
TEST_F(TrackFixture, OnlyTheSongThatPlaysNextIsDecoded) {
    audiotest::ScratchDir dir;
    const auto [run, menu] = runAndMenuSongs(dir.path(), e.log());
    ASSERT_TRUE(run && menu);
    buildWithMenu(e, run, menu);
    sound = game::SoundManager::Instance();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(menu->song->hasSamples());
    EXPECT_FALSE(run->song->hasSamples());
    EXPECT_EQ(sound->MMtrack->clip, menu->song);

    const std::size_t decodedHere = engine::audioDecodesOnThisThread();
    sound->MusicForTheRun();
    EXPECT_FALSE(menu->song->hasSamples());
    EXPECT_FALSE(sound->MMtrack->isPlaying());
    EXPECT_FALSE(run->song->hasSamples()) << "not while the audio thread may hold the menu's";
    for (int i = 0; i < 12; ++i)
        e.step(kFrame);
    EXPECT_TRUE(run->song->hasSamples());
    EXPECT_EQ(sound->track->clip, run->song);
    sound->PlayMusicFromBeat(1);
    EXPECT_TRUE(sound->track->isPlaying());
    EXPECT_EQ(engine::audioDecodesOnThisThread(), decodedHere)
        << "the run's song is decoded on its worker, never in a frame";
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0u);
}

// Menu, run, menu again, twice over, as the game goes between its scenes: a decoded song's
// samples are held only while it can play, the run's song and the menu's music are never both
// held, and each song given back leaves none of its pages behind.
TEST_F(TrackFixture, OneSongsSamplesAreHeldAtATimeFromTheMenuToARunAndBack) {
    audiotest::ScratchDir dir;
    const auto [run, menu] = runAndMenuSongs(dir.path(), e.log());
    ASSERT_TRUE(run && menu);
    e.scenes().registerScene(0, "Game",
                             [r = run, m = menu](engine::Engine& en) { buildWithMenu(en, r, m); });
    const std::size_t songBytes = 30u * 8000u * sizeof(std::int16_t);
    const std::size_t before = engine::pages::mappedBytes();
    engine::pages::resetPeak();
    e.scenes().loadNow(0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        sound = game::SoundManager::Instance();
        ASSERT_NE(sound, nullptr);
        EXPECT_TRUE(menu->song->hasSamples());
        EXPECT_EQ(engine::pages::mappedBytes(), before + songBytes) << "the menu's music alone";
        sound->MusicForTheRun();
        // The worker done before the next frame: the menu's samples must be gone already.
        ASSERT_TRUE(run->prepare(e.log()));
        EXPECT_EQ(engine::pages::peakMappedBytes(), before + songBytes) << "leaving the menu";
        for (int i = 0; i < 12; ++i)
            e.step(kFrame);
        sound->PlayMusicFromBeat(1);
        for (int i = 0; i < 30; ++i)
            e.step(kFrame);
        EXPECT_TRUE(run->song->hasSamples());
        EXPECT_FALSE(menu->song->hasSamples());
        EXPECT_EQ(engine::pages::mappedBytes(), before + songBytes) << "the run's song alone";
        // Back to the menu from a run whose song is still playing.
        e.scenes().loadScene(0);
        e.step(kFrame);
        e.step(kFrame);
    }
    EXPECT_FALSE(run->song->hasSamples());
    EXPECT_EQ(engine::pages::mappedBytes(), before + songBytes) << "the menu's music alone";
    EXPECT_LE(engine::pages::peakMappedBytes(), before + songBytes) << "two songs held at once";
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0u);
}

// Two song records in `dir`: "Long", ten minutes of an 8 kHz tone as FLAC (its decode takes a
// while), and "Short", thirty seconds as WAV.
std::pair<game::SongRef, game::SongRef> longAndShortSongs(const std::filesystem::path& dir,
                                                          engine::Log& log) {
    audiotest::Sine tone;
    tone.rate = 8000;
    tone.channels = 1;
    tone.seconds = 600.0;
    if (!audiotest::writeSine(dir / "long.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, tone) ||
        !writeTone(dir / "short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16))
        return {};
    audiotest::writeText(dir / "long.json",
                         R"({"name": "Long", "audio": "long.flac", "BPM": 120})");
    audiotest::writeText(dir / "short.json",
                         R"({"name": "Short", "audio": "short.wav", "BPM": 90})");
    return {game::SongLibrary::readRecord(dir / "long.json", log),
            game::SongLibrary::readRecord(dir / "short.json", log)};
}

// Leaving the menu, then the first touch at once: the run's song is decoded on its worker
// whether frames may wait for it (headless: the song is taken on a fixed frame) or not (the
// window: the start waits, frames going on, and the run begins once the song is there). A file
// gone by then is said once and the run plays silent. Either way the game thread decodes nothing.
struct LeaveCase {
    const char* name;
    bool framesWait;
    bool fileGone;
};

class LeavingTheMenu : public TrackFixture, public ::testing::WithParamInterface<LeaveCase> {
  protected:
    void TearDown() override {
        game::Song::setFramesWaitForDecodes(true);
        TrackFixture::TearDown();
    }
};

TEST_P(LeavingTheMenu, TheRunsSongIsDecodedOffTheGameThread) {
    const LeaveCase c = GetParam();
    e.log().setEcho(false);
    game::Song::setFramesWaitForDecodes(c.framesWait);
    audiotest::ScratchDir dir;
    // The run's song long enough that its decode is still under way when the touch comes.
    const auto [run, menu] = longAndShortSongs(dir.path(), e.log());
    ASSERT_TRUE(run && menu);
    if (c.fileGone) std::filesystem::remove(dir / "long.flac");
    buildWithMenu(e, run, menu);
    sound = game::SoundManager::Instance();
    gm = game::GameManager::Instance();
    ASSERT_TRUE(sound && gm);
    level = game::LevelGenerator::Instance();
    level->StartWithSong();
    e.step(kFrame);
    // The touch surface shows, as the menu's play action shows it.
    for (engine::Transform* t = &gm->PlayTouchPanel->transform(); t; t = t->parent())
        t->gameObject().setActive(true);

    const std::size_t decodedHere = engine::audioDecodesOnThisThread();
    sound->MusicForTheRun();
    engine::Button* touch = gm->PlayTouchPanel->getComponent<engine::Button>();
    const StartTouchArea* area = gm->PlayTouchPanel->getComponent<StartTouchArea>();
    ASSERT_TRUE(touch && area);
    ASSERT_TRUE(touch->click()) << "the first touch";
    // (A missing file fails on the worker at once: whether its start waited a frame is the
    // worker's race, so only the song still decoding is held to it.)
    if (c.framesWait || !c.fileGone) {
        EXPECT_EQ(area->startWaiting(), !c.framesWait)
            << "in the window the start waits for a song still decoding";
    }
    if (area->startWaiting()) e.step(kFrame);
    // Still waiting after a whole frame, the prompt saw it; a worker that ended within the frame
    // (a missing file fails at once) may have started the run and hidden the prompt already.
    if (area->startWaiting()) {
        const engine::GameObject* prompt = e.find("TapToStartPrompt");
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->getComponent<engine::Text>()->text, "Loading song") << "the wait shows";
    }
    ASSERT_TRUE(stepUntil(e, [&] { return gm->gameState != game::GameState::Menu; }))
        << "the run never started";
    ASSERT_EQ(gm->gameState, game::GameState::Gameplay);
    EXPECT_TRUE(sound->track->isPlaying());
    EXPECT_EQ(sound->track->clip, run->song);
    EXPECT_EQ(run->song->hasSamples(), !c.fileGone);
    EXPECT_EQ(run->beatCount(), 1200) << "the same beats either way";
    EXPECT_EQ(engine::audioDecodesOnThisThread(), decodedHere)
        << "the game thread never decodes the run's song";
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), c.fileGone ? 1u : 0u);
    if (c.fileGone) {
        EXPECT_TRUE(e.log().contains(engine::LogLevel::Error, "cannot be played and stays silent"));
    }
}

INSTANTIATE_TEST_SUITE_P(Fronts, LeavingTheMenu,
                         ::testing::Values(LeaveCase{"FramesWait", true, false},
                                           LeaveCase{"FramesNeverWait", false, false},
                                           LeaveCase{"FramesWaitFileGone", true, true},
                                           LeaveCase{"FramesNeverWaitFileGone", false, true}),
                         [](const ::testing::TestParamInfo<LeaveCase>& p) {
                             return std::string(p.param.name);
                         });

// In the window the menu's music is decoded on its worker too: the scene's first frames go on
// without it (its source plays the silent header) and it starts once it is there.
TEST_F(TrackFixture, TheMenusMusicDecodesOffTheGameThreadInTheWindow) {
    struct AsInTheWindow {
        AsInTheWindow() { game::Song::setFramesWaitForDecodes(false); }
        ~AsInTheWindow() { game::Song::setFramesWaitForDecodes(true); }
    } window;
    audiotest::ScratchDir dir;
    ASSERT_TRUE(writeTone(dir / "tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    audiotest::writeText(dir / "menu.json", R"({"name": "Menu", "audio": "tone.flac", "BPM": 90})");
    const game::SongRef menu = game::SongLibrary::readRecord(dir / "menu.json", e.log());
    ASSERT_TRUE(menu);
    const std::size_t decodedHere = engine::audioDecodesOnThisThread();
    buildWithMenu(e, makeSong(180.0f, 120), menu);
    sound = game::SoundManager::Instance();
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(stepUntil(e, [&] { return sound->MMtrack->clip->hasSamples(); }))
        << "the menu's music never came";
    EXPECT_EQ(sound->MMtrack->clip, menu->song);
    EXPECT_TRUE(menu->song->hasSamples());
    EXPECT_TRUE(sound->MMtrack->isPlaying());
    EXPECT_EQ(engine::audioDecodesOnThisThread(), decodedHere);
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0u);
}

// Another song chosen while one decodes: the first one's decode is given up (no error, nothing
// kept), the new one decodes, and the first can be decoded afresh later.
TEST(SongDecode, ChoosingAnotherSongWhileOneDecodesGivesTheFirstUp) {
    engine::Log log;
    log.setEcho(false);
    audiotest::ScratchDir dir;
    const auto [a, b] = longAndShortSongs(dir.path(), log);
    ASSERT_TRUE(a && b);

    const std::size_t decodedHere = engine::audioDecodesOnThisThread();
    a->decodeSoon();
    EXPECT_TRUE(a->decoding());
    a->release();  // B chosen instead
    b->decodeSoon();
    EXPECT_FALSE(a->decoding());
    EXPECT_FALSE(a->song->hasSamples());
    EXPECT_TRUE(b->prepare(log));
    EXPECT_EQ(b->song->frameCount(), 30u * 8000u);
    EXPECT_EQ(engine::audioDecodesOnThisThread(), decodedHere);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0u) << "a decode given up is no failure";

    a->decodeSoon();
    EXPECT_TRUE(a->prepare(log)) << "decoded afresh when it is chosen again";
    EXPECT_EQ(a->song->frameCount(), 600u * 8000u);
}

// The calibrated offset: positive, the player hears late, so the song starts that much ahead of
// the beat; a negative one at the clip's start cannot start before it.
struct OffsetCase {
    int offsetMs;
    int beat;
    float seconds;
    bool warns;
};

class PlayFromBeatWithOffset : public TrackFixture,
                               public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(PlayFromBeatWithOffset, ShiftsTheSongByTheStoredOffset) {
    const OffsetCase c = GetParam();
    e.log().setEcho(false);
    build(makeSong(180.0f, 120));
    e.store().setInt("audioOffsetMs", c.offsetMs);
    sound->PlayMusicFromBeat(c.beat);
    EXPECT_TRUE(sound->track->isPlaying());
    EXPECT_NEAR(sound->track->time(), c.seconds, 1e-4f);
    EXPECT_EQ(e.log().contains(engine::LogLevel::Warning, "audio offset"), c.warns);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, PlayFromBeatWithOffset,
    ::testing::Values(OffsetCase{40, 5, 2.04f, false}, OffsetCase{-30, 5, 1.97f, false},
                      OffsetCase{40, 1, 0.04f, false}, OffsetCase{-30, 1, 0.0f, false},
                      OffsetCase{900, 5, 2.5f, true}, OffsetCase{-900, 5, 1.5f, true}),
    [](const ::testing::TestParamInfo<OffsetCase>& p) {
        return std::string(p.param.offsetMs < 0 ? "Minus" : "Plus") +
               std::to_string(std::abs(p.param.offsetMs)) + "Beat" + std::to_string(p.param.beat);
    });

class RunSong : public TrackFixture {};

TEST_F(RunSong, StopTrackPausesAndTheNextPlayResumesAtTheGivenBeat) {
    build(makeSong(180.0f, 120));
    sound->PlayMusicFromBeat(1);
    for (int i = 0; i < 90; ++i)
        e.step(kFrame);
    const float pausedAt = sound->track->time();
    EXPECT_NEAR(pausedAt, 1.5f, 0.05f) << "the song plays on with the frames";

    sound->StopTrack();
    EXPECT_FALSE(sound->track->isPlaying());
    for (int i = 0; i < 60; ++i)
        e.step(kFrame);
    EXPECT_FLOAT_EQ(sound->track->time(), pausedAt) << "paused where it was";

    sound->PlayMusicFromBeat(9);
    EXPECT_TRUE(sound->track->isPlaying());
    EXPECT_NEAR(sound->track->time(), 4.0f, 1e-4f) << "beat 9, not where it was paused";
}

TEST_F(RunSong, PlayMusicStartsTheSongFromTheStartOfItsClip) {
    build(makeSong(180.0f, 120));
    sound->PlayMusicFromBeat(40);
    sound->StopTrack();
    sound->PlayMusic();
    EXPECT_EQ(sound->track->clip, level->currentSong->song);
    EXPECT_TRUE(sound->track->isPlaying());
    EXPECT_FLOAT_EQ(sound->track->time(), 0.0f);
}

// A one-shot of an absent clip plays nothing, so with one of the two clips left out the shot
// count shows exactly which calls played the other.
TEST_F(RunSong, BitSoundCountsFourBlipBlopBlopBlopThenBlipAgain) {
    build(makeSong(180.0f, 120));
    const auto click = engine::AudioClip::lengthOnly("click", 0.05f);
    struct Case {
        bool blipPresent;
        std::vector<std::uint32_t> shotsAfterEachCall;
    };
    for (const Case& c : {Case{true, {1, 1, 1, 1, 2, 2}}, Case{false, {0, 1, 2, 3, 3, 4}}}) {
        sound->bitCount = 0;
        sound->blip = c.blipPresent ? click : nullptr;
        sound->blop = c.blipPresent ? nullptr : click;
        const std::uint32_t before = sound->SFX->oneShotCount();
        const std::vector<int> counts = {1, 2, 3, 0, 1, 2};
        for (std::size_t i = 0; i < c.shotsAfterEachCall.size(); ++i) {
            sound->BitSound();
            EXPECT_EQ(sound->SFX->oneShotCount() - before, c.shotsAfterEachCall[i])
                << "call " << i + 1 << (c.blipPresent ? " (blip only)" : " (blop only)");
            EXPECT_EQ(sound->bitCount, counts[i]);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The sound and tutorial switches

// The game scene with the menu's two switches; both pictures of each start shown, so a switch
// must hide one of them itself.
void buildSceneWithSwitches(engine::Engine& e) {
    scenes::TrackDemoSettings s;
    s.song = makeSong(180.0f, 120);
    scenes::buildTrackDemoScene(e, s);
    for (const char* name : {"Sound", "Tutorial", "Vibration"}) {
        engine::GameObject& obj = e.createObject(std::string(name) + "Switch");
        auto& setting = obj.addComponent<game::Setting>();
        setting.settingName = name;
        setting.on = engine::ObjectRef(e.createObject("On", &obj.transform()));
        setting.off = engine::ObjectRef(e.createObject("Off", &obj.transform()));
    }
}

game::Setting& switchNamed(engine::Engine& e, const std::string& name) {
    engine::GameObject* obj = e.find(name + "Switch");
    EXPECT_NE(obj, nullptr) << name;
    return *obj->getComponent<game::Setting>();
}

class Switches : public ::testing::Test {
  protected:
    engine::MemoryStore store;  // outlives the engines: the saved progress across launches

    std::unique_ptr<engine::Engine> launch() {
        engine::EngineOptions o;
        o.echoLog = false;
        auto e = std::make_unique<engine::Engine>(o);
        e->setStore(&store);
        e->scenes().registerScene(1, "Game", buildSceneWithSwitches);
        e->scenes().loadNow(1);
        e->step(kFrame);  // the start hooks
        return e;
    }

    static void expectShows(engine::Engine& e, const std::string& name, bool on) {
        game::Setting& s = switchNamed(e, name);
        EXPECT_EQ(s.isOn, on) << name;
        EXPECT_EQ(s.on->activeSelf(), on) << name;
        EXPECT_EQ(s.off->activeSelf(), !on) << name;
    }
};

TEST_F(Switches, OnAFreshStoreSoundShowsOnPlaysAndStoresNothing) {
    auto e = launch();
    expectShows(*e, "Sound", true);
    expectShows(*e, "Tutorial", true);
    EXPECT_FLOAT_EQ(musicVolume(*e), 0.0f);
    EXPECT_TRUE(game::SoundManager::Instance()->MMtrack->isPlaying()) << "the menu music starts";
    EXPECT_FALSE(store.hasKey("Sound")) << "absent until the switch is pressed";
    EXPECT_FALSE(store.hasKey("Tutorial"));
    EXPECT_EQ(e->log().count(engine::LogLevel::Error), 0u);
}

TEST_F(Switches, SoundOffMutesAtOnceStoresZeroAndStaysMutedOnTheNextStart) {
    auto e = launch();
    switchNamed(*e, "Sound").ChangeSetting();
    EXPECT_FLOAT_EQ(musicVolume(*e), -80.0f) << "at once, not on the next frame";
    EXPECT_EQ(store.getInt("Sound", -1), 0);
    expectShows(*e, "Sound", false);

    // The next load of the scene: a new switch and a new sound manager.
    e->scenes().loadScene(1);
    e->step(kFrame);
    e->step(kFrame);
    expectShows(*e, "Sound", false);
    EXPECT_FLOAT_EQ(musicVolume(*e), -80.0f);
    e.reset();

    // The next launch: a fresh mixer at 0 dB, and the sound manager's start mutes it again.
    auto next = launch();
    expectShows(*next, "Sound", false);
    EXPECT_FLOAT_EQ(musicVolume(*next), -80.0f);

    switchNamed(*next, "Sound").ChangeSetting();
    EXPECT_FLOAT_EQ(musicVolume(*next), 0.0f);
    EXPECT_EQ(store.getInt("Sound", -1), 1);
    expectShows(*next, "Sound", true);
}

TEST_F(Switches, StoredSettingsShowAtCreationWithoutBeingApplied) {
    store.setInt("Tutorial", 0);
    store.setInt("Vibration", 7);  // anything but 1 reads as off
    auto e = launch();
    expectShows(*e, "Tutorial", false);
    expectShows(*e, "Vibration", false);
    // The run manager reads "Tutorial" itself when it is created; the switch's creation applies
    // nothing on top of that.
    EXPECT_FALSE(game::GameManager::Instance()->isTutorialOn);
    EXPECT_EQ(store.getInt("Vibration"), 7) << "nor writes anything";
}

TEST_F(Switches, EveryOtherSwitchStoresItsOwnKeyAndSetsTheTutorialFlag) {
    auto e = launch();
    game::GameManager* gm = game::GameManager::Instance();
    for (const char* name : {"Tutorial", "Vibration"}) {
        game::Setting& s = switchNamed(*e, name);
        s.ChangeSetting();
        EXPECT_FALSE(gm->isTutorialOn) << name;
        EXPECT_EQ(store.getInt(name, -1), 0) << name;
        expectShows(*e, name, false);
        EXPECT_FLOAT_EQ(musicVolume(*e), 0.0f) << name << " leaves the music alone";
        s.ChangeSetting();
        EXPECT_TRUE(gm->isTutorialOn) << name;
        EXPECT_EQ(store.getInt(name, -1), 1) << name;
        expectShows(*e, name, true);
    }
    EXPECT_FALSE(store.hasKey("Sound"));
}

TEST(SoundsSetting, AMixerWithoutTheLevelIsReportedNotCrashedOn) {
    engine::EngineOptions o;
    o.echoLog = false;
    engine::Engine e(o);
    auto& sound = e.createObject("SoundManager").addComponent<game::SoundManager>();
    sound.Sounds(false);
    EXPECT_TRUE(e.log().contains(engine::LogLevel::Error, "No mixer is set"));
    sound.mainMixer = &e.mixer();
    sound.Sounds(false);
    EXPECT_TRUE(e.log().contains(engine::LogLevel::Error, "exposes no \"Music Volume\""));
}

// ---------------------------------------------------------------------------------------------
// The menu's song

class MenuSong : public ::testing::Test {
  protected:
    audiotest::ScratchDir dir;
    std::filesystem::path assetsBefore = game::SongLibrary::assetDir();
    engine::Engine e{quiet()};

    static engine::EngineOptions quiet() {
        engine::EngineOptions o;
        o.echoLog = false;
        return o;
    }

    void SetUp() override {
        std::filesystem::create_directories(dir / "Songs");
        audiotest::Sine tone;
        tone.rate = 8000;
        tone.channels = 1;
        tone.seconds = 4.0;
        ASSERT_TRUE(audiotest::writeSine(dir / "Songs" / "tone.wav",
                                         SF_FORMAT_WAV | SF_FORMAT_PCM_16, tone));
        audiotest::writeText(dir / "Songs" / "b.json", R"({"audio": "tone.wav", "BPM": 90})");
        audiotest::writeText(dir / "Songs" / "a.json", R"({"audio": "tone.wav", "BPM": 120})");
        game::SongLibrary::setAssetDir(dir.path());
    }
    void TearDown() override { game::SongLibrary::setAssetDir(assetsBefore); }
};

TEST_F(MenuSong, CreationLoadsTheSongsHandsTheMenuItsSongAndShowsTheFirstChildLater) {
    game::SongManager* manager = nullptr;
    engine::GameObject* menu = nullptr;
    engine::GameObject* firstChild = nullptr;
    auto menuSong = std::make_shared<game::Song>();
    {
        engine::Engine::Construction scope(e);
        menu = &e.createObject("Menu");
        menu->addComponent<game::SongHolder>();
        firstChild = &e.createObject("Carousel", &menu->transform());
        firstChild->setActive(false);
        e.createObject("Panel", &menu->transform()).setActive(false);
        menu->setActive(false);
        manager = &e.createObject("SongManager").addComponent<game::SongManager>();
        manager->songHolderObject = engine::ObjectRef(*menu);
        manager->song = menuSong;
    }
    ASSERT_EQ(manager->songs.size(), 2u);
    EXPECT_EQ(manager->songs[0]->name, "a");
    EXPECT_EQ(manager->songs[1]->name, "b");
    EXPECT_TRUE(menu->activeSelf());
    EXPECT_EQ(menu->getComponent<game::SongHolder>()->song, menuSong);
    EXPECT_FALSE(firstChild->activeSelf()) << "not yet: 0.15 s later";

    e.step(0.1f);
    EXPECT_FALSE(firstChild->activeSelf());
    e.step(0.1f);
    EXPECT_TRUE(firstChild->activeSelf());
    EXPECT_FALSE(menu->transform().child(1)->gameObject().activeSelf()) << "only the first child";
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0u);
}

TEST_F(MenuSong, AMenuObjectWithoutAControllerOrChildIsReported) {
    {
        engine::Engine::Construction scope(e);
        engine::GameObject& bare = e.createObject("Bare");
        auto& manager = e.createObject("SongManager").addComponent<game::SongManager>();
        manager.songHolderObject = engine::ObjectRef(bare);
    }
    EXPECT_TRUE(e.log().contains(engine::LogLevel::Error, "has no SongHolder"));
    e.step(0.2f);
    EXPECT_TRUE(e.log().contains(engine::LogLevel::Error, "no child to switch on"));
}

}  // namespace
