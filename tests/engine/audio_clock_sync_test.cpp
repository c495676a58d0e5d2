// The frame clock following the heard song: a simulated device whose clock runs off the system
// clock, with jitter, stalls and long frames. The clock must converge on the heard position, snap
// when it is off by more than about two frames, stay smooth otherwise and never run backwards.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/AudioClockSync.h"

namespace {

constexpr float kCap = 1.0f / 3.0f;

// A device heard at `rate` times the system clock, its position coming in whole blocks and
// interpolated with up to `jitter` seconds of error, optionally holding still for `stall` seconds
// from `stallAt`.
struct FakeDevice {
    double rate = 1.0;
    double jitter = 0.0;
    double stallAt = -1.0;
    double stall = 0.0;
    double heardAt(double t, int frame) const {
        double played = t;
        if (stallAt >= 0.0 && t > stallAt) played = t < stallAt + stall ? stallAt : t - stall;
        // A fixed, repeatable wobble in [-jitter, jitter].
        const double wobble = jitter * std::sin(frame * 2.399963);
        return rate * played + wobble;
    }
};

struct Trace {
    double worstAfterSettle = 0.0;  // largest |heard - clock| once settled
    double worstSmoothStep = 0.0;   // largest |delta/raw - 1| of the frames that did not snap
    double lowestDelta = 1.0;
    double recoveredAfter = -1.0;  // seconds from the stall's end to back within 5 ms
    int snaps = 0;
};

// Plays `seconds` of frames of `frame` seconds each (one frame of `hitch` seconds at `hitchAt`).
Trace play(const FakeDevice& device, double frame, double seconds, double settle,
           double hitchAt = -1.0, double hitch = 0.0) {
    engine::AudioClockSync sync;
    Trace r;
    double t = 0.0;
    double stallEnd = -1.0;  // when the stall is over: from here the clock must come back
    const double disturbedFrom = hitchAt >= 0.0       ? hitchAt
                                 : device.stall > 0.0 ? device.stallAt
                                                      : -1.0;
    bool hitchDone = false;
    for (int i = 0; t < seconds; ++i) {
        double raw = frame;
        if (hitchAt >= 0.0 && !hitchDone && t >= hitchAt) {
            raw = hitch;
            hitchDone = true;
            stallEnd = t + hitch;
        }
        t += raw;
        if (device.stall > 0.0 && stallEnd < 0.0 && t >= device.stallAt + device.stall)
            stallEnd = t;
        const double heard = device.heardAt(t, i);
        const int snapsBefore = sync.snaps();
        const float delta = sync.correct(static_cast<float>(raw), true, heard, kCap);
        r.lowestDelta = std::min(r.lowestDelta, static_cast<double>(delta));
        if (sync.snaps() == snapsBefore && i > 0)
            r.worstSmoothStep = std::max(r.worstSmoothStep, std::fabs(delta / raw - 1.0));
        const double off = std::fabs(sync.lastDifference());
        if (stallEnd >= 0.0 && r.recoveredAfter < 0.0 && off <= 0.005)
            r.recoveredAfter = t - stallEnd;
        const bool disturbed = disturbedFrom >= 0.0 && t >= disturbedFrom && r.recoveredAfter < 0.0;
        if (t >= settle && !disturbed) r.worstAfterSettle = std::max(r.worstAfterSettle, off);
    }
    r.snaps = sync.snaps();
    return r;
}

TEST(AudioClockSync, FollowsTheHeardSongSmoothlyAndNeverBackwards) {
    struct Case {
        std::string name;
        FakeDevice device;
        double frame;
        double limit;  // the largest difference allowed once settled, seconds
        int maxSnaps;
    };
    const Case cases[] = {
        {"on time, 60 fps", {}, 1.0 / 60, 0.0005, 0},
        {"1.8% fast (the dummy driver), 60 fps", {1.018}, 1.0 / 60, 0.002, 0},
        {"1.8% fast, 300 fps", {1.018}, 1.0 / 300, 0.002, 0},
        {"2% slow, 144 fps", {0.98}, 1.0 / 144, 0.002, 0},
        {"1 ms of jitter, 300 fps", {1.0, 0.001}, 1.0 / 300, 0.002, 0},
        {"3 ms of jitter and 1% fast, 60 fps", {1.01, 0.003}, 1.0 / 60, 0.004, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Trace r = play(c.device, c.frame, 60.0, 2.0);
        EXPECT_LE(r.worstAfterSettle, c.limit);
        EXPECT_LE(r.worstSmoothStep, engine::AudioClockSync::kMaxRateCorrection + 1e-6);
        EXPECT_GE(r.lowestDelta, 0.0);
        EXPECT_LE(r.snaps, c.maxSnaps);
    }
}

TEST(AudioClockSync, ComesBackWithinASecondOfAStall) {
    struct Case {
        std::string name;
        FakeDevice device;
        double hitch;  // a frame this long at 10 s (0: none)
    };
    const Case cases[] = {
        // The game freezes for half a second while the song plays on: longer than the cap, yet
        // the game time is caught up over the next frames.
        {"the game stalls 0.5 s", {}, 0.5},
        {"the game stalls 0.5 s on a fast device", {1.018}, 0.5},
        // The device holds for half a second: the game holds with it and never runs back.
        {"the device stalls 0.5 s", {1.0, 0.0, 10.0, 0.5}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Trace r = play(c.device, 1.0 / 60, 20.0, 2.0, c.hitch > 0.0 ? 10.0 : -1.0, c.hitch);
        EXPECT_GE(r.recoveredAfter, 0.0) << "never back within 5 ms";
        EXPECT_LT(r.recoveredAfter, 1.0);
        EXPECT_GE(r.lowestDelta, 0.0);
        EXPECT_LE(r.worstAfterSettle, 0.005) << "once back, it stays within 5 ms";
        EXPECT_GE(r.snaps, 1);
    }
}

TEST(AudioClockSync, SnapsOnlyBeyondAboutTwoFrames) {
    constexpr double kFrame = 1.0 / 60;
    struct Case {
        double jump;  // the heard position moves this far at once, seconds
        bool snaps;
    };
    const Case cases[] = {{0.5 * kFrame, false}, {1.5 * kFrame, false},  {2.5 * kFrame, true},
                          {0.2, true},           {-1.5 * kFrame, false}, {-3.0 * kFrame, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jump);
        engine::AudioClockSync sync;
        double heard = 0.0;
        for (int i = 0; i < 60; ++i)
            sync.correct(static_cast<float>(kFrame), true, heard += kFrame, kCap);
        heard += kFrame + c.jump;
        const double delta = sync.correct(static_cast<float>(kFrame), true, heard, kCap);
        EXPECT_EQ(sync.snaps(), c.snaps ? 1 : 0);
        if (c.snaps) {
            EXPECT_NEAR(delta, std::max(0.0, kFrame + c.jump), 1e-5);
            EXPECT_NEAR(sync.lastDifference(), std::min(0.0, kFrame + c.jump), 1e-5);
        } else {
            EXPECT_NEAR(delta, kFrame, engine::AudioClockSync::kMaxRateCorrection * kFrame + 1e-7);
        }
        EXPECT_GE(delta, 0.0);
    }
}

TEST(AudioClockSync, WithoutASongTheDeltaIsAsMeasuredAndTheNextSongStartsAfresh) {
    engine::AudioClockSync sync;
    double heard = 0.1;
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(sync.correct(0.02f, true, heard += 0.02, kCap), 0.02f);
    EXPECT_FLOAT_EQ(sync.correct(0.7f, false, 0.0, kCap), 0.7f);  // capped by the clock, as ever
    EXPECT_FALSE(sync.following());
    // A song started later, heard far from where the last left off: no snap, as measured.
    const int snaps = sync.snaps();
    EXPECT_FLOAT_EQ(sync.correct(0.016f, true, 100.0, kCap), 0.016f);
    EXPECT_EQ(sync.snaps(), snaps);
    EXPECT_FLOAT_EQ(sync.correct(0.02f, true, std::nan(""), kCap), 0.02f);
    EXPECT_FALSE(sync.following());
}

}  // namespace
