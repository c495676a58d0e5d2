// One frame of the track demo scene with the autoplay bot playing: the whole frame loop of the
// engine (input, physics and trigger contacts, every behaviour's update, routines, late update)
// at 60 frames a second, landings included as they come, one every half second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "AllocationCounter.h"
#include "DemoRun.h"

namespace {

constexpr float kFrameDelta = 1.0f / 60.0f;
constexpr int kFramesPerSecond = 60;
// Each run is measured for one minute of play, then a fresh run takes over.
constexpr int kMeasuredFramesPerRun = 60 * kFramesPerSecond;

// A fresh run after `seconds` of play: at least ten seconds, so that the pools have cycled and
// the first pickups are made.
std::unique_ptr<bench::DemoRun> startDemoRun(benchmark::State& state, int seconds) {
    auto run = std::make_unique<bench::DemoRun>();
    for (int i = 0; i < seconds * kFramesPerSecond; ++i)
        run->engine().step(kFrameDelta);
    if (run->landings() == 0) {
        state.SkipWithError("the bot did not land once in the warm-up");
        return nullptr;
    }
    return run;
}

void BM_DemoFrame(benchmark::State& state) {
    const int warmUpSeconds = static_cast<int>(state.range(0));
    auto run = startDemoRun(state, warmUpSeconds);
    if (!run) return;
    // Every measured frame comes from the same minute of a run: the pickups nobody collects
    // pile up on the recycled platforms and make later frames dearer.
    int framesLeft = kMeasuredFramesPerRun;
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
            run = startDemoRun(state, warmUpSeconds);
            state.ResumeTiming();
            if (!run) break;
            framesLeft = kMeasuredFramesPerRun - 1;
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
    // At 120 BPM and 60 frames a second a hop takes 30 frames (the gap before the "Start"
    // platform that begins each pass of the song takes five beats): a run that lands far less
    // often than once in three beats is not the steady play this measures.
    if (run && frames >= 600 && landings * 90 < frames)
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
// The minute after the first ten seconds of a run, and the minute after three (one pass of the
// demo song).
BENCHMARK(BM_DemoFrame)->ArgName("from_s")->Arg(10)->Arg(180);

}  // namespace
