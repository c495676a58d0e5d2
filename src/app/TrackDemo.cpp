#include "app/TrackDemo.h"

#include <cstdio>

#include "app/AutoplayBot.h"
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
    engine::Ref<Player> player;
    DemoResult* result = nullptr;

    void onStart() override {
        Player* p = player.get();
        LevelGenerator* level = LevelGenerator::Instance();
        GameManager* gm = GameManager::Instance();
        if (!p || !level || !gm) return;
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
        GameManager* gm = GameManager::Instance();
        if (!gm || gm->gameOverPending()) return;
        gm->ReviveSucceed();
        gm->StartGame();
    }
};

}  // namespace

DemoResult runDemo(const DemoOptions& options) {
    DemoResult result;
    engine::EngineOptions eo;
    eo.seed = options.seed;
    engine::Engine e(eo);
    e.scenes().registerScene(1, "TrackDemo", [&](engine::Engine& en) {
        scenes::TrackDemoSettings settings;
        settings.gameMode = options.gameMode;
        scenes::buildTrackDemoScene(en, settings);
        Player* player = en.findFirst<Player>();
        engine::GameObject& rig = en.createObject("Autoplay");
        auto& bot = rig.addComponent<AutoplayBot>();
        bot.player = engine::Ref<Player>(player);
        auto& director = rig.addComponent<DemoDirector>();
        director.player = engine::Ref<Player>(player);
        director.result = &result;
    });
    e.scenes().loadNow(1);
    const float dt = 1.0f / static_cast<float>(options.fps > 0 ? options.fps : 60);
    for (std::int64_t i = 0; i < options.frames; ++i)
        e.step(dt);
    result.frames = options.frames;
    if (LevelGenerator* level = LevelGenerator::Instance())
        result.platformsInList = static_cast<int>(level->platformList.size());
    if (Player* p = e.findFirst<Player>()) result.z = p->transform().position().z;
    result.errors = e.log().count(engine::LogLevel::Error);
    return result;
}

std::string toJson(const DemoOptions& o, const DemoResult& r) {
    char buf[512];
    std::snprintf(
        buf, sizeof buf,
        "{\"seed\":%llu,\"fps\":%d,\"mode\":%d,\"frames\":%lld,\"landings\":%d,\"perfect\":%d,"
        "\"misses\":%d,\"platformsInList\":%d,\"z\":%.4f,\"errors\":%zu}",
        static_cast<unsigned long long>(o.seed), o.fps, o.gameMode,
        static_cast<long long>(r.frames), r.landings, r.perfect, r.misses, r.platformsInList,
        static_cast<double>(r.z), r.errors);
    return buf;
}

}  // namespace app
