// One long run of the track demo scene with the autoplay bot (revived a second after a miss):
// the cost of a frame, and of a frame with a landing, after 1, 10 and 60 minutes of game time,
// with the allocations and the engine's object counts at that point. A cost or a count that grows
// with the run's length shows as a difference between the rows.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "AllocationCounter.h"
#include "DemoRun.h"

namespace {

constexpr float kFrameDelta = 1.0f / 60.0f;
constexpr int kFramesPerMinute = 60 * 60;

void BM_LongRun(benchmark::State& state) {
    const auto minutes = static_cast<int>(state.range(0));
    auto run = std::make_unique<bench::DemoRun>();
    for (int i = 0; i < minutes * kFramesPerMinute; ++i)
        run->engine().step(kFrameDelta);
    if (run->landings() == 0) {
        state.SkipWithError("the bot did not land once");
        return;
    }
    engine::Engine& e = run->engine();
    const std::uint64_t shellsBefore = e.objectShellsMade();

    using Clock = std::chrono::steady_clock;
    std::uint64_t frames = 0, landings = 0, misses = 0, allocations = 0;
    double landingSeconds = 0.0, otherSeconds = 0.0;
    std::uint64_t landingFrames = 0, otherFrames = 0;
    for (auto _ : state) {
        const int landingsBefore = run->landings();
        const int missesBefore = run->misses();
        const std::uint64_t before = bench::AllocationCounter::totals().allocations;
        bench::AllocationCounter::setCounting(true);
        const Clock::time_point start = Clock::now();
        e.step(kFrameDelta);
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        bench::AllocationCounter::setCounting(false);
        allocations += bench::AllocationCounter::totals().allocations - before;
        state.SetIterationTime(took);
        ++frames;
        const auto landed = static_cast<std::uint64_t>(run->landings() - landingsBefore);
        landings += landed;
        misses += static_cast<std::uint64_t>(run->misses() - missesBefore);
        if (landed > 0) {
            ++landingFrames;
            landingSeconds += took;
        } else {
            ++otherFrames;
            otherSeconds += took;
        }
    }
    if (landings == 0) state.SkipWithError("the bot stopped landing");
    const auto per = [](double seconds, std::uint64_t n) {
        return n > 0 ? 1e6 * seconds / static_cast<double>(n) : 0.0;
    };
    state.counters["landing_frame_us"] = per(landingSeconds, landingFrames);
    state.counters["other_frame_us"] = per(otherSeconds, otherFrames);
    state.counters["allocs_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["landings"] = static_cast<double>(landings);
    state.counters["misses"] = static_cast<double>(misses);
    state.counters["objects"] = static_cast<double>(e.objectCount());
    state.counters["behaviours"] = static_cast<double>(e.behaviourCount());
    state.counters["colliders"] = static_cast<double>(e.physics().colliderCount());
    state.counters["renderers"] = static_cast<double>(e.meshRenderers().size());
    state.counters["new_shells"] = static_cast<double>(e.objectShellsMade() - shellsBefore);
    state.counters["log_lines"] = static_cast<double>(e.log().lines().size());
}
// One minute of frames measured at each point; the iterations are fixed, so each row plays its
// run once (the 60-minute row: 216 000 frames before the measured ones, a few seconds).
BENCHMARK(BM_LongRun)
    ->ArgName("at_min")
    ->Arg(1)
    ->Arg(10)
    ->Arg(60)
    ->Iterations(kFramesPerMinute)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
