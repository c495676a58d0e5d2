// The calibration's arithmetic: taps against a click track, the median, the refusals and the
// clamp of a stored offset.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calibration/Calibration.h"
#include "menu/StoredProgress.h"
#include "platform/engine/Log.h"
#include "platform/engine/Store.h"

namespace {

using game::calibration::kClickPeriod;

// One run of the tap test. The offset is compared only for an accepted session, so the 0 in a
// refused row is never looked at, while the message is compared in full for both outcomes.
struct SessionCase {
    const char* name;
    std::vector<double> offsetsMs;  // each tap's distance from its own click, one click each
    bool accepted;
    int offsetMs;
    const char* message;
};

class TapSessionCases : public ::testing::TestWithParam<SessionCase> {};

TEST_P(TapSessionCases, GiveTheMedianOrRefuse) {
    const SessionCase& c = GetParam();
    game::calibration::TapSession session;
    // Each tap gets its own click, because a second tap on one click would not be usable. A row's
    // offsets must stay under half a click period, or the nearest click would be a neighbour and
    // the shown offset would be wrong.
    for (std::size_t i = 0; i < c.offsetsMs.size(); ++i) {
        // Click i+2 onwards: a late first tap still finds its own click.
        const double click = static_cast<double>(i + 2) * kClickPeriod;
        // The table is in milliseconds and the session takes seconds, hence the division. The
        // session answers each tap with its offset at once, warm-up taps included, so even the
        // ignored ones are checked here.
        const double shown = session.tap(click + c.offsetsMs[i] / 1000.0);
        EXPECT_NEAR(shown, c.offsetsMs[i], 1e-6) << "tap " << i;
    }
    const game::calibration::Outcome out = session.finish();
    EXPECT_EQ(out.accepted, c.accepted);
    if (c.accepted) {
        EXPECT_EQ(out.offsetMs, c.offsetMs);
    }
    EXPECT_EQ(out.message, c.message);
}

std::vector<double> repeated(double ms, int n) {
    return std::vector<double>(static_cast<std::size_t>(n), ms);
}

// Both lists are taken by value, so the first can be extended and returned without touching the
// caller's.
std::vector<double> warmUpThen(std::vector<double> warmUp, std::vector<double> rest) {
    warmUp.insert(warmUp.end(), rest.begin(), rest.end());
    return warmUp;
}

// The first four taps are warm-up, so 11 taps leave 7 usable and 12 leave 8. In the jittered row
// the halfway point of 33 and 36 is 34.5, which is stored as 35. The spread is the largest counted
// offset minus the smallest: 90 - 0 is refused, while 80 - 0 sits on the limit and is kept.
INSTANTIATE_TEST_SUITE_P(
    Taps, TapSessionCases,
    ::testing::Values(
        SessionCase{"ExactlyFortyLate", repeated(40.0, 16), true, 40, "Offset stored: +40 ms"},
        SessionCase{"EarlyTapsGiveANegativeOffset", repeated(-25.0, 16), true, -25,
                    "Offset stored: -25 ms"},
        // Twelve counted taps: the median is halfway between the sixth and seventh, 33 and 36.
        SessionCase{"JitteredTapsGiveTheMedian",
                    warmUpThen({0, 0, 0, 0}, {10, 50, 32, 36, 61, 20, 44, 29, 38, 47, 15, 33}),
                    true, 35, "Offset stored: +35 ms"},
        // Wild warm-up taps are not counted: without them the spread is 0.
        SessionCase{"TheFirstFourTapsAreIgnored",
                    warmUpThen({-300, 250, -200, 300}, repeated(12.0, 12)), true, 12,
                    "Offset stored: +12 ms"},
        SessionCase{"TooFewUsableTaps", repeated(40.0, 11), false, 0,
                    "Calibration refused: 7 usable taps, at least 8 are needed. Nothing was "
                    "stored."},
        SessionCase{"EightUsableTapsAreEnough", repeated(40.0, 12), true, 40,
                    "Offset stored: +40 ms"},
        SessionCase{"TooSpread", warmUpThen({0, 0, 0, 0}, {0, 90, 40, 40, 40, 40, 40, 40, 40, 40}),
                    false, 0,
                    "Calibration refused: the taps spread over 90 ms (at most 80 ms). Nothing was "
                    "stored."},
        SessionCase{"ASpreadOfEightyIsKept",
                    warmUpThen({0, 0, 0, 0}, {0, 80, 40, 40, 40, 40, 40, 40, 40, 40}), true, 40,
                    "Offset stored: +40 ms"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(TapSession, ASecondTapOnTheSameClickIsNotUsable) {
    game::calibration::TapSession session;
    // Four taps exactly on clicks 0 to 3 use up the warm-up, so each later tap can count.
    for (int i = 0; i < 4; ++i)
        session.tap(i * kClickPeriod);
    // Eight clicks with two taps each. Had the second taps counted, there would be 16 usable taps,
    // half at 20 and half at 60, and the median would be 40 instead of 20.
    for (int i = 4; i < 12; ++i) {
        session.tap(i * kClickPeriod + 0.020);
        session.tap(i * kClickPeriod + 0.060);  // the same click again
    }
    // The total includes warm-up and repeated taps: 4 + 2 x 8 = 20.
    EXPECT_EQ(session.taps(), 20);
    EXPECT_EQ(session.usableTaps(), 8);
    EXPECT_EQ(session.finish().offsetMs, 20);
}

TEST(TapOffset, IsMeasuredFromTheNearestClick) {
    EXPECT_NEAR(game::calibration::tapOffsetMs(3 * kClickPeriod + 0.040), 40.0, 1e-9);
    // An early tap is negative. Measured from the click before it, this tap would come out as
    // nearly a whole period late.
    EXPECT_NEAR(game::calibration::tapOffsetMs(3 * kClickPeriod - 0.040), -40.0, 1e-9);
    // Click 0 counts as a click too, so a tap just after the start has an offset.
    EXPECT_NEAR(game::calibration::tapOffsetMs(0.010), 10.0, 1e-9);
}

// The value put in the store, what reading it must give, and whether the reading must log a
// warning. Each stored value has to fit in 32 bits, since the test narrows it before writing.
struct ClampCase {
    std::int64_t stored;
    int read;
    bool warns;
};

class StoredOffset : public ::testing::TestWithParam<ClampCase> {};

TEST_P(StoredOffset, OutsideFiveHundredIsClampedWithAWarning) {
    const ClampCase c = GetParam();
    engine::MemoryStore store;
    engine::Log log;
    log.setEcho(false);
    // Written straight to the store, past the clamp that storeOffsetMs applies, so that the
    // reading side has to do the clamping.
    store.setInt(game::StoredProgress::kAudioOffsetMs, static_cast<std::int32_t>(c.stored));
    EXPECT_EQ(game::calibration::storedOffsetMs(store, &log), c.read);
    // Exactly one warning for a clamped value, and none for a value in range.
    EXPECT_EQ(log.count(engine::LogLevel::Warning), c.warns ? 1u : 0u);
    if (c.warns) {
        // The warning must name the value as stored, such as 501, and not the 500 it was clamped
        // to.
        EXPECT_TRUE(log.contains(engine::LogLevel::Warning,
                                 "audio offset " + std::to_string(c.stored) + " ms is outside"));
    }
}

// Both limits are themselves in range: 500 passes silently and 501 is the first value to be
// clamped. The last row is the largest 32-bit integer.
INSTANTIATE_TEST_SUITE_P(Offsets, StoredOffset,
                         ::testing::Values(ClampCase{0, 0, false}, ClampCase{40, 40, false},
                                           ClampCase{500, 500, false}, ClampCase{-500, -500, false},
                                           ClampCase{501, 500, true}, ClampCase{-2000, -500, true},
                                           ClampCase{2147483647, 500, true}));

TEST(StoredOffset, AbsentReadsAsZeroAndAStoreIsClamped) {
    engine::MemoryStore store;
    // The log is optional: with a null one the functions still return their value.
    EXPECT_EQ(game::calibration::storedOffsetMs(store, nullptr), 0);
    // Storing returns the clamped value, and the next line proves that the same 500 was written,
    // since the fallback there is 0.
    EXPECT_EQ(game::calibration::storeOffsetMs(store, 730, nullptr), 500);
    EXPECT_EQ(store.getInt(game::StoredProgress::kAudioOffsetMs, 0), 500);
}

}  // namespace
