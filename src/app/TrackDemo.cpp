/*
 * Plays the track without a window for a fixed number of frames and reports the outcome as one
 * JSON line. runDemo picks a song, registers a scene that adds a bot and a director beside the
 * player, loads it and steps the engine. The director starts the run and counts landings and
 * misses into the shared DemoResult through the player's events. Once the stepping ends, runDemo
 * reads the remaining figures from the live scene and the log, and toJson formats them.
 */
#include "app/TrackDemo.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "app/AutoplayBot.h"
#include "audio/SongLibrary.h"
#include "platform/engine/Engine.h"
#include "player/Player.h"
#include "run/GameManager.h"
#include "scenes/TrackDemoScene.h"
#include "track/LevelGenerator.h"

namespace app {
namespace {

// Starts the run on the first frame, as the first touch would, and takes the revive offered after
// a miss a second later, as long as the run rules offer one.
class DemoDirector : public engine::Behaviour {
  public:
    engine::Ref<game::Player> player;
    DemoResult* result = nullptr;

    void onStart() override {
        game::Player* p = player.get();
        game::LevelGenerator* level = game::LevelGenerator::Instance();
        game::GameManager* gm = game::GameManager::Instance();
        // Without all three no run starts and the counters stay 0, though runDemo still steps its
        // frames.
        if (!p || !level || !gm) return;
        // Listening begins before StartGame, so no landing or miss of the run goes uncounted.
        p->landed.addListener([this](bool perfect) {
            ++result->landings;
            if (perfect) ++result->perfect;
        });
        p->missed.addListener([this] {
            ++result->misses;
            invoke(&DemoDirector::resume, 1.0f);
        });
        level->StartWithSong();
        gm->StartGame();
    }

    void resume() {
        game::GameManager* gm = game::GameManager::Instance();
        // A pending game over ends the revives: the run stays stopped while the remaining frames
        // are stepped.
        if (!gm || gm->gameOverPending()) return;
        gm->ReviveSucceed();
        gm->StartGame();
    }
};

}  // namespace

DemoResult runDemo(const DemoOptions& options) {
    // Declared before the engine, so it outlives the director that writes to it through a pointer.
    DemoResult result;
    engine::EngineOptions eo;
    eo.seed = options.seed;
    engine::Engine e(eo);
    if (options.store) e.setStore(options.store);
    game::SongRef song;
    // No early exit: when records share a name, the last one is played.
    for (const game::SongRef& s : game::SongLibrary::loadAll("Songs", e.log()))
        if (s->name == options.song) song = s;
    if (song && song->noSteadyBeat) {
        // Never a track at a made-up tempo: the menu's tap tempo gives it one.
        e.log().warning("[demo] Song \"" + options.song +
                        "\": no steady beat found; playing a silent 120 BPM beat instead");
        song = scenes::demoSong();
    }
    if (!song) {
        e.log().warning("[demo] No song \"" + options.song + "\" in " +
                        (game::SongLibrary::assetDir() / "Songs").string() +
                        "; playing a silent 120 BPM beat");
        song = scenes::demoSong();
    }
    // Taken from the song really played, so after a fallback the report names the silent beat, not
    // the requested song.
    result.song = song->name;
    result.bpm = song->BPM;
    e.scenes().registerScene(1, "TrackDemo", [&](engine::Engine& en) {
        scenes::TrackDemoSettings settings;
        settings.song = song;
        settings.gameMode = options.gameMode;
        scenes::buildTrackDemoScene(en, settings);
        game::Player* player = en.findFirst<game::Player>();
        engine::GameObject& rig = en.createObject("Autoplay");
        auto& bot = rig.addComponent<AutoplayBot>();
        bot.player = engine::Ref<game::Player>(player);
        auto& director = rig.addComponent<DemoDirector>();
        director.player = engine::Ref<game::Player>(player);
        director.result = &result;
    });
    e.scenes().loadNow(1);
    // Zero or a negative rate counts as 60; at 60, the default 3600 frames make one minute of game
    // time.
    const float dt = 1.0f / static_cast<float>(options.fps > 0 ? options.fps : 60);
    for (std::int64_t i = 0; i < options.frames; ++i)
        e.step(dt);
    result.frames = options.frames;
    if (game::LevelGenerator* level = game::LevelGenerator::Instance())
        result.platformsInList = static_cast<int>(level->platformList.size());
    if (game::Player* p = e.findFirst<game::Player>()) result.z = p->transform().position().z;
    result.errors = e.log().count(engine::LogLevel::Error);
    return result;
}

std::string toJson(const DemoOptions& o, const DemoResult& r) {
    nlohmann::ordered_json line;
    line["seed"] = o.seed;
    line["fps"] = o.fps;
    line["mode"] = o.gameMode;
    line["song"] = r.song;
    line["bpm"] = r.bpm;
    line["frames"] = r.frames;
    line["landings"] = r.landings;
    line["perfect"] = r.perfect;
    line["misses"] = r.misses;
    line["platformsInList"] = r.platformsInList;
    // Rounds to four decimals: 12.34567 becomes 123456.7, then 123457, then 12.3457. Widening to
    // double first keeps float digits out of the printed number.
    line["z"] = std::round(static_cast<double>(r.z) * 1e4) / 1e4;
    line["errors"] = r.errors;
    return line.dump();
}

}  // namespace app
