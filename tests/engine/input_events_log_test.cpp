// Pointer input sampled once per frame, multicast events, and the console log.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "Recorder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"

namespace enginetest {
namespace {

using engine::PointerInput;
using engine::Vec2;

// Feeds pointer events, listeners and log lines into three engine services and compares what can
// be read back. Pointer calls pile up between samples, and sample() folds them into the down, up
// and held flags and a position, so the tests press or move first, sample next and read last.
// Event tests record the order in which listeners run. Log tests compare two separate results of
// each write, the lines that are kept and the counts per level, because old lines are dropped
// while the counts go on growing.
struct PointerState {
    bool down;
    bool up;
    bool held;
};

// Copies the three flags into a plain value, so that the state of one frame can be stored and
// compared after later samples have changed the input.
PointerState stateOf(const PointerInput& in) {
    return {in.wentDown(), in.wentUp(), in.isHeld()};
}

// Uses EXPECT rather than ASSERT, so one wrong flag does not hide the state of the other two.
void expectState(const PointerInput& in, PointerState want) {
    EXPECT_EQ(in.wentDown(), want.down);
    EXPECT_EQ(in.wentUp(), want.up);
    EXPECT_EQ(in.isHeld(), want.held);
}

TEST(PointerInput, DownAndUpLastExactlyOneFrame) {
    PointerInput in;
    in.press(Vec2(10, 20));
    in.sample();
    expectState(in, {true, false, true});
    EXPECT_EQ(in.position(), Vec2(10, 20));

    in.move(Vec2(30, 25));
    in.sample();
    expectState(in, {false, false, true});
    EXPECT_EQ(in.position(), Vec2(30, 25));

    // A release carries its own position: no move to (40, 25) comes before it, yet that is the
    // position read after the sample.
    in.release(Vec2(40, 25));
    in.sample();
    expectState(in, {false, true, false});
    EXPECT_EQ(in.position(), Vec2(40, 25));

    // A sample with no new events clears the edge left by the release, while the position carries
    // over.
    in.sample();
    expectState(in, {false, false, false});
    EXPECT_EQ(in.position(), Vec2(40, 25)) << "the position stays where the pointer was left";
}

TEST(PointerInput, PressAndReleaseInOneFrameShowBoth) {
    PointerInput in;
    in.press(Vec2(5, 5));
    // Both edges fall between two samples. The edges are collected, but held tells only how the
    // frame ended, so here it is false with down and up both true.
    in.release(Vec2(6, 5));
    in.sample();
    expectState(in, {true, true, false});
    in.sample();
    expectState(in, {false, false, false});

    // Released and pressed again within a frame while held: both edges, still held.
    in.press(Vec2(1, 1));
    in.sample();
    in.release(Vec2(1, 1));
    // The order decides the result: with the press last the pointer ends the frame held, where
    // press then release above left it up.
    in.press(Vec2(2, 2));
    in.sample();
    expectState(in, {true, true, true});
}

TEST(PointerInput, RepeatedPressesWhileHeldAreNotNewPresses) {
    PointerInput in;
    in.press(Vec2(0, 0));
    in.sample();
    // The pointer is already held, so this press changes the position at most and raises no down
    // edge.
    in.press(Vec2(1, 0));
    in.sample();
    expectState(in, {false, false, true});
    in.release(Vec2(0, 0));
    in.sample();
    // The first release used up the edge in the sample before. This one finds the pointer already
    // up and must not raise another.
    in.release(Vec2(0, 0));
    in.sample();
    expectState(in, {false, false, false});
}

TEST(PointerInput, MovesWithoutAPressOnlyMoveThePointer) {
    PointerInput in;
    // Two moves reach one sample and the later one wins, though no press has ever been made.
    in.move(Vec2(100, 200));
    in.move(Vec2(110, 210));
    in.sample();
    expectState(in, {false, false, false});
    EXPECT_EQ(in.position(), Vec2(110, 210));
}

// A long hitch (a loading stall, say) can pile up hundreds of moves in one frame: a tap within
// them must not be lost, nor the pointer's final position.
TEST(PointerInput, ATapAmongManyMovesInOneFrameIsKept) {
    for (int movesBefore : {10, 63, 64, 200}) {
        SCOPED_TRACE(movesBefore);
        PointerInput in;
        for (int i = 0; i < movesBefore; ++i)
            in.move(Vec2(static_cast<float>(i), 0));
        // The press sits in the middle of the frame's events, neither first nor last. With 10
        // moves before it the frame holds 10 + 1 + 100 = 111 events, and with 200 it holds 301.
        in.press(Vec2(500, 1));
        for (int i = 0; i < 100; ++i)
            in.move(Vec2(500, static_cast<float>(i)));
        in.sample();
        expectState(in, {true, false, true});
        EXPECT_EQ(in.position(), Vec2(500, 99));

        for (int i = 0; i < 100; ++i)
            in.move(Vec2(400, static_cast<float>(i)));
        // More moves follow the release, so the position must come from the last of them and not
        // from (300, 300). With movesBefore = 10 the last y is 9.
        in.release(Vec2(300, 300));
        for (int i = 0; i < movesBefore; ++i)
            in.move(Vec2(200, static_cast<float>(i)));
        in.sample();
        expectState(in, {false, true, false});
        EXPECT_EQ(in.position(), Vec2(200, static_cast<float>(movesBefore - 1)));
    }
}

TEST(PointerInput, TheEngineSamplesOncePerFrameBeforeUpdates) {
    Journal j;
    engine::Engine e(quietOptions());
    std::vector<PointerState> seen;
    addRecorder(e.createObject("reader"), j, "reader", [&](Recorder& r) {
        // The reader takes its copy inside an update, which shows the flags as a behaviour sees
        // them. Sampling after the updates would shift each expected row by one frame.
        r.whenUpdated = [&](Recorder&) { seen.push_back(stateOf(e.input())); };
    });
    e.step(0.1f);
    // Pressed between the first and second step, so the down edge belongs to the second update,
    // want[1], and has gone by the third.
    e.input().press(Vec2(1, 1));
    e.step(0.1f);
    e.step(0.1f);
    e.input().release(Vec2(1, 1));
    e.step(0.1f);
    e.step(0.1f);
    // ASSERT stops the test here if an update was missed, because the loop below indexes five
    // entries.
    ASSERT_EQ(seen.size(), 5u);
    const PointerState want[] = {{false, false, false},
                                 {true, false, true},
                                 {false, false, true},
                                 {false, true, false},
                                 {false, false, false}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].down, want[i].down);
        EXPECT_EQ(seen[i].up, want[i].up);
        EXPECT_EQ(seen[i].held, want[i].held);
    }
}

