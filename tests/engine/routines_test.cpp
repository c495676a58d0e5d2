// Timed routines (coroutines) and delayed calls: both count game time and stand still at time
// scale 0; routines end with their object.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Recorder.h"
#include "platform/engine/Engine.h"

namespace enginetest {
namespace {

using engine::Engine;
using engine::GameObject;
using engine::NextFrame;
using engine::Routine;
using engine::RoutineId;
using engine::WaitRealSeconds;
using engine::WaitSeconds;

// Lives in a routine's frame: tells whether the frame has been freed.
struct FrameGuard {
    // Points at a flag outside the routine, which has to live at least as long as the frame,
    // because the destructor writes through it.
    bool* freed;
    // A coroutine's locals are destroyed when its body ends and also when a suspended frame is
    // destroyed, so the flag turns true either way.
    ~FrameGuard() { *freed = true; }
};

// Leaves one entry on each side of the wait: "begin" alone means the routine is still suspended,
// both mean it was resumed and ran to its end.
Routine beginThenWait(Journal* j, float seconds) {
    j->push_back("begin");
    co_await WaitSeconds{seconds};
    j->push_back("after");
}

// Writes the frame number at each resumption.
Routine frameNumbers(const engine::FrameClock* clock, std::vector<std::int64_t>* out, int waits) {
    // The wait comes before the entry, so the frame in which the routine starts is not recorded,
    // and the routine ends by itself after `waits` entries.
    for (int i = 0; i < waits; ++i) {
        co_await NextFrame{};
        out->push_back(clock->frameCount);
    }
}

// Writes both results only after the wait, so a caller's starting value such as -1 stays in place
// until the routine has been resumed.
Routine resumeTimes(const engine::FrameClock* clock, float seconds, bool realTime, double* gameAt,
                    double* unscaledAt) {
    if (realTime) {
        co_await WaitRealSeconds{seconds};
    } else {
        co_await WaitSeconds{seconds};
    }
    *gameAt = clock->gameTime;
    *unscaledAt = clock->unscaledTime;
}

// Has no end of its own: the counter shows how often it was resumed, and `freed` can turn true
// only when something outside destroys the suspended frame.
Routine countFrames(int* counter, bool* freed) {
    FrameGuard guard{freed};
    for (;;) {
        co_await NextFrame{};
        ++*counter;
    }
}

struct RoutineHost : ::testing::Test {
    // Members are built in this order and destroyed in reverse: the journal is still there while
    // the engine goes down, and `host` and `r` refer to things the engine has made.
    Journal j;
    Engine e{quietOptions()};
    GameObject& host = e.createObject("host");
    Recorder& r = addRecorder(host, j, "host");
};

TEST_F(RoutineHost, RunsAtOnceToItsFirstWait) {
    Journal steps;
    const RoutineId id = r.startRoutine(beginThenWait(&steps, 0.25f));
    EXPECT_NE(id, 0u);
    // No frame has been stepped yet, so "begin" was written inside startRoutine itself.
    EXPECT_EQ(steps, Journal{"begin"});
    EXPECT_EQ(e.routines().runningCount(r), 1u);
    // Two frames of 0.125 add up to exactly 0.25 in binary floating point, so the wait is over in
    // the second frame with no rounding to allow for.
    stepFrames(e, 2, 0.125f);
    EXPECT_EQ(steps, (Journal{"begin", "after"}));
    EXPECT_EQ(e.routines().runningCount(r), 0u) << "a finished routine is gone";
}

struct WaitCase {
    float timeScale;
    float seconds;
    bool realTime;
    // Real length of each frame. Game time moves on by dt * timeScale, so at scale 0.5 a frame of
    // 0.125 adds 0.0625 game seconds.
    float dt;
    double unscaledLow;  // when the routine resumes, in unscaled seconds
    double unscaledHigh;
};

class Waits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(Waits, ResumeAfterTheirTime) {
    const WaitCase c = GetParam();
    double gameAt = -1.0;  // before the engine: the routine may outlive a failed check
    double unscaledAt = -1.0;
    Journal j;
    Engine e(quietOptions());
    Recorder& r = addRecorder(e.createObject("host"), j, "host");
    e.clock().timeScale = c.timeScale;
    r.startRoutine(resumeTimes(&e.clock(), c.seconds, c.realTime, &gameAt, &unscaledAt));
    // The routine sets unscaledAt when it resumes, which ends the loop. The limit of 2000 frames
    // turns a routine that is not resumed into a failed check, since -1 lies below every
    // unscaledLow, instead of an endless test.
    for (int i = 0; i < 2000 && unscaledAt < 0.0; ++i)
        e.step(c.dt);
    EXPECT_GE(unscaledAt, c.unscaledLow);
    EXPECT_LE(unscaledAt, c.unscaledHigh);
    // Game time says nothing about a real-time wait: at time scale 0 it is still 0 when the
    // routine resumes.
    if (!c.realTime) {
        EXPECT_GE(gameAt, c.seconds);
        // The routine resumes in the first frame whose game time has reached the wait, so it is
        // late by less than one scaled frame.
        EXPECT_LT(gameAt, c.seconds + c.dt * c.timeScale);
    }
}

// At scale 0.5 a one-second wait takes 16 frames of 0.0625 game seconds, which is 2.0 unscaled
// seconds. At scale 0.3 with 1/60 frames it takes about 200 frames, or 3.333 seconds; those
// numbers are not exact in binary, hence a range there. The real-time rows need four frames of
// 0.125 whatever the scale is.
INSTANTIATE_TEST_SUITE_P(GameAndRealTime, Waits,
                         ::testing::Values(WaitCase{1.0f, 1.0f, false, 0.125f, 1.0, 1.0},
                                           WaitCase{0.5f, 1.0f, false, 0.125f, 2.0, 2.0},
                                           WaitCase{0.3f, 1.0f, false, 1.0f / 60.0f, 3.33, 3.35},
                                           WaitCase{2.0f, 1.0f, false, 0.125f, 0.5, 0.5},
                                           WaitCase{0.0f, 0.5f, true, 0.125f, 0.5, 0.5},
                                           WaitCase{0.3f, 0.5f, true, 0.125f, 0.5, 0.5}));

TEST_F(RoutineHost, GameTimeWaitsStandStillAtTimeScaleZero) {
    e.clock().timeScale = 0.0f;
    Journal steps;
    r.startRoutine(beginThenWait(&steps, 0.25f));
    std::vector<std::int64_t> frames;
    r.startRoutine(frameNumbers(&e.clock(), &frames, 3));
    // About ten unscaled seconds go by, far more than the 0.25 asked for, yet they add nothing to
    // game time.
    stepFrames(e, 100, 0.1f);
    EXPECT_EQ(steps, Journal{"begin"});
    EXPECT_EQ(frames, (std::vector<std::int64_t>{1, 2, 3})) << "frame waits go on";

    e.clock().timeScale = 1.0f;
    // The wait still has its full 0.25 to go: game time reaches 0.1, 0.2 and then 0.3, so the
    // third frame is the one that ends it.
    stepFrames(e, 3, 0.1f);
    EXPECT_EQ(steps, (Journal{"begin", "after"}));
}

// NextFrame means the next frame, even for a routine started from inside a frame, before the
// routines of that frame have run.
TEST_F(RoutineHost, NextFrameResumesInTheFollowingFrame) {
    std::vector<std::int64_t> fromUpdate;
    std::vector<std::int64_t> fromStart;
    std::vector<std::int64_t> fromOutside;
    // The start hook runs within frame 1, so the first entry has to be 2 and not 1.
    r.whenStarted = [&](Recorder& self) {
        self.startRoutine(frameNumbers(&e.clock(), &fromStart, 2));
    };
    r.whenUpdated = [&](Recorder& self) {
        // The update hook runs in each frame; the test for frame 3 makes it start a single
        // routine, whose entries are then 4 and 5.
        if (e.clock().frameCount == 3) self.startRoutine(frameNumbers(&e.clock(), &fromUpdate, 2));
    };
    // Started before any frame has run, so frame 1 already counts as the next one.
    r.startRoutine(frameNumbers(&e.clock(), &fromOutside, 2));
    stepFrames(e, 8, 0.1f);
    EXPECT_EQ(fromOutside, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(fromStart, (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(fromUpdate, (std::vector<std::int64_t>{4, 5}));
}

TEST_F(RoutineHost, ZeroSecondWaitFromAnUpdateWaitsForTheNextFrame) {
    Journal steps;
    r.whenUpdated = [&](Recorder& self) {
        // A wait of zero seconds is due on the clock as soon as it is asked for. It must still
        // suspend the routine, and the routines that run later in the same frame must not pick it
        // up.
        if (e.clock().frameCount == 1) self.startRoutine(beginThenWait(&steps, 0.0f));
    };
    e.step(0.1f);
    EXPECT_EQ(steps, Journal{"begin"});
    e.step(0.1f);
    EXPECT_EQ(steps, (Journal{"begin", "after"}));
}

class RoutineEnds : public ::testing::TestWithParam<const char*> {};

TEST_P(RoutineEnds, WithItsObject) {
    // Held as a std::string so that the comparisons below compare text and not the addresses of
    // literals.
    const std::string how = GetParam();
    Journal j;
    Engine e(quietOptions());
    GameObject& parent = e.createObject("parent");
    // Being a child lets the "deactivateParent" case switch the host off without any call on the
    // host itself.
    GameObject& host = e.createObject("host", &parent.transform());
    Recorder& r = addRecorder(host, j, "host");
    int frames = 0;
    bool freed = false;
    r.startRoutine(countFrames(&frames, &freed));
    stepFrames(e, 3, 0.1f);
    ASSERT_EQ(frames, 3);

    if (how == "deactivate") host.setActive(false);
    if (how == "deactivateParent") parent.setActive(false);
    if (how == "remove") e.destroy(host);
    stepFrames(e, 3, 0.1f);
    // Deactivation ends the routine before the next frame. A destroyed object still takes part in
    // one more: the count goes from 3 to 4 in the first step after destroy, and then stays there.
    EXPECT_EQ(frames, how == std::string("remove") ? 4 : 3);
    EXPECT_TRUE(freed) << "the routine's frame is freed";
    EXPECT_EQ(e.routines().runningCount(), 0u);

    // After "remove" the reference `host` no longer names a living object, so only the two
    // deactivation cases go on.
    if (how != std::string("remove")) {
        host.setActive(true);
        parent.setActive(true);
        stepFrames(e, 3, 0.1f);
        EXPECT_EQ(frames, 3) << "reactivation does not bring a routine back";
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, RoutineEnds,
                         ::testing::Values("deactivate", "deactivateParent", "remove"));

TEST_F(RoutineHost, StartingOnAnInactiveObjectIsRefused) {
    host.setActive(false);
    Journal steps;
    // The coroutine function is called before startRoutine can refuse. That `steps` stays empty
    // shows that calling it runs none of the body; the body begins when the engine accepts the
    // routine. An id of 0 stands for refusal.
    EXPECT_EQ(r.startRoutine(beginThenWait(&steps, 0.1f)), 0u);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(e.routines().runningCount(), 0u);
}

// With waitFirst false the object is hidden during the first run, inside startRoutine; with true
// it is hidden while the engine is resuming routines. The two reach the same line by different
// paths, and in both the frame may be freed only after the body has suspended again.
Routine hideOwnObject(GameObject* self, Journal* j, bool* freed, bool waitFirst) {
    FrameGuard guard{freed};
    if (waitFirst) co_await NextFrame{};
    self->setActive(false);
    j->push_back("hid");  // the routine runs on to its next wait, then ends
    co_await NextFrame{};
    j->push_back("never");
}

class SelfDeactivation : public ::testing::TestWithParam<bool> {};

TEST_P(SelfDeactivation, IsSafe) {
    const bool waitFirst = GetParam();
    Journal j;
    Engine e(quietOptions());
    GameObject& host = e.createObject("host");
    Recorder& r = addRecorder(host, j, "host");
    Journal steps;
    bool freed = false;
    r.startRoutine(hideOwnObject(&host, &steps, &freed, waitFirst));
    stepFrames(e, 4, 0.1f);
    EXPECT_EQ(steps, Journal{"hid"});
    EXPECT_TRUE(freed);
    EXPECT_FALSE(host.activeSelf());
    // The host is hidden while its routine is running, so the entry has to be dropped after the
    // routine gives control back, not during setActive.
    EXPECT_EQ(e.routines().runningCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(FirstRunOrResumed, SelfDeactivation, ::testing::Bool());

// A routine that starts another one, which hides the object during its first run: the outer
// routine is still on the stack at that moment.
Routine innerHides(GameObject* self) {
    self->setActive(false);
    co_await NextFrame{};
}

Routine outerStartsInner(Recorder* owner, GameObject* self, Journal* j, bool* freed) {
    FrameGuard guard{freed};
    co_await NextFrame{};
    // startRoutine runs the inner routine up to its wait before it returns, so the object is
    // already inactive on the next line. The outer frame must survive until the wait below,
    // because its code and its guard are still in use.
    owner->startRoutine(innerHides(self));
    j->push_back("outer goes on");
    co_await NextFrame{};
    j->push_back("never");
}

TEST_F(RoutineHost, NestedStartThatHidesTheObjectIsSafe) {
    Journal steps;
    bool freed = false;
    r.startRoutine(outerStartsInner(&r, &host, &steps, &freed));
    stepFrames(e, 4, 0.1f);
    EXPECT_EQ(steps, Journal{"outer goes on"});
    EXPECT_TRUE(freed);
    // Covers the inner routine as well, which has no guard of its own to show that it ended.
    EXPECT_EQ(e.routines().runningCount(), 0u);
}

TEST_F(RoutineHost, StopOneOrAllOfABehaviour) {
    Recorder& neighbour = addRecorder(e.createObject("neighbour"), j, "neighbour");
    int a = 0, b = 0, c = 0;
    bool freedA = false, freedB = false, freedC = false;
    const RoutineId idA = r.startRoutine(countFrames(&a, &freedA));
    r.startRoutine(countFrames(&b, &freedB));
    neighbour.startRoutine(countFrames(&c, &freedC));
    e.step(0.1f);

    r.stopRoutine(idA);
    // Checked before the next step: stopping a suspended routine frees its frame within the call.
    EXPECT_TRUE(freedA);
    e.step(0.1f);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);

    r.stopAllRoutines();
    e.step(0.1f);
    // Still 2 after the third frame, while the neighbour's counter below has reached 3: the stop
    // covers one behaviour's routines and no others.
    EXPECT_EQ(b, 2);
    EXPECT_TRUE(freedB);
    EXPECT_EQ(c, 3) << "another behaviour's routine keeps going";
    EXPECT_FALSE(freedC);
    EXPECT_EQ(e.routines().runningCount(), 1u);

    r.stopRoutine(idA);  // stopping twice, or an unknown id, does nothing
    r.stopRoutine(987654);
    EXPECT_EQ(e.routines().runningCount(), 1u);
    // Ends the last routine while `c` and `freedC` still exist. Both are locals of this test, and
    // the fixture's engine outlives them.
    neighbour.stopAllRoutines();
    EXPECT_TRUE(freedC);
}

// The stop includes the routine that asks for it. Like a routine that hides its object, it runs on
// to its next wait, so "stopped" is written and "never" is not.
Routine stopsItself(Recorder* owner, Journal* j) {
    co_await NextFrame{};
    owner->stopAllRoutines();
    j->push_back("stopped");
    co_await NextFrame{};
    j->push_back("never");
}

TEST_F(RoutineHost, RoutineMayStopItselfAndTheOthers) {
    Journal steps;
    int ticks = 0;
    bool freed = false;
    r.startRoutine(stopsItself(&r, &steps));
    // This routine cannot end by itself, so `freed` shows that the stop reached the others too.
    r.startRoutine(countFrames(&ticks, &freed));
    stepFrames(e, 3, 0.1f);
    EXPECT_EQ(steps, Journal{"stopped"});
    EXPECT_TRUE(freed);
    EXPECT_EQ(e.routines().runningCount(), 0u);
}

// ------------------------------------------------------------------------------ delayed calls

class Caller : public engine::Behaviour {
  public:
    // Must be set before the first call falls due, since the methods below write through it
    // without a check.
    Journal* journal = nullptr;
    void a() { journal->push_back("a"); }
    void b() { journal->push_back("b"); }
    void c() { journal->push_back("c"); }
    // Asks for itself anew on each run, which makes an endless chain of zero-delay calls.
    void again() {
        journal->push_back("again");
        invoke(&Caller::again, 0.0f);
    }
};

struct DelayedCallsTest : ::testing::Test {
    Journal j;
    Engine e{quietOptions()};
    GameObject& host = e.createObject("host");
    // A reference member has to be bound during construction, so the component is added and given
    // its journal in the initialiser. The lambda uses `host` and `j`, which therefore stand above
    // it.
    Caller& caller = [this]() -> Caller& {
        Caller& c = host.addComponent<Caller>();
        c.journal = &j;
        return c;
    }();
};

TEST_F(DelayedCallsTest, RunInGameTime) {
    caller.invoke(&Caller::a, 0.5f);
    EXPECT_TRUE(caller.isInvoking(&Caller::a));
    EXPECT_FALSE(caller.isInvoking(&Caller::b));
    // Three frames make 0.375 game seconds, short of 0.5; the fourth reaches it exactly.
    stepFrames(e, 3, 0.125f);
    EXPECT_TRUE(j.empty());
    e.step(0.125f);
    EXPECT_EQ(j, Journal{"a"});
    // A call that has run no longer counts as pending.
    EXPECT_FALSE(caller.isInvoking(&Caller::a));
}

TEST_F(DelayedCallsTest, EarliestFirstAndInOrderOfRequestWhenDueTogether) {
    caller.invoke(&Caller::c, 0.3f);
    caller.invoke(&Caller::a, 0.1f);
    caller.invoke(&Caller::b, 0.2f);
    caller.invoke(&Caller::c, 0.1f);
    caller.invoke(&Caller::a, 0.3f);
    // One long frame makes all five calls due together, so the order comes from their due times: a
    // and c at 0.1, b at 0.2, then c and a at 0.3. Calls with equal times keep the order in which
    // they were requested.
    e.step(0.3125f);
    EXPECT_EQ(j, (Journal{"a", "c", "b", "c", "a"}));
}

TEST_F(DelayedCallsTest, CancelOneMethodOrAll) {
    Journal otherJournal;
    Caller& other = e.createObject("other").addComponent<Caller>();
    other.journal = &otherJournal;
    caller.invoke(&Caller::a, 0.1f);
    caller.invoke(&Caller::b, 0.1f);
    caller.invoke(&Caller::b, 0.2f);
    other.invoke(&Caller::b, 0.1f);

    // Takes away both pending calls of b, the one at 0.1 and the one at 0.2, but leaves the other
    // component's call of the same method alone.
    caller.cancelInvoke(&Caller::b);
    EXPECT_FALSE(caller.isInvoking(&Caller::b));
    EXPECT_TRUE(caller.isInvoking(&Caller::a));
    EXPECT_TRUE(other.isInvoking(&Caller::b));
    stepFrames(e, 3, 0.125f);
    EXPECT_EQ(j, Journal{"a"});
    EXPECT_EQ(otherJournal, Journal{"b"});

    caller.invoke(&Caller::a, 0.1f);
    caller.invoke(&Caller::c, 0.1f);
    // Without an argument it drops the calls of every method, so the journal keeps just the "a"
    // from before.
    caller.cancelInvoke();
    stepFrames(e, 3, 0.125f);
    EXPECT_EQ(j, Journal{"a"});
}

TEST_F(DelayedCallsTest, StandStillAtTimeScaleZero) {
    caller.invoke(&Caller::a, 0.25f);
    // The call was requested while time still ran; it stands still all the same, because the delay
    // is counted in game time as it passes.
    e.clock().timeScale = 0.0f;
    stepFrames(e, 50, 0.125f);
    EXPECT_TRUE(j.empty());
    e.clock().timeScale = 1.0f;
    stepFrames(e, 2, 0.125f);
    EXPECT_EQ(j, Journal{"a"});
}

TEST_F(DelayedCallsTest, ACallRequestedByACallWaitsForTheNextFrame) {
    caller.invoke(&Caller::again, 0.0f);
    stepFrames(e, 3, 0.1f);
    // One entry for each frame. If a call requested by a call could run in the same frame, the
    // chain would not let the first step return.
    EXPECT_EQ(j, (Journal{"again", "again", "again"}));
}

TEST_F(DelayedCallsTest, RemovalCancelsPendingCalls) {
    caller.invoke(&Caller::a, 0.25f);
    // The call is due in the second frame. A destroyed object may still take part in one frame, as
    // RoutineEnds shows, so a shorter delay could let the call run.
    e.destroy(host);
    stepFrames(e, 5, 0.125f);
    EXPECT_TRUE(j.empty());
    EXPECT_EQ(e.delayedCalls().pendingCount(), 0u);
}

// ------------------------------------------------------------------------------ frame clock

struct ClockCase {
    float raw;
    float timeScale;
    // Longest step a frame may count for, applied to the raw time before the scale.
    float maximum;
    float expectedUnscaled;
    float expectedScaled;
};

class FrameClockDelta : public ::testing::TestWithParam<ClockCase> {};

// The order matters: a raw 2.0 with maximum 0.1 and scale 0.3 is cut to 0.1 and then scaled to
// 0.03. Scaling first would give 0.6, cut to 0.1.
TEST_P(FrameClockDelta, IsCappedThenScaled) {
    const ClockCase c = GetParam();
    Journal j;
    Engine e(quietOptions());
    Recorder& r = addRecorder(e.createObject("o"), j, "o");
    e.clock().timeScale = c.timeScale;
    e.clock().maximumDeltaTime = c.maximum;
    e.step(c.raw);
    // A second equal step shows that the totals add up the capped deltas and not the raw ones.
    e.step(c.raw);
    const engine::FrameClock& clock = e.clock();
    EXPECT_FLOAT_EQ(clock.unscaledDeltaTime, c.expectedUnscaled);
    EXPECT_FLOAT_EQ(clock.deltaTime, c.expectedScaled);
    EXPECT_FLOAT_EQ(r.lastDelta, c.expectedScaled) << "behaviours see the scaled delta";
    EXPECT_NEAR(clock.gameTime, 2.0 * c.expectedScaled, 1e-6);
    EXPECT_NEAR(clock.unscaledTime, 2.0 * c.expectedUnscaled, 1e-6);
    EXPECT_EQ(clock.frameCount, 2);
}

// The last row has a negative raw time: it counts as 0, so neither clock runs backwards, though
// the frame is still counted.
INSTANTIATE_TEST_SUITE_P(Deltas, FrameClockDelta,
                         ::testing::Values(ClockCase{0.02f, 1.0f, 1.0f / 3.0f, 0.02f, 0.02f},
                                           ClockCase{0.02f, 0.5f, 1.0f / 3.0f, 0.02f, 0.01f},
                                           ClockCase{0.02f, 0.0f, 1.0f / 3.0f, 0.02f, 0.0f},
                                           ClockCase{2.0f, 1.0f, 1.0f / 3.0f, 1.0f / 3.0f,
                                                     1.0f / 3.0f},
                                           ClockCase{2.0f, 0.3f, 0.1f, 0.1f, 0.03f},
                                           ClockCase{-1.0f, 1.0f, 1.0f / 3.0f, 0.0f, 0.0f}));

}  // namespace
}  // namespace enginetest
