/*
 * Assembles an engine with the demo scene and adds a rig object whose components play it
 * unattended. The player's landed and missed events drive the rest: both feed the tallies, and a
 * miss also has the director schedule a revival, which re-enters play through the same begin() as
 * the first start.
 */
#include "DemoRun.h"

#include "app/AutoplayBot.h"
#include "audio/SoundManager.h"
#include "player/Player.h"
#include "run/GameManager.h"
#include "scenes/TrackDemoScene.h"
#include "track/LevelGenerator.h"

namespace bench {
namespace {

// Lays the track and starts the run on the first frame; brings the player back a second after
// a miss so that a long benchmark keeps playing.
class RunDirector : public engine::Behaviour {
  public:
    // Filled in by DemoRun's constructor after the component is added; while it is empty, begin()
    // and resume() do nothing to the player or music.
    engine::Ref<game::Player> player;

    void onStart() override {
        if (game::LevelGenerator* level = game::LevelGenerator::Instance()) level->StartWithSong();
        begin();
    }

    void resume() {
        if (game::Player* p = player.get()) p->Revive();
        begin();
    }

    void scheduleResume() { invoke(&RunDirector::resume, 1.0f); }

  private:
    // Shared by the first start and each revival. Music is started from the player's
    // platformHitCount, so after 12 hits the song picks up at beat 12 instead of at its opening.
    void begin() {
        game::Player* p = player.get();
        if (!p) return;
        if (game::GameManager* gm = game::GameManager::Instance())
            gm->gameState = game::GameState::Gameplay;
        p->StartMoving();
        if (game::SoundManager* sound = game::SoundManager::Instance())
            sound->PlayMusicFromBeat(p->platformHitCount);
    }
};

}  // namespace

DemoRun::DemoRun(const DemoRunOptions& options) {
    engine::EngineOptions eo;
    eo.seed = options.seed;
    eo.echoLog = false;
    engine_ = std::make_unique<engine::Engine>(eo);
    engine::Engine& e = *engine_;
    {
        engine::Engine::Construction scope(e);
        scenes::TrackDemoSettings settings;
        scenes::buildTrackDemoScene(e, settings);
        game::Player* p = e.findFirst<game::Player>();
        engine::GameObject& rig = e.createObject("BenchRig");
        if (options.autoplay)
            rig.addComponent<app::AutoplayBot>().player = engine::Ref<game::Player>(p);
        auto& director = rig.addComponent<RunDirector>();
        director.player = engine::Ref<game::Player>(p);
        // The listeners keep a raw this, so the object has to stay at one address; copying is
        // deleted in the header.
        p->landed.addListener([this](bool) { ++landings_; });
        p->missed.addListener([this, &director] {
            ++misses_;
            director.scheduleResume();
        });
    }
    player_ = e.findFirst<game::Player>();
    level_ = game::LevelGenerator::Instance();
}

DemoRun::~DemoRun() = default;

// Needs platformB to be set, as it is dereferenced unchecked. Only z jumps; x goes into turnAmount
// alone. With the target at (2, 0, 30) and the player at (0, 1, 25), turnAmount becomes 2 and the
// position (0, 1, 30).
void DemoRun::placeAtLanding() {
    game::Player& p = *player_;
    const engine::Vec3 target = p.platformB->position();
    p.turnAmount = target.x;
    engine::Transform& self = p.transform();
    const engine::Vec3 at = self.position();
    self.setPosition(engine::Vec3(at.x, at.y, target.z));
}

}  // namespace bench
