// The seeded generator: repeatable sequences, float ranges with both ends, integer ranges
// without the upper end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "Recorder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"

namespace enginetest {
namespace {

using engine::Random;

// A mixed sequence of draws, as a game frame would make them.
std::vector<double> drawMixed(Random& r, int n) {
    // Float and int draws widen to double without loss, so comparing two of these vectors with ==
    // compares the draws exactly. The draws are separate statements, which fixes their order; one
    // pass adds four entries, so n = 500 gives 2000.
    std::vector<double> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(r.value());
        out.push_back(r.range(-2.0f, 7.5f));
        // Int literals pick the integer overload, where 3 is excluded; the float literals above
        // pick the overload that includes both ends.
        out.push_back(r.range(0, 3));
        out.push_back(static_cast<double>(r.nextUInt()));
    }
    return out;
}

TEST(Random, SameSeedSameSequence) {
    Random a(42);
    Random b(42);
    EXPECT_EQ(drawMixed(a, 500), drawMixed(b, 500));

    // A fresh generator with seed 42 is needed here, because a and b have already moved on by 2000
    // draws and would differ from c whatever its seed.
    Random c(43);
    Random d(42);
    EXPECT_NE(drawMixed(c, 50), drawMixed(d, 50));

    // Reseeding starts the sequence over; the engine's generator follows its seed option.
    Random again(7);
    const std::vector<double> first = drawMixed(again, 20);
    again.reseed(7);
    EXPECT_EQ(drawMixed(again, 20), first);
    // This holds only if building the engine takes nothing from its generator, since one early
    // draw would shift the whole sequence.
    engine::Engine e(quietOptions(7));
    EXPECT_EQ(drawMixed(e.random(), 20), first);
}

TEST(Random, ValueCoversTheUnitInterval) {
    Random r(3);
    // Each extreme starts at the opposite end, so the first draw can replace both.
    float lo = 1.0f;
    float hi = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        const float v = r.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // About 20 of 20000 uniform draws fall within 0.001 of each end, and the fixed seed makes the
    // outcome repeatable.
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
}

// Both ends are inclusive, and min may equal max.
struct FloatRange {
    float min;
    float max;
};

class FloatRanges : public ::testing::TestWithParam<FloatRange> {};

TEST_P(FloatRanges, StayInsideBothEndsAndReachThem) {
    const FloatRange c = GetParam();
    Random r(11);
    float lo = c.max;
    float hi = c.min;
    for (int i = 0; i < 20000; ++i) {
        const float v = r.range(c.min, c.max);
        ASSERT_GE(v, c.min);
        ASSERT_LE(v, c.max);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // The tolerance scales with the range: 99.9 for 100 to 100000, but zero for 2.5 to 2.5, where
    // each draw must be exactly 2.5. That case is why the checks use LE and not LT.
    const float span = c.max - c.min;
    EXPECT_LE(lo - c.min, span * 0.001f);
    EXPECT_LE(c.max - hi, span * 0.001f);
}

INSTANTIATE_TEST_SUITE_P(Ranges, FloatRanges,
                         ::testing::Values(FloatRange{0.0f, 1.0f}, FloatRange{-3.0f, -1.0f},
                                           FloatRange{-1e-3f, 1e-3f}, FloatRange{2.5f, 2.5f},
                                           FloatRange{100.0f, 100000.0f}, FloatRange{0.1f, 0.3f}));

// The top of the float range is reached exactly when the generator's value is 1; the rounding
// of min + span * 1 must never step past max.
TEST(Random, FloatRangeNeverRoundsPastItsEnds) {
    Random r(5);
    // Near 1e6 neighbouring floats are 0.0625 apart, so the last range has just 17 representable
    // values and rounding is coarse.
    const FloatRange awkward[] = {
        {0.1f, 0.7f}, {-0.3f, 0.9f}, {1.0f / 3.0f, 2.0f / 3.0f}, {1e6f, 1e6f + 1.0f}};
    for (const FloatRange& c : awkward) {
        SCOPED_TRACE(c.min);
        for (int i = 0; i < 50000; ++i) {
            const float v = r.range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LE(v, c.max);
        }
    }
}

struct IntRange {
    int min;
    int max;
};

class IntRanges : public ::testing::TestWithParam<IntRange> {};

TEST_P(IntRanges, ExcludeTheUpperEndAndCoverEveryValueBelowIt) {
    const IntRange c = GetParam();
    Random r(17);
    std::map<int, int> seen;
    const int span = c.max - c.min;
    // Draws grow with the span to keep the expected count per value at 2000; -3 to 4 has 7 values
    // and takes 14000 draws.
    const int draws = 2000 * span;
    for (int i = 0; i < draws; ++i) {
        const int v = r.range(c.min, c.max);
        ASSERT_GE(v, c.min);
        ASSERT_LT(v, c.max);
        ++seen[v];
    }
    // The loop has already rejected values outside the range, so span distinct keys means that no
    // value was missed.
    EXPECT_EQ(static_cast<int>(seen.size()), span);
    for (const auto& [value, count] : seen) {
        SCOPED_TRACE(value);
        // Uniform within a generous margin: 2000 expected per value.
        EXPECT_GT(count, 1700);
        EXPECT_LT(count, 2300);
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, IntRanges,
                         ::testing::Values(IntRange{0, 1}, IntRange{0, 2}, IntRange{-3, 4},
                                           IntRange{0, 10}, IntRange{7, 8}, IntRange{-5, -2}));

TEST(Random, EmptyOrReversedIntRangeGivesItsMinimum) {
    Random r(1);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(r.range(5, 5), 5);
        // A reversed range yields its first argument, 6, and not the smaller of the two.
        EXPECT_EQ(r.range(6, 5), 6);
    }
    EXPECT_FLOAT_EQ(r.range(5.0f, 5.0f), 5.0f);
}

TEST(Random, ExtremeIntRangesStayInside) {
    Random r(9);
    for (int i = 0; i < 10000; ++i) {
        // The width of this range, 4294967295, does not fit in an int. No lower check is needed,
        // as no int lies below INT32_MIN.
        const int v = r.range(INT32_MIN, INT32_MAX);
        ASSERT_LT(v, INT32_MAX);
        const int w = r.range(INT32_MAX - 2, INT32_MAX);
        ASSERT_GE(w, INT32_MAX - 2);
        ASSERT_LT(w, INT32_MAX);
    }
}

TEST(Random, InsideUnitShapesStayInside) {
    Random r(21);
    for (int i = 0; i < 5000; ++i) {
        const engine::Vec3 p = r.insideUnitSphere();
        // Comparing the squared length with 1 gives the same answer as the length and needs no
        // square root.
        ASSERT_LE(p.x * p.x + p.y * p.y + p.z * p.z, 1.0f);
        const engine::Vec2 q = r.insideUnitCircle();
        ASSERT_LE(q.x * q.x + q.y * q.y, 1.0f);
    }
}

}  // namespace
}  // namespace enginetest