// ------------------------------------------------------------------------------ events

TEST(Events, BoundListenersSurviveRemoveAllListeners) {
    engine::Event<int> clicked;
    std::vector<std::string> calls;
    clicked.bind([&](int v) { calls.push_back("bound" + std::to_string(v)); });
    // The two kinds of listener share one call order, that of registration. The bound one runs
    // first here only because it was bound first; the next test binds last and sees it called
    // last.
    clicked.addListener([&](int v) { calls.push_back("added" + std::to_string(v)); });
    clicked.invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"bound1", "added1"}));

    clicked.removeAllListeners();
    calls.clear();
    clicked.invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"bound2"}));
    // The count includes bound listeners, so it is 1 and not 0 after the removal.
    EXPECT_EQ(clicked.listenerCount(), 1u);
}

TEST(Events, RemoveListenerRemovesJustThatOne) {
    engine::Event<> tapped;
    std::string calls;
    // addListener returns the handle that removeListener takes. A listener whose handle is
    // dropped, like the third one here, can no longer be removed singly.
    const auto a = tapped.addListener([&] { calls += "a"; });
    const auto b = tapped.addListener([&] { calls += "b"; });
    tapped.addListener([&] { calls += "c"; });
    tapped.bind([&] { calls += "B"; });
    tapped.removeListener(b);
    // Removing the same handle again, or one that was never given out, does nothing and leaves the
    // other listeners alone.
    tapped.removeListener(b);
    tapped.removeListener(12345);
    tapped.removeListener(0);  // not a way to remove bound listeners
    tapped.invoke();
    EXPECT_EQ(calls, "acB");
    tapped.removeListener(a);
    calls.clear();
    tapped.invoke();
    EXPECT_EQ(calls, "cB");
}

TEST(Events, ListenersAddedDuringACallWaitForTheNextCall) {
    engine::Event<> fired;
    int later = 0;
    int first = 0;
    fired.addListener([&] {
        ++first;
        // The guard adds just one extra listener. Without it the second invoke would add another,
        // and the counts would no longer show which call reached which listener.
        if (first == 1) fired.addListener([&] { ++later; });
    });
    fired.invoke();
    EXPECT_EQ(later, 0);
    fired.invoke();
    EXPECT_EQ(later, 1);
}

