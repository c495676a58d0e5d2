// Steady play asks the heap for nothing: after a warm-up, a stretch of the real game with the bot
// (platforms laid and recycled, pickups laid and collected with their effects and log lines, the
// ground strip laying and removing pieces, a hurdle) allocates nothing, in a fresh process too.
// Counts are deterministic: the seed, the frames and the bot's input are fixed.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "AllocationCounter.h"
#include "GameBootFixture.h"

namespace {

class SteadyPlay : public GameBootFixture {};

TEST_F(SteadyPlay, AMinuteOfABotRunAllocatesNothing) {
    boot();
    startRun();
    steps(20 * 60);  // the run's first copies of everything it lays, and its pace
    ASSERT_EQ(gm->gameState, game::GameState::Gameplay);

    const int landingsBefore = tally.landings;
    const std::uint64_t madeBefore = e.objectsMade();
    const std::size_t infoBefore = e.log().count(engine::LogLevel::Info);
    const int starsBefore = gm->star;
    std::uint64_t allocations = 0;
    std::string frames;  // the first frames that allocated, for the message
    for (int frame = 0; frame < 60 * 60; ++frame) {
        const std::uint64_t before = bench::AllocationCounter::totals().allocations;
        bench::AllocationCounter::setCounting(true);
        e.step(kFrame);
        bench::AllocationCounter::setCounting(false);
        const std::uint64_t made = bench::AllocationCounter::totals().allocations - before;
        if (made > 0 && allocations < 20)
            frames.append(" ")
                .append(std::to_string(frame))
                .append(" (")
                .append(std::to_string(made))
                .append(")");
        allocations += made;
    }
    // Without the spares made ahead this minute allocates 27 times in 12 frames; with them but
    // one common free list of component memory, 3 in a fresh process (the run's own objects took
    // the blocks the spares left free).
    EXPECT_EQ(allocations, 0u) << "frames that allocated:" << frames;

    // The minute held what steady play holds.
    EXPECT_EQ(gm->gameState, game::GameState::Gameplay);
    EXPECT_GT(tally.landings, landingsBefore + 100);
    EXPECT_GT(gm->star, starsBefore) << "stars collected";
    EXPECT_GT(e.log().count(engine::LogLevel::Info), infoBefore) << "a power-up's log line";
    EXPECT_GT(e.objectsMade(), madeBefore + 50) << "pickups, effects and ground pieces made";
    EXPECT_EQ(errors(), "");
}

}  // namespace
