#include "desktop/AvSync.h"

#include <algorithm>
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

constexpr double kRecoveredMs = 5.0;

// Starts the run at once and writes down every landing.
class SyncProbe : public engine::Behaviour {
  public:
    engine::Ref<game::Player> player;
    AvSyncRecording* out = nullptr;

    void onStart() override {
        game::Player* p = player.get();
        game::LevelGenerator* level = game::LevelGenerator::Instance();
        game::GameManager* gm = game::GameManager::Instance();
        if (!p || !level || !gm) return;
        p->landed.addListener([this](bool) { pending_ = true; });
        p->missed.addListener([this] { ++out->misses; });
        level->StartWithSong();
        gm->StartGame();
    }

    // After the frame's updates: the landing's music restart (if any) has been asked for.
    void lateUpdate() override {
        if (!pending_) return;
        pending_ = false;
        game::Player* p = player.get();
        game::SoundManager* sound = game::SoundManager::Instance();
        engine::AudioSource* track = sound ? sound->track.get() : nullptr;
        if (!p || !track) return;
        // As heard at this frame's moment: in the window the mixer has rendered a block or more
        // beyond it; headless the two are the same.
        const double position = track->heardTime();
        std::vector<AvSyncSample>& samples = out->samples;
        const bool restarted = !samples.empty() && position + 1.0 < samples.back().music;
        samples.push_back(
            AvSyncSample{p->platformHitCount, position, restarted, engine().clock().gameTime});
    }

  private:
    bool pending_ = false;
};

}  // namespace

game::SongRef offGridSong() {
    constexpr int kRate = 44100;
    constexpr double kSeconds = 159.875;
    constexpr int kBpm = 120;
    auto song = std::make_shared<game::Song>();
    song->name = kOffGridSong;
    song->BPM = kBpm;
    std::vector<float> samples(static_cast<std::size_t>(std::lround(kSeconds * kRate)), 0.0f);
    // A 30 ms decaying 1 kHz click on each beat, so the run can be heard in the window too.
    const double beat = 60.0 / kBpm;
    const auto clickFrames = static_cast<std::size_t>(0.03 * kRate);
    for (double at = 0.0; at < kSeconds; at += beat) {
        const auto first = static_cast<std::size_t>(std::lround(at * kRate));
        for (std::size_t i = 0; i < clickFrames && first + i < samples.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            samples[first + i] = static_cast<float>(0.5 * std::exp(-t * 150.0) *
                                                    std::sin(2.0 * 3.14159265 * 1000.0 * t));
        }
    }
    song->song = engine::AudioClip::fromSamples("off_the_grid", kRate, 1, std::move(samples));
    return song;
}

bool registerAvSyncScene(engine::Engine& e, int sceneIndex, const std::string& songName,
                         AvSyncRecording* out, std::string* error) {
    game::SongRef song;
    for (const game::SongRef& s : game::SongLibrary::loadAll("Songs", e.log()))
        if (!song && (songName.empty() || s->name == songName)) song = s;
    if (!song && songName == kOffGridSong) song = offGridSong();
    if (!song) {
        *error = "no bundled song \"" + songName + "\" in " +
                 (game::SongLibrary::assetDir() / "Songs").string();
        return false;
    }
    registerAvSyncScene(e, sceneIndex, song, out);
    return true;
}

void registerAvSyncScene(engine::Engine& e, int sceneIndex, const game::SongRef& song,
                         AvSyncRecording* out) {
    out->song = song;
    out->samples.reserve(2048);
    e.scenes().registerScene(sceneIndex, "AvSync", [song, out](engine::Engine& en) {
        scenes::TrackDemoSettings settings;
        settings.song = song;
        scenes::buildTrackDemoScene(en, settings);
        game::Player* player = en.findFirst<game::Player>();
        engine::GameObject& rig = en.createObject("AvSync");
        rig.addComponent<app::AutoplayBot>().player = engine::Ref<game::Player>(player);
        auto& probe = rig.addComponent<SyncProbe>();
        probe.player = engine::Ref<game::Player>(player);
        probe.out = out;
    });
}

