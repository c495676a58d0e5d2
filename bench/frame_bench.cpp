// One frame of the track demo scene with the autoplay bot playing: the whole frame loop of the
// engine (input, physics and trigger contacts, every behaviour's update, routines, late update)
// at 60 frames a second, landings included as they come, one every half second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "AllocationCounter.h"
#include "DemoRun.h"
#include "player/Player.h"
#include "track/LevelGenerator.h"

namespace {

constexpr float kFrameDelta = 1.0f / 60.0f;
// Ten seconds of play before measuring: about twenty landings, the pools cycled, the first
// pickups made.
constexpr int kWarmUpFrames = 600;

std::unique_ptr<bench::DemoRun> startDemoRun(benchmark::State& state) {
    auto run = std::make_unique<bench::DemoRun>();
    for (int i = 0; i < kWarmUpFrames; ++i)
        run->engine().step(kFrameDelta);
    if (run->landings() == 0) {
        state.SkipWithError("the bot did not land once in the warm-up");
        return nullptr;
    }
    return run;
}

void BM_DemoFrame(benchmark::State& state) {
    auto run = startDemoRun(state);
    if (!run) return;
    // One pass of the song per run, then a fresh run, so that every measured frame comes from
    // the same stretch of play: the pickups nobody collects make later frames dearer.
    const auto framesPerRun = [&] {
        return static_cast<int>(run->level().currentSong->length() / kFrameDelta);
    };
    int framesLeft = framesPerRun();
    std::uint64_t frames = 0;
    std::uint64_t landings = 0;
    std::uint64_t misses = 0;
    std::uint64_t allocations = 0;
    std::uint64_t quietFrames = 0;  // frames without a landing
    std::uint64_t quietAllocations = 0;
    std::uint64_t quietMaxAllocations = 0;
    for (auto _ : state) {
        if (framesLeft-- == 0) {
            state.PauseTiming();
            run.reset();
            run = startDemoRun(state);
            state.ResumeTiming();
            if (!run) break;
            framesLeft = framesPerRun() - 1;
        }
        const int landingsBefore = run->landings();
        const int missesBefore = run->misses();
        const std::uint64_t before = bench::AllocationCounter::totals().allocations;
        bench::AllocationCounter::setCounting(true);
        run->engine().step(kFrameDelta);
        bench::AllocationCounter::setCounting(false);
        const std::uint64_t made = bench::AllocationCounter::totals().allocations - before;

        ++frames;
        allocations += made;
        const auto landed = static_cast<std::uint64_t>(run->landings() - landingsBefore);
        landings += landed;
        misses += static_cast<std::uint64_t>(run->misses() - missesBefore);
        if (landed == 0) {
            ++quietFrames;
            quietAllocations += made;
            quietMaxAllocations = std::max(quietMaxAllocations, made);
        }
    }
    // At 120 BPM and 60 frames a second a hop takes 30 frames: a run that lands far less often
    // is not the steady play this measures.
    if (run && frames >= 300 && landings * 60 < frames)
        state.SkipWithError("the bot is not landing once per beat");
    if (run && run->engine().log().count(engine::LogLevel::Error) != 0)
        state.SkipWithError("the run logged an error");

    auto average = [](std::uint64_t total, std::uint64_t n) {
        return n ? static_cast<double>(total) / static_cast<double>(n) : 0.0;
    };
    state.counters["allocs_all"] = average(allocations, frames);
    state.counters["allocs_no_landing"] = average(quietAllocations, quietFrames);
    state.counters["max_allocs_no_landing"] = static_cast<double>(quietMaxAllocations);
    state.counters["frames_per_landing"] = landings ? average(frames, landings) : 0.0;
    state.counters["misses"] = static_cast<double>(misses);
}
BENCHMARK(BM_DemoFrame);

}  // namespace
