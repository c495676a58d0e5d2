// The music keeps time with the hops: over a whole pass of a bundled song and into the next, the
// song's play position at each landing stays within a frame and a mixer block of the beat the
// player has reached, and the new pass starts the music from its first beat. A clip played at
// the wrong rate, a restart on the wrong beat or a position that lags would grow past that.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "desktop/AvSync.h"

namespace desktoptest {
namespace {

TEST(AvSync, TheMusicStaysOnTheBeatOverAWholePass) {
    constexpr int kFps = 60;
    // One frame (the landing is seen in the frame it happens) and one headless mixer block of
    // 512 frames at 44.1 kHz (positions come back once a block).
    constexpr double kToleranceMs = 1000.0 / kFps + 512.0 * 1000.0 / 44100.0;
    desktop::AvSyncResult r;
    std::string error;
    ASSERT_TRUE(desktop::measureAvSync("Neon Steps", kFps, 106.0, &r, &error)) << error;
    EXPECT_EQ(r.bpm, 120);
    EXPECT_EQ(r.misses, 0);
    EXPECT_GE(r.passes, 1) << "the run should reach the second pass of the song";
    EXPECT_GT(r.landings, 190);
    EXPECT_LE(std::abs(r.offsetMs), kToleranceMs);
    EXPECT_LE(r.maxDriftMs, kToleranceMs) << "at landing " << r.worstLanding;
    EXPECT_LE(std::abs(r.endDriftMs), kToleranceMs);
}

TEST(AvSync, AMissingSongIsReported) {
    desktop::AvSyncResult r;
    std::string error;
    EXPECT_FALSE(desktop::measureAvSync("No Such Song", 60, 1.0, &r, &error));
    EXPECT_NE(error.find("No Such Song"), std::string::npos) << error;
}

}  // namespace
}  // namespace desktoptest