// ------------------------------------------------------------------------------ log

TEST(Log, KeepsLinesWithTheirLevels) {
    engine::Log log;
    // A new log echoes to standard error, so echo is turned off where a test is not about it.
    log.setEcho(false);
    log.info("song loaded: Intro");
    log.warning("banner failed to load");
    log.error("No scene is registered at build index 7");
    log.info("second info");

    // ASSERT guards the indexed reads that follow.
    ASSERT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(log.lines()[1].level, engine::LogLevel::Warning);
    EXPECT_EQ(log.lines()[1].text, "banner failed to load");
    EXPECT_EQ(log.count(engine::LogLevel::Info), 2u);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1u);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1u);

    EXPECT_TRUE(log.contains("build index 7"));
    EXPECT_FALSE(log.contains("build index 8"));
    // Given a level, contains() looks only at lines of that level: the text is in the error line,
    // so the same search among info lines fails.
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "build index"));
    EXPECT_FALSE(log.contains(engine::LogLevel::Info, "build index"));
    EXPECT_STREQ(engine::Log::levelName(engine::LogLevel::Warning), "warning");

    // Clearing resets the counts as well as the lines, unlike the dropping of old lines, which
    // leaves the counts as they were.
    log.clear();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(log.count(engine::LogLevel::Info), 0u);
    EXPECT_FALSE(log.contains("song"));
}

TEST(Log, KeepsTheRecentLinesButCountsThemAll) {
    engine::Log log;
    log.setEcho(false);
    log.setCapacity(3);
    for (int i = 0; i < 10; ++i)
        log.warning("line " + std::to_string(i));
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines().front().text, "line 7");
    EXPECT_EQ(log.lines().back().text, "line 9");
    EXPECT_FALSE(log.contains("line 6"));
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 10u);

    // A capacity of 0 is allowed: nothing is kept, but writes still count.
    log.setCapacity(0);
    log.error("counted, not kept");
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1u);
    EXPECT_FALSE(log.contains("counted"));
}

TEST(Log, EchoesToStandardErrorWithTheLevel) {
    engine::Log log;
    ::testing::internal::CaptureStderr();
    log.error("the store could not be opened");
    // Turned off between the two writes, so only the first may show up in the captured text, while
    // both are kept in the log.
    log.setEcho(false);
    log.info("quiet");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[error] the store could not be opened\n");
    EXPECT_TRUE(log.contains("quiet"));
}

// The kept lines live in one ring of characters: whatever the lengths, what is kept is the most
// recent lines, whole and in order, as many as the count and the ring's characters allow.
struct RingCase {
    // Becomes the test's name once its spaces and punctuation are replaced, so two cases must
    // still differ after that.
    const char* what;
    std::size_t capacity;
    int lines;
    std::size_t shortest, longest;  // each line's length, spread between the two
};

class LogRing : public ::testing::TestWithParam<RingCase> {};

std::string lineText(int i, const RingCase& c) {
    const std::size_t spread = c.longest - c.shortest + 1;
    // The product is taken as int and stays in range: the largest index used, 24999, gives about
    // 198 million.
    const std::size_t length = c.shortest + static_cast<std::size_t>(i * 7919) % spread;
    std::string text = std::to_string(i) + ":";
    text.resize(std::max(length, text.size()), static_cast<char>('a' + i % 26));
    text.resize(length);
    return text;
}

