// The sound device under SDL's dummy driver: where the output is now, and the song as heard at
// the frame clock's moment, read on the game thread while the device's own thread takes blocks,
// never fall a block behind for a moment.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "desktop/AudioDevice.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Engine.h"

namespace desktoptest {
namespace {

TEST(AudioDevice, ThePositionNowNeverStepsBackWhileBlocksAreTaken) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::EngineOptions options;
    options.echoLog = false;
    engine::Engine e(options);
    desktop::AudioDevice device;
    ASSERT_TRUE(device.open(e.mixer(), e.log()));
    engine::AudioSource& track = e.createObject("Track").addComponent<engine::AudioSource>();
    track.clip = engine::AudioClip::lengthOnly("song", 60.0f);
    track.play();
    e.mixer().update();

    const auto reported = [&track] { return static_cast<double>(track.time()); };
    const double block = 512.0 / device.sampleRate();
    // Read as fast as the game thread can for a while: a read that straddles the callback would
    // pair a new block's start with the old block's positions, a whole block behind.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    double last = -1.0;
    double worstStepBack = 0.0;
    // The song against the device's heard timeline: it started at one frame and plays on, so the
    // song as heard at a heard moment less that moment stays the same.
    double lowest = 1e9;
    double highest = -1e9;
    long reads = 0;
    while (std::chrono::steady_clock::now() < until) {
        const double now = device.positionNow(reported);
        if (last >= 0.0) worstStepBack = std::max(worstStepBack, last - now);
        last = now;
        double heard = 0.0;
        if (device.heardSeconds(&heard) && now > 0.1) {
            const double start = device.positionAtLastHeard(reported) - heard;
            lowest = std::min(lowest, start);
            highest = std::max(highest, start);
        }
        ++reads;
    }
    EXPECT_GT(last, 0.5) << "the song moved on with the device";
    EXPECT_GT(reads, 1000);
    // The device's pace wobbles a little against the system clock (filtered): far less than a
    // block.
    EXPECT_LT(worstStepBack, 0.25 * block) << "over " << reads << " reads";
    EXPECT_LT(highest - lowest, 0.25 * block) << "the song's start on the heard timeline moved";
}

}  // namespace
}  // namespace desktoptest