bool summariseAvSync(const AvSyncRecording& recording, double stallEnd, bool atLandingMoment,
                     AvSyncResult* result, std::string* error) {
    const std::vector<AvSyncSample>& samples = recording.samples;
    if (samples.size() < 2 || !recording.song) {
        *error = "the bot landed " + std::to_string(samples.size()) + " times";
        return false;
    }
    const game::Song& song = *recording.song;
    AvSyncResult r;
    r.song = song.name;
    r.bpm = song.BPM;
    r.landings = static_cast<int>(samples.size());
    r.misses = recording.misses;
    // Within a pass the beat time of platform n is TimeFromBeat(n - first beat of the pass).
    std::vector<double> beatTime(samples.size(), 0.0);
    std::vector<std::size_t> passOf(samples.size(), 0);
    int passStartBeat = 1;  // the run's first platform is beat 1, the song's first beat 0
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i].newPass) {
            ++r.passes;
            passStartBeat = samples[i].beat;
        }
        passOf[i] = static_cast<std::size_t>(r.passes);
        beatTime[i] = song.TimeFromBeat(samples[i].beat - passStartBeat);
    }
    // A landing is seen in the first frame that reaches it, up to a frame late. On a fixed step
    // that lateness repeats; on the window's uneven frames it does not, so there the song is read
    // at the landing's own moment: within a pass the hops keep a one-beat grid in game time, and
    // the landing seen least late (the smallest game time less its beat time) stands for it.
    std::vector<double> earliest(static_cast<std::size_t>(r.passes) + 1, 1e300);
    for (std::size_t i = 0; i < samples.size(); ++i)
        earliest[passOf[i]] = std::min(earliest[passOf[i]], samples[i].gameTime - beatTime[i]);
    std::vector<double> drift(samples.size(), 0.0);
    double passOffset = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double lateness =
            atLandingMoment ? samples[i].gameTime - beatTime[i] - earliest[passOf[i]] : 0.0;
        const double differenceMs = (samples[i].music - lateness - beatTime[i]) * 1000.0;
        if (i == 0) r.offsetMs = differenceMs;
        r.maxOffsetMs = std::max(r.maxOffsetMs, std::fabs(differenceMs));
        // A device applies the restart of a new pass at its next block, up to a block after the
        // frame that asked; in the window each pass is measured from its own first landing.
        if (i == 0 || (atLandingMoment && samples[i].newPass)) passOffset = differenceMs;
        drift[i] = differenceMs - passOffset;
    }
    // After a stall: the first landing from which all stay within 5 ms.
    std::size_t from = 0;
    if (stallEnd >= 0.0) {
        std::size_t back = samples.size();
        for (std::size_t i = samples.size(); i-- > 0 && samples[i].gameTime >= stallEnd;) {
            if (std::fabs(drift[i]) > kRecoveredMs) break;
            back = i;
        }
        if (back < samples.size()) r.recoveredAfter = samples[back].gameTime - stallEnd;
        from = back;
    }
    double sum = 0.0;
    int counted = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const bool duringRecovery = stallEnd >= 0.0 && samples[i].gameTime >= stallEnd && i < from;
        if (duringRecovery) continue;
        if (std::fabs(drift[i]) > r.maxDriftMs) {
            r.maxDriftMs = std::fabs(drift[i]);
            r.worstLanding = static_cast<int>(i) + 1;
        }
        r.endDriftMs = drift[i];
        sum += std::fabs(drift[i]);
        ++counted;
    }
    r.meanDriftMs = counted > 0 ? sum / counted : 0.0;
    *result = r;
    return true;
}

namespace {

// Plays the scene `registerScene` sets up as scene 1 for `seconds` at `fps` and sums it up.
bool measureWith(const std::function<bool(engine::Engine&, AvSyncRecording*)>& registerScene,
                 int fps, double seconds, AvSyncResult* result, std::string* error) {
    engine::EngineOptions eo;
    eo.echoLog = false;
    engine::Engine e(eo);
    AvSyncRecording recording;
    if (!registerScene(e, &recording)) return false;
    e.scenes().loadNow(1);
    const float dt = 1.0f / static_cast<float>(fps);
    const auto frames = static_cast<std::int64_t>(seconds * fps);
    for (std::int64_t i = 0; i < frames; ++i)
        e.step(dt);
    return summariseAvSync(recording, -1.0, false, result, error);
}

}  // namespace

bool measureAvSync(const std::string& songName, int fps, double seconds, AvSyncResult* result,
                   std::string* error) {
    return measureWith(
        [&](engine::Engine& e, AvSyncRecording* recording) {
            return registerAvSyncScene(e, 1, songName, recording, error);
        },
        fps, seconds, result, error);
}

bool measureAvSync(const game::SongRef& song, int fps, double seconds, AvSyncResult* result,
                   std::string* error) {
    return measureWith(
        [&](engine::Engine& e, AvSyncRecording* recording) {
            registerAvSyncScene(e, 1, song, recording);
            return true;
        },
        fps, seconds, result, error);
}

}  // namespace desktop
