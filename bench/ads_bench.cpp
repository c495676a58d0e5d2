// The outside services' share of a frame: an engine holding only the ads coordinator with its
// banner up and its interstitial and videos loaded, stepped as the headless runner steps it. The
// frame service walks the simulated networks every frame; in steady play it allocates nothing.
// A second figure covers one whole interstitial: shown, focus lost, closed, the next one loaded.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "AllocationCounter.h"
#include "platform/engine/Engine.h"
#include "platform/services/ServiceSimulation.h"
#include "scenes/AdsObjects.h"
#include "services/_ads_manager.h"

namespace {

constexpr float kFrameDelta = 1.0f / 60.0f;

engine::EngineOptions quiet() {
    engine::EngineOptions o;
    o.echoLog = false;
    return o;
}

void BM_AdServicesFrame(benchmark::State& state) {
    services::adSimulation().reset();
    engine::Engine e(quiet());
    scenes::buildAdsObjects(e);
    // Started, everything loaded, and the sign-in 3 s after the start done.
    for (int i = 0; i < 240; ++i)
        e.step(kFrameDelta);
    std::uint64_t frames = 0, allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::AllocationCounter::totals().allocations;
        bench::AllocationCounter::setCounting(true);
        e.step(kFrameDelta);
        bench::AllocationCounter::setCounting(false);
        allocations += bench::AllocationCounter::totals().allocations - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    services::adSimulation().reset();
}
BENCHMARK(BM_AdServicesFrame)->Iterations(60 * 60)->Unit(benchmark::kMicrosecond);

void BM_InterstitialCycle(benchmark::State& state) {
    services::adSimulation().reset();
    services::adSimulation().setShowSeconds(0.5f);
    engine::Engine e(quiet());
    game::_ads_manager& ads = scenes::buildAdsObjects(e);
    for (int i = 0; i < 120; ++i)
        e.step(kFrameDelta);
    std::uint64_t cycles = 0, allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::AllocationCounter::totals().allocations;
        bench::AllocationCounter::setCounting(true);
        ads.Comp_ad();
        for (int i = 0; i < 100; ++i)
            e.step(kFrameDelta);  // 0.5 s shown, 1 s to load the next
        bench::AllocationCounter::setCounting(false);
        allocations += bench::AllocationCounter::totals().allocations - before;
        ++cycles;
    }
    if (services::adSimulation().shows(services::AdNetwork::First,
                                       services::AdFormat::Interstitial) !=
        static_cast<int>(cycles))
        state.SkipWithError("an interstitial was not loaded in time");
    state.counters["allocs_per_cycle"] =
        cycles ? static_cast<double>(allocations) / static_cast<double>(cycles) : 0.0;
    services::adSimulation().reset();
}
BENCHMARK(BM_InterstitialCycle)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
