// Pointer input sampled once per frame, multicast events, and the console log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Recorder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"

namespace enginetest {
namespace {

using engine::PointerInput;
using engine::Vec2;

struct PointerState {
    bool down;
    bool up;
    bool held;
};

PointerState stateOf(const PointerInput& in) {
    return {in.wentDown(), in.wentUp(), in.isHeld()};
}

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

    in.release(Vec2(40, 25));
    in.sample();
    expectState(in, {false, true, false});
    EXPECT_EQ(in.position(), Vec2(40, 25));

    in.sample();
    expectState(in, {false, false, false});
    EXPECT_EQ(in.position(), Vec2(40, 25)) << "the position stays where the pointer was left";
}

TEST(PointerInput, PressAndReleaseInOneFrameShowBoth) {
    PointerInput in;
    in.press(Vec2(5, 5));
    in.release(Vec2(6, 5));
    in.sample();
    expectState(in, {true, true, false});
    in.sample();
    expectState(in, {false, false, false});

    // Released and pressed again within a frame while held: both edges, still held.
    in.press(Vec2(1, 1));
    in.sample();
    in.release(Vec2(1, 1));
    in.press(Vec2(2, 2));
    in.sample();
    expectState(in, {true, true, true});
}

TEST(PointerInput, RepeatedPressesWhileHeldAreNotNewPresses) {
    PointerInput in;
    in.press(Vec2(0, 0));
    in.sample();
    in.press(Vec2(1, 0));
    in.sample();
    expectState(in, {false, false, true});
    in.release(Vec2(0, 0));
    in.sample();
    in.release(Vec2(0, 0));
    in.sample();
    expectState(in, {false, false, false});
}

TEST(PointerInput, MovesWithoutAPressOnlyMoveThePointer) {
    PointerInput in;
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
        in.press(Vec2(500, 1));
        for (int i = 0; i < 100; ++i)
            in.move(Vec2(500, static_cast<float>(i)));
        in.sample();
        expectState(in, {true, false, true});
        EXPECT_EQ(in.position(), Vec2(500, 99));

        for (int i = 0; i < 100; ++i)
            in.move(Vec2(400, static_cast<float>(i)));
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
        r.whenUpdated = [&](Recorder&) { seen.push_back(stateOf(e.input())); };
    });
    e.step(0.1f);
    e.input().press(Vec2(1, 1));
    e.step(0.1f);
    e.step(0.1f);
    e.input().release(Vec2(1, 1));
    e.step(0.1f);
    e.step(0.1f);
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
    clicked.addListener([&](int v) { calls.push_back("added" + std::to_string(v)); });
    clicked.invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"bound1", "added1"}));

    clicked.removeAllListeners();
    calls.clear();
    clicked.invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"bound2"}));
    EXPECT_EQ(clicked.listenerCount(), 1u);
}

TEST(Events, RemoveListenerRemovesJustThatOne) {
    engine::Event<> tapped;
    std::string calls;
    const auto a = tapped.addListener([&] { calls += "a"; });
    const auto b = tapped.addListener([&] { calls += "b"; });
    tapped.addListener([&] { calls += "c"; });
    tapped.bind([&] { calls += "B"; });
    tapped.removeListener(b);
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
    log.setEcho(false);
    log.info("song loaded: Intro");
    log.warning("banner failed to load");
    log.error("No scene is registered at build index 7");
    log.info("second info");

    ASSERT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(log.lines()[1].level, engine::LogLevel::Warning);
    EXPECT_EQ(log.lines()[1].text, "banner failed to load");
    EXPECT_EQ(log.count(engine::LogLevel::Info), 2u);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1u);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1u);

    EXPECT_TRUE(log.contains("build index 7"));
    EXPECT_FALSE(log.contains("build index 8"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "build index"));
    EXPECT_FALSE(log.contains(engine::LogLevel::Info, "build index"));
    EXPECT_STREQ(engine::Log::levelName(engine::LogLevel::Warning), "warning");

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

    log.setCapacity(0);
    log.error("counted, not kept");
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1u);
    EXPECT_FALSE(log.contains("counted"));
}

TEST(Log, EchoesToStandardErrorWithTheLevel) {
    engine::Log log;
    ::testing::internal::CaptureStderr();
    log.error("the store could not be opened");
    log.setEcho(false);
    log.info("quiet");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[error] the store could not be opened\n");
    EXPECT_TRUE(log.contains("quiet"));
}

}  // namespace
}  // namespace enginetest
