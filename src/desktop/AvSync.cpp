#include "desktop/AvSync.h"

#include <cmath>
#include <vector>

#include "app/AutoplayBot.h"
#include "audio/SongLibrary.h"
#include "audio/SoundManager.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Engine.h"
#include "player/Player.h"
#include "run/GameManager.h"
#include "scenes/TrackDemoScene.h"
#include "track/LevelGenerator.h"

namespace desktop {

namespace {

struct Sample {
    int beat;      // the platform the player has just landed on, counted from the run's start
    double music;  // the song's play position, seconds
    bool newPass;  // the landing restarted the music
};

// Starts the run at once and writes down every landing.
class SyncProbe : public engine::Behaviour {
  public:
    engine::Ref<Player> player;
    std::vector<Sample>* samples = nullptr;
    int* misses = nullptr;

    void onStart() override {
        Player* p = player.get();
        LevelGenerator* level = LevelGenerator::Instance();
        GameManager* gm = GameManager::Instance();
        if (!p || !level || !gm) return;
        p->landed.addListener([this](bool) { pending_ = true; });
        p->missed.addListener([this] { ++*misses; });
        level->StartWithSong();
        gm->StartGame();
    }

    // After the frame's updates: the landing's music restart (if any) has been asked for.
    void lateUpdate() override {
        if (!pending_) return;
        pending_ = false;
        Player* p = player.get();
        SoundManager* sound = SoundManager::Instance();
        engine::AudioSource* track = sound ? sound->track.get() : nullptr;
        if (!p || !track) return;
        const double position = track->time();
        const bool restarted = !samples->empty() && position + 1.0 < samples->back().music;
        samples->push_back(Sample{p->platformHitCount, position, restarted});
    }

  private:
    bool pending_ = false;
};

}  // namespace

bool measureAvSync(const std::string& songName, int fps, double seconds, AvSyncResult* result,
                   std::string* error) {
    engine::EngineOptions eo;
    eo.echoLog = false;
    engine::Engine e(eo);
    SongRef song;
    for (const SongRef& s : SongLibrary::loadAll("Songs", e.log()))
        if (!song && (songName.empty() || s->name == songName)) song = s;
    if (!song) {
        *error = "no bundled song \"" + songName + "\" in " +
                 (SongLibrary::assetDir() / "Songs").string();
        return false;
    }
    std::vector<Sample> samples;
    samples.reserve(2048);
    int misses = 0;
    e.scenes().registerScene(1, "AvSync", [&](engine::Engine& en) {
        scenes::TrackDemoSettings settings;
        settings.song = song;
        scenes::buildTrackDemoScene(en, settings);
        Player* player = en.findFirst<Player>();
        engine::GameObject& rig = en.createObject("AvSync");
        rig.addComponent<AutoplayBot>().player = engine::Ref<Player>(player);
        auto& probe = rig.addComponent<SyncProbe>();
        probe.player = engine::Ref<Player>(player);
        probe.samples = &samples;
        probe.misses = &misses;
    });
    e.scenes().loadNow(1);
    const float dt = 1.0f / static_cast<float>(fps);
    const auto frames = static_cast<std::int64_t>(seconds * fps);
    for (std::int64_t i = 0; i < frames; ++i)
        e.step(dt);

    if (samples.size() < 2) {
        *error = "the bot landed " + std::to_string(samples.size()) + " times";
        return false;
    }
    AvSyncResult r;
    r.song = song->name;
    r.bpm = song->BPM;
    r.landings = static_cast<int>(samples.size());
    r.misses = misses;
    // Within a pass the beat time of platform n is TimeFromBeat(n - first beat of the pass).
    double sum = 0.0;
    int passStartBeat = 1;  // the run's first platform is beat 1, the song's first beat 0
    bool first = true;
    int index = 0;
    for (const Sample& s : samples) {
        if (s.newPass) {
            ++r.passes;
            passStartBeat = s.beat;
        }
        const double beatTime = song->TimeFromBeat(s.beat - passStartBeat);
        const double differenceMs = (s.music - beatTime) * 1000.0;
        if (first) {
            r.offsetMs = differenceMs;
            first = false;
        }
        const double drift = differenceMs - r.offsetMs;
        ++index;
        if (std::fabs(drift) > r.maxDriftMs) {
            r.maxDriftMs = std::fabs(drift);
            r.worstLanding = index;
        }
        r.endDriftMs = drift;
        sum += std::fabs(drift);
    }
    r.meanDriftMs = sum / static_cast<double>(samples.size());
    *result = r;
    return true;
}

}  // namespace desktop
