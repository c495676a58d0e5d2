// Frames of the real game, as the headless runner steps them: scene 1 with every manager, the
// menu and the HUD, the song playing through the mixer and the beat detector reading its
// spectrum every frame, and the autoplay bot landing every hop. What `velmora --headless` on a
// script with `bot on` costs per simulated frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "audio/AudioProcessor.h"
#include "platform/engine/Engine.h"
#include "player/Player.h"
#include "scenes/GameScenes.h"

namespace {

constexpr float kFrameDelta = 1.0f / 60.0f;

// Into a distance run with the bot on, 20 landings in, as a script would get there.
constexpr const char* kIntoARun =
    "wait scene 1 timeout 10\nadvance 10 frames\nclick ButtonCloseWindow\nadvance 30 frames\nclick "
    "DistanceModeButton\nclick Map0Button\n"
    "click PlaySongButton\nbot on\nwait hits 20 timeout 60\n";

struct Session {
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<app::ScriptRunner> runner;
    int beats = 0;
};

std::unique_ptr<Session> startRun(benchmark::State& state) {
    auto s = std::make_unique<Session>();
    engine::EngineOptions eo;
    eo.echoLog = false;
    s->engine = std::make_unique<engine::Engine>(eo);
    engine::Engine& e = *s->engine;
    // A returning player: no first-run slow motion, no mode cards.
    e.store().setInt("firstTime", 1);
    e.store().setInt("Tutorial", 0);
    scenes::registerGameScenes(e);
    e.scenes().loadNow(scenes::kStartSceneIndex);
    std::string error;
    app::ScriptRunner::Options ro;
    ro.fps = 60;
    s->runner = std::make_unique<app::ScriptRunner>(app::parseScript(kIntoARun, &error), ro);
    while (s->runner->beforeFrame(e))
        e.step(kFrameDelta);
    if (s->runner->failed()) {
        state.SkipWithError(s->runner->error().c_str());
        return nullptr;
    }
    game::AudioProcessor* detector = e.findFirst<game::AudioProcessor>();
    if (!detector) {
        state.SkipWithError("the game scene has no beat detector");
        return nullptr;
    }
    detector->onBeat.addListener([raw = s.get()] { ++raw->beats; });
    return s;
}

void BM_HeadlessBotFrame(benchmark::State& state) {
    auto s = startRun(state);
    if (!s) return;
    engine::Engine& e = *s->engine;
    game::Player* player = e.findFirst<game::Player>();
    const int hitsBefore = player ? player->TotalHit : 0;
    std::int64_t frames = 0;
    const std::uint64_t allocationsBefore = bench::AllocationCounter::totals().allocations;
    for (auto _ : state) {
        bench::AllocationCounter::setCounting(true);
        e.step(kFrameDelta);
        bench::AllocationCounter::setCounting(false);
        ++frames;
    }
    const std::uint64_t allocations =
        bench::AllocationCounter::totals().allocations - allocationsBefore;
    const double seconds = static_cast<double>(frames) * kFrameDelta;
    state.SetItemsProcessed(frames);  // items per second: simulated frames per second
    state.counters["landings"] = player ? player->TotalHit - hitsBefore : 0;
    state.counters["allocs_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["detector_beats_per_minute"] = seconds > 0 ? s->beats * 60.0 / seconds : 0.0;
}
// 80 s of play after the first 20 landings: the rest of the first pass of the 96 s song.
BENCHMARK(BM_HeadlessBotFrame)->Iterations(80 * 60)->Unit(benchmark::kMicrosecond);

}  // namespace
