// The music keeps time with the hops: over a whole pass of each bundled song and of a song that
// is not a whole number of beats (159.875 s at 120 BPM), and into the next pass, at 60 and at 300
// frames a second, the song's play position at every landing stays within a frame of the beat the
// player has reached, and the new pass starts the music from its first beat. A clip played at the
// wrong rate, a restart on the wrong beat, hops a little longer than a beat or a track position
// that gathers rounding error (it did: 13 ms behind after 90 s at 300 frames a second) would grow
// past that. The window's measurement (through a sound device, on the real
// clock) runs in scripts/test.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "audio/SongLibrary.h"
#include "desktop/AvSync.h"
#include "platform/engine/Log.h"

namespace desktoptest {
namespace {

struct PassCase {
    const char* song;
    int bpm;
};

// A whole pass of the song and ten seconds into the next.
double passAndMore(const std::string& name) {
    if (name == desktop::kOffGridSong) return desktop::offGridSong()->length() + 10.0;
    engine::Log log;
    log.setEcho(false);
    for (const game::SongRef& s : game::SongLibrary::loadAll("Songs", log))
        if (s->name == name) return s->length() + 10.0;
    return 0.0;
}

class AvSyncPass : public ::testing::TestWithParam<std::tuple<PassCase, int>> {};

TEST_P(AvSyncPass, TheMusicStaysOnTheBeatOverAWholePass) {
    const auto& [c, fps] = GetParam();
    // One frame: the landing is seen in the first frame that reaches it, and the mixer has
    // rendered exactly the frames before it (a hundredth of a millisecond for float rounding).
    const double frameMs = 1000.0 / fps;
    const double toleranceMs = frameMs + 0.05;
    const double seconds = passAndMore(c.song);
    ASSERT_GT(seconds, 10.0) << "no bundled song " << c.song;
    desktop::AvSyncResult r;
    std::string error;
    ASSERT_TRUE(desktop::measureAvSync(c.song, fps, seconds, &r, &error)) << error;
    EXPECT_EQ(r.bpm, c.bpm);
    EXPECT_EQ(r.misses, 0);
    EXPECT_GE(r.passes, 1) << "the run should reach the second pass of the song";
    EXPECT_LE(std::abs(r.offsetMs), toleranceMs);
    EXPECT_LE(r.maxOffsetMs, toleranceMs) << "the song off a landing's beat";
    // Each landing within a frame of its beat, so two of them within two frames of each other.
    EXPECT_LE(r.maxDriftMs, 2.0 * toleranceMs) << "at landing " << r.worstLanding;
    EXPECT_LE(std::abs(r.endDriftMs), 2.0 * toleranceMs);
}

INSTANTIATE_TEST_SUITE_P(BundledSongs, AvSyncPass,
                         ::testing::Combine(::testing::Values(PassCase{"Neon Steps", 120},
                                                              PassCase{"Amber Drift", 100},
                                                              PassCase{"Skyline Rush", 128},
                                                              PassCase{desktop::kOffGridSong, 120}),
                                            ::testing::Values(60, 300)),
                         [](const ::testing::TestParamInfo<AvSyncPass::ParamType>& c) {
                             std::string name = std::get<0>(c.param).song;
                             std::erase(name, ' ');
                             return name + "At" + std::to_string(std::get<1>(c.param));
                         });

TEST(AvSync, AMissingSongIsReported) {
    desktop::AvSyncResult r;
    std::string error;
    EXPECT_FALSE(desktop::measureAvSync("No Such Song", 60, 1.0, &r, &error));
    EXPECT_NE(error.find("No Such Song"), std::string::npos) << error;
}

}  // namespace
}  // namespace desktoptest
