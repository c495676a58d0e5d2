// The headless game frame of BM_HeadlessBotFrame with the beat detector switched off: the same
// run, the same bot, the song still mixed, but no spectrum read-out or analysis in the frame. The
// difference between the two is what the detector costs a frame of real play.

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

// As BM_HeadlessBotFrame gets there: a distance run with the bot on, 20 landings in.
constexpr const char* kIntoARun =
    "wait scene 1 timeout 10\nadvance 10 frames\nclick ButtonCloseWindow\nadvance 30 frames\nclick "
    "DistanceModeButton\nclick Map0Button\n"
    "click PlaySongButton\nbot on\nwait hits 20 timeout 60\n";

void BM_HeadlessBotFrameNoDetector(benchmark::State& state) {
    engine::EngineOptions eo;
    eo.echoLog = false;
    engine::Engine e(eo);
    e.store().setInt("firstTime", 1);
    e.store().setInt("Tutorial", 0);
    scenes::registerGameScenes(e);
    e.scenes().loadNow(scenes::kStartSceneIndex);
    std::string error;
    app::ScriptRunner runner(app::parseScript(kIntoARun, &error), app::ScriptRunner::Options{});
    while (runner.beforeFrame(e))
        e.step(kFrameDelta);
    if (runner.failed()) {
        state.SkipWithError(runner.error().c_str());
        return;
    }
    game::AudioProcessor* detector = e.findFirst<game::AudioProcessor>();
    if (!detector) {
        state.SkipWithError("the game scene has no beat detector");
        return;
    }
    detector->setEnabled(false);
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
    if (player && player->TotalHit - hitsBefore < frames / 40)
        state.SkipWithError("the bot stopped landing");
    state.SetItemsProcessed(frames);
    state.counters["landings"] = player ? player->TotalHit - hitsBefore : 0;
    state.counters["allocs_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_HeadlessBotFrameNoDetector)->Iterations(80 * 60)->Unit(benchmark::kMicrosecond);

}  // namespace
