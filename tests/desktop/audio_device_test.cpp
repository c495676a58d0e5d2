// The sound device under SDL's dummy driver: the song as heard at the frame clock's moment, read
// on the game thread while the device's own thread takes blocks, never falls a block behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "desktop/AudioDevice.h"
#include "helpers/QuietEngine.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Engine.h"

namespace desktoptest {
namespace {

TEST(AudioDevice, TheSongAsHeardNeverFallsABlockBehindWhileBlocksAreTaken) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Engine e(testhelp::quietOptions());
    desktop::AudioDevice device;
    ASSERT_TRUE(device.open(e.mixer(), e.log()));
    engine::AudioSource& track = e.createObject("Track").addComponent<engine::AudioSource>();
    track.clip = engine::AudioClip::lengthOnly("song", 60.0f);
    track.play();
    e.mixer().update();

    const auto reported = [&track] { return static_cast<double>(track.time()); };
    const double block = 512.0 / device.sampleRate();
    // Read as fast as the game thread can for a while: a read that straddled the callback would
    // pair a new block's start with the old block's positions, a whole block behind. The song
    // started at one frame of the heard timeline and plays on, so the song as heard less the
    // heard moment stays the same.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    double heard = 0.0;
    double lowest = 1e9;
    double highest = -1e9;
    long reads = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (device.heardSeconds(&heard) && heard > 0.1) {
            const double start = device.asHeard(reported) - heard;
            lowest = std::min(lowest, start);
            highest = std::max(highest, start);
        }
        ++reads;
    }
    EXPECT_GT(heard, 0.5) << "the device played on";
    EXPECT_GT(reads, 1000);
    EXPECT_LT(highest - lowest, 0.25 * block)
        << "the song's start on the heard timeline moved, over " << reads << " reads";
}

}  // namespace
}  // namespace desktoptest
