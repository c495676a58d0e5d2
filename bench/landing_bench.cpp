// One landing: the landing check that grades the hop, advances the track by one platform
// (returning the one left behind to its pool and laying a new one ahead) and scores it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

#include "AllocationCounter.h"
#include "DemoRun.h"
#include "player/Player.h"
#include "track/LevelGenerator.h"

namespace {

// Landings before measuring: the pools have cycled, every kind of pickup and a hurdle have been
// made and removed again, so every buffer and the engine's spare objects have their working size.
constexpr int kWarmUpLandings = 200;
// After each landing the rest of its frame runs, untimed, as in play: removals take effect and
// the collected pickups' effects age, so what the landings lay is recycled as it is in play.
constexpr float kFrameAfterLanding = 1.0f / 60.0f;

struct LandingTally {
    std::uint64_t landings = 0;
    std::uint64_t perfect = 0;
    std::uint64_t allocations = 0;
    std::uint64_t pickupLandings = 0;
    std::uint64_t pickupAllocations = 0;
    std::uint64_t otherLandings = 0;  // no pickup slot
    std::uint64_t otherAllocations = 0;
    std::uint64_t otherMaxAllocations = 0;
    std::uint64_t hurdleLandings = 0;  // no pickup slot, but a hurdle is laid
    std::uint64_t hurdleAllocations = 0;
};

// A fresh run, started and warmed up, with the player just short of a landing. The frame delta
// is left at zero so that the player's own glide does not move it off the landing point.
std::unique_ptr<bench::DemoRun> startLandingRun(benchmark::State& state) {
    bench::DemoRunOptions options;
    options.autoplay = false;
    auto run = std::make_unique<bench::DemoRun>(options);
    for (int i = 0; i < 3; ++i)
        run->engine().step(0.0f);  // start hooks, then platforms A and B
    game::Player& player = run->player();
    if (!player.canMove || !player.platformA || !player.platformB) {
        state.SkipWithError("the run did not start");
        return nullptr;
    }
    for (int i = 0; i < kWarmUpLandings; ++i) {
        run->placeAtLanding();
        player.update();
        run->engine().step(kFrameAfterLanding);
    }
    if (run->landings() != kWarmUpLandings || run->misses() != 0) {
        state.SkipWithError("warm-up landings missed");
        return nullptr;
    }
    return run;
}

void BM_Landing(benchmark::State& state) {
    auto run = startLandingRun(state);
    if (!run) return;
    // One pass of the song per run, then a fresh run: the track would otherwise run far out
    // along z, and pickups that nobody collects would pile up on the recycled platforms.
    int landingsLeft = run->level().beatPerSong();
    LandingTally tally;
    for (auto _ : state) {
        if (landingsLeft-- == 0) {
            state.PauseTiming();
            run.reset();
            run = startLandingRun(state);
            state.ResumeTiming();
            if (!run) break;
            landingsLeft = run->level().beatPerSong() - 1;
        }
        game::Player& player = run->player();
        game::LevelGenerator& level = run->level();
        const int hitsBefore = player.TotalHit;
        const engine::Transform* target = player.platformB.get();
        // The platform laid by this landing gets a pickup (see GetNextPlatform); every 100th
        // landing also lays a hurdle.
        const bool pickupSlot = (level.platformCount & 7) == 0;
        const bool hurdle = (hitsBefore + 1) % 100 == 0;

        run->placeAtLanding();
        const std::uint64_t before = bench::AllocationCounter::totals().allocations;
        bench::AllocationCounter::setCounting(true);
        const auto start = std::chrono::steady_clock::now();
        player.update();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        bench::AllocationCounter::setCounting(false);
        const std::uint64_t made = bench::AllocationCounter::totals().allocations - before;
        run->engine().step(kFrameAfterLanding);

        if (player.TotalHit != hitsBefore + 1 || player.platformA.get() != target ||
            !player.canMove) {
            state.SkipWithError("the player did not land on its target platform");
            break;
        }
        ++tally.landings;
        tally.allocations += made;
        if (pickupSlot) {
            ++tally.pickupLandings;
            tally.pickupAllocations += made;
        } else {
            ++tally.otherLandings;
            tally.otherAllocations += made;
            if (hurdle) {
                ++tally.hurdleLandings;
                tally.hurdleAllocations += made;
            } else {
                tally.otherMaxAllocations = std::max(tally.otherMaxAllocations, made);
            }
        }
    }
    if (run && run->engine().log().count(engine::LogLevel::Error) != 0)
        state.SkipWithError("the run logged an error");

    auto average = [](std::uint64_t total, std::uint64_t n) {
        return n ? static_cast<double>(total) / static_cast<double>(n) : 0.0;
    };
    state.counters["landed"] =
        average(tally.landings, static_cast<std::uint64_t>(state.iterations()));
    state.counters["allocs_all"] = average(tally.allocations, tally.landings);
    state.counters["allocs_no_pickup"] = average(tally.otherAllocations, tally.otherLandings);
    state.counters["allocs_pickup"] = average(tally.pickupAllocations, tally.pickupLandings);
    state.counters["allocs_hurdle"] = average(tally.hurdleAllocations, tally.hurdleLandings);
    state.counters["max_allocs_plain"] = static_cast<double>(tally.otherMaxAllocations);
}
BENCHMARK(BM_Landing)->UseManualTime();

}  // namespace