TEST_P(LogRing, KeepsTheMostRecentLinesWholeAndInOrder) {
    const RingCase& c = GetParam();
    engine::Log log;
    log.setEcho(false);
    log.setCapacity(c.capacity);
    // A full copy of what was written, against which the kept tail is compared.
    std::vector<std::string> written;
    for (int i = 0; i < c.lines; ++i) {
        written.push_back(lineText(i, c));
        log.write(i % 3 == 0 ? engine::LogLevel::Warning : engine::LogLevel::Info, written.back());
    }
    const std::size_t ring =
        std::max(c.capacity * engine::Log::kTextBytesPerLine, engine::Log::kMinimumTextBytes);
    // As many as fit: the count, or the characters of the most recent lines within the ring
    // (less what a line that starts over at the front leaves unused at the end, one line's worth).
    std::size_t fit = 0, characters = 0;
    // Walks from the newest line to the oldest. The test-then-decrement lets the unsigned index
    // stop at 0 without wrapping round.
    for (std::size_t k = written.size(); k-- > 0 && fit < c.capacity;) {
        characters += written[k].size();
        // Keeps one longest line in reserve for the gap at the ring's end, so fit is a lower bound
        // and not the exact number. For lines as long as the ring it stays 0, and the check below
        // then asks for nothing.
        if (characters + c.longest > ring) break;
        ++fit;
    }
    const std::size_t kept = log.lines().size();
    EXPECT_GE(kept, fit);
    EXPECT_LE(kept, std::min(c.capacity, written.size()));
    // Index of the oldest line that should be left. If 40 were written and 2 kept, the comparison
    // starts at 38.
    std::size_t i = written.size() - kept;
    for (const engine::LogLine line : log.lines()) {
        // ASSERT, because one shifted line would make all the later ones fail too.
        ASSERT_EQ(line.text, written[i]) << "line " << i;
        // Works the level out again by the rule used when writing, which shows that levels stay
        // with their lines as the ring wraps.
        EXPECT_EQ(line.level, i % 3 == 0 ? engine::LogLevel::Warning : engine::LogLevel::Info);
        ++i;
    }
    EXPECT_EQ(log.count(engine::LogLevel::Info) + log.count(engine::LogLevel::Warning),
              static_cast<std::size_t>(c.lines));
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, LogRing,
    ::testing::Values(RingCase{"short lines, the count bounds", 10000, 25000, 10, 90},
                      RingCase{"long lines, the characters bound", 10000, 12000, 200, 400},
                      RingCase{"every length, from empty", 500, 3000, 0, 300},
                      RingCase{"the ring's end cut by most lines", 3, 40, 20000, 30000},
                      RingCase{"one line a ring long", 3, 5, 65536, 65536}),
    [](const auto& test) {
        std::string name = test.param.what;
        // Test names may hold only letters, digits and underscores, so "short lines, the count
        // bounds" becomes "short_lines__the_count_bounds".
        std::replace_if(
            name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
        return name;
    });

TEST(Log, ALineLongerThanTheRingIsKeptCutToIt) {
    engine::Log log;
    log.setEcho(false);
    log.setCapacity(3);
    log.info("before");
    // Longer than the ring by 100 characters, so the expected text is the front of the line with
    // its last 100 characters missing.
    const std::string huge(engine::Log::kMinimumTextBytes + 100, 'h');
    log.error(huge);
    ASSERT_EQ(log.lines().size(), 1u) << "the line takes the whole ring";
    EXPECT_EQ(log.lines().back().text, std::string_view(huge).substr(0, huge.size() - 100));
    // A log filled by a single line must still take the next one.
    log.info("after");
    EXPECT_EQ(log.lines().back().text, "after");
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1u);
}

TEST(Log, ANewCapacityKeepsTheMostRecentLines) {
    engine::Log log;
    log.setEcho(false);
    for (int i = 0; i < 10; ++i)
        log.info("line " + std::to_string(i));
    // Shrinking drops the oldest lines at once, without waiting for a write: 7, 8 and 9 stay.
    log.setCapacity(3);
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines().front().text, "line 7");
    log.info("line 10");
    EXPECT_EQ(log.lines().front().text, "line 8");
    EXPECT_EQ(log.lines().back().text, "line 10");
    log.setCapacity(100);
    log.info("line 11");
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(log.lines().front().text, "line 8");
}

// A line logged in steady play (a power-up's "StartedCar False", longer than a string keeps in
// place) takes no heap: neither while the log fills nor once it is full.
TEST(Log, KeepsLinesWithoutTheHeapFromTheFirst) {
    engine::Log log;
    log.setEcho(false);
    // The log is built before this reading, so only what the writes allocate can appear in the
    // difference.
    const std::uint64_t before = bench::AllocationCounter::totals().allocations;
    {
        bench::AllocationCounter::Scope counting;
        // 30000 lines pass through a log that ends up with 10000, so both the filling and the full
        // state are covered. The last index is odd, which makes the short text the last line.
        for (int i = 0; i < 30000; ++i)
            log.info(i % 2 ? "StartedCar False"
                           : "[SoundManager] a longer line that no string keeps in place");
    }
    EXPECT_EQ(bench::AllocationCounter::totals().allocations - before, 0u);
    EXPECT_EQ(log.lines().size(), 10000u);
    EXPECT_EQ(log.lines().back().text, "StartedCar False");
}

}  // namespace
}  // namespace enginetest
