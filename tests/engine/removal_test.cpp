// Removing objects: deferred to the end of the frame, handles that read as absent afterwards,
// and what survives a scene load.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Recorder.h"
#include "platform/engine/Engine.h"

namespace enginetest {
namespace {

using engine::Engine;
using engine::GameObject;
using engine::ObjectRef;
using engine::Ref;
using engine::Transform;
using engine::TransformRef;

TEST(Removal, TakesEffectAtTheEndOfTheFrame) {
    Journal j;
    Engine e(quietOptions());
    GameObject& killer = e.createObject("killer");
    GameObject& victim = e.createObject("victim");
    // The plain reference must not be used once the object is removed, so the checks after the
    // step go through this handle.
    ObjectRef victimRef = victim;
    bool usableInLateUpdate = false;
    addRecorder(killer, j, "killer", [&](Recorder& r) {
        r.whenUpdated = [&](Recorder&) { e.destroy(victim); };
        // Late update comes after the update in which destroy was called, so this looks at the
        // victim between the request and the removal: its handle still resolves, it is flagged as
        // pending, and it can still be found by name.
        r.whenLateUpdated = [&](Recorder&) {
            usableInLateUpdate =
                victimRef && victimRef->pendingRemoval() && e.find("victim") == victimRef.get();
        };
    });
    addRecorder(victim, j, "victim");
    e.step(0.1f);

    // The victim comes after its killer in creation order and still runs this frame.
    EXPECT_EQ(only(j, "victim"),
              (Journal{"victim.create", "victim.enable", "victim.start", "victim.update",
                       "victim.late", "victim.disable", "victim.destroy"}));
    EXPECT_TRUE(usableInLateUpdate);
    EXPECT_FALSE(victimRef);
    EXPECT_EQ(e.find("victim"), nullptr);
    // What remains is the killer and its one recorder.
    EXPECT_EQ(e.objectCount(), 1u);
    EXPECT_EQ(e.behaviourCount(), 1u);
}

TEST(Removal, OutsideAFrameWaitsForTheEndOfTheNextFrame) {
    Journal j;
    Engine e(quietOptions());
    GameObject& o = e.createObject("o");
    addRecorder(o, j, "o");
    ObjectRef ref = o;
    e.destroy(o);
    e.destroy(o);  // twice is once
    ASSERT_TRUE(ref);
    EXPECT_TRUE(ref->pendingRemoval());
    // One step runs the object's whole first frame, from start to late update, and removes it only
    // after that.
    e.step(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(j, (Journal{"o.create", "o.enable", "o.start", "o.update", "o.late", "o.disable",
                          "o.destroy"}));
}

TEST(Removal, EveryKindOfHandleReadsAsAbsent) {
    Journal j;
    Engine e(quietOptions());
    GameObject& o = e.createObject("o");
    Recorder& r = addRecorder(o, j, "o");
    ObjectRef objectRef = o;
    TransformRef transformRef = o.transform();
    Ref<Recorder> behaviourRef = r;
    // A handle to const is built from a pointer here, the others from references, so both ways of
    // making one are covered.
    Ref<const Recorder> constRef = &r;
    EXPECT_EQ(behaviourRef.get(), &r);
    EXPECT_EQ(transformRef.get(), &o.transform());
    EXPECT_TRUE(behaviourRef == &r);

    e.destroy(o);
    e.step(0.1f);
    // From here on o and r refer to removed objects, so only the handles may be touched.
    EXPECT_EQ(objectRef.get(), nullptr);
    EXPECT_EQ(transformRef.get(), nullptr);
    EXPECT_EQ(behaviourRef.get(), nullptr);
    EXPECT_EQ(constRef.get(), nullptr);
    // A handle whose target is gone compares equal to one that never had a target.
    EXPECT_TRUE(behaviourRef == Ref<Recorder>());
    EXPECT_FALSE(Ref<GameObject>());
    EXPECT_FALSE(Ref<GameObject>(nullptr));
}

TEST(Removal, AReusedSlotDoesNotReviveAnOldHandle) {
    Engine e(quietOptions());
    GameObject& first = e.createObject("first");
    ObjectRef oldRef = first;
    // The id is copied while the object still exists, because first cannot be read after the step.
    const engine::ObjectId oldId = first.id();
    e.destroy(first);
    e.step(0.1f);

    GameObject& second = e.createObject("second");
    ASSERT_EQ(second.id().index, oldId.index) << "the freed slot should be reused for this check";
    // Old and new id share the index, so the generation is what lets the old handle and findById
    // tell that their object is gone.
    EXPECT_NE(second.id().generation, oldId.generation);
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(e.findById(oldId), nullptr);
    EXPECT_EQ(ObjectRef(second).get(), &second);
}

// Each engine keeps its own table: ids of one never find objects of another, even where slot
// and generation are the same, and an engine's end leaves the others' objects alone.
TEST(Registries, EachEngineKeepsItsOwn) {
    // Held by pointer so that this engine can be ended in mid-test while the second one lives on.
    auto first = std::make_unique<Engine>(quietOptions());
    Engine second(quietOptions());
    GameObject& a = first->createObject("a");
    GameObject& b = second.createObject("b");
    ASSERT_EQ(a.id().index, b.id().index) << "the same slot in each, for this check";
    ASSERT_EQ(a.id().generation, b.id().generation);
    // Index and generation are equal at this point, so the ids must differ in something beyond
    // them, such as the registry.
    EXPECT_NE(a.id(), b.id());
    EXPECT_EQ(first->findById(a.id()), &a);
    EXPECT_EQ(second.findById(a.id()), nullptr);
    EXPECT_EQ(first->findById(b.id()), nullptr);

    ObjectRef refA = a;
    ObjectRef refB = b;
    // Copied before the reset, since a ends with its engine.
    const engine::ObjectId idA = a.id();
    first.reset();
    EXPECT_FALSE(refA) << "its engine is gone";
    EXPECT_EQ(refB.get(), &b);
    EXPECT_EQ(second.objectCount(), 1u);

    // A new engine takes the freed place in the list of registries, with the same first slot.
    Engine third(quietOptions());
    GameObject& c = third.createObject("c");
    ASSERT_EQ(c.id().registry, idA.registry) << "the freed place is taken again, for this check";
    ASSERT_EQ(c.id().index, idA.index);
    EXPECT_FALSE(refA) << "a later engine in its place does not revive it";
    // Registry and index both match idA, yet the lookup must not return c; matching on the place
    // and the slot alone would revive the old id.
    EXPECT_EQ(third.findById(idA), nullptr);
    EXPECT_EQ(ObjectRef(c).get(), &c);
}

// The delay is counted in game time, so each frame uses up dt * timeScale of it.
struct DelayCase {
    float timeScale;
    float delay;
    float dt;
    int framesUntilGone;  // -1: still there after many frames
};

class DelayedRemoval : public ::testing::TestWithParam<DelayCase> {};

TEST_P(DelayedRemoval, CountsGameTime) {
    const DelayCase c = GetParam();
    Engine e(quietOptions());
    e.clock().timeScale = c.timeScale;
    GameObject& o = e.createObject("o");
    ObjectRef ref = o;
    e.destroy(o, c.delay);
    // A delayed request does not flag the object at once, unlike destroy without a delay.
    EXPECT_FALSE(o.pendingRemoval());
    int frames = 0;
    // The frame limit ends the loop for the case in which the object is never removed.
    while (ref && frames < 200) {
        e.step(c.dt);
        ++frames;
    }
    if (c.framesUntilGone < 0) {
        EXPECT_TRUE(ref);
    } else {
        EXPECT_EQ(frames, c.framesUntilGone);
    }
}

// At scale 0.5 a frame adds 0.0625, so a delay of 1 takes 16 frames; at scale 2 it adds 0.25 and
// takes 4. A delay of 0.01 is already over within the first frame, and at scale 0 game time stands
// still. The steps are exact in binary, so their sums reach 1 without rounding that could shift
// the count by a frame.
INSTANTIATE_TEST_SUITE_P(Delays, DelayedRemoval,
                         ::testing::Values(DelayCase{1.0f, 1.0f, 0.125f, 8},
                                           DelayCase{0.5f, 1.0f, 0.125f, 16},
                                           DelayCase{2.0f, 1.0f, 0.125f, 4},
                                           DelayCase{1.0f, 0.01f, 0.125f, 1},
                                           DelayCase{0.0f, 1.0f, 0.125f, -1}));

TEST(Removal, RemovingAParentRemovesItsSubtree) {
    Journal j;
    Engine e(quietOptions());
    GameObject& p = e.createObject("p");
    GameObject& c = e.createObject("c", &p.transform());
    GameObject& g = e.createObject("g", &c.transform());
    GameObject& other = e.createObject("other", &p.transform());
    addRecorder(p, j, "p");
    addRecorder(c, j, "c");
    addRecorder(g, j, "g");
    ObjectRef pRef = p, cRef = c, gRef = g, otherRef = other;
    // This frame gets the start entries out of the way, so that the journal checked below holds a
    // plain running frame plus the removal.
    e.step(0.1f);

    j.clear();
    e.destroy(c);
    e.step(0.1f);
    EXPECT_FALSE(cRef);
    EXPECT_FALSE(gRef);
    ASSERT_TRUE(pRef);
    EXPECT_EQ(p.transform().childCount(), 1u);
    // The sibling is now the sole child and sits at index 0, so the removed child leaves no gap in
    // the list.
    EXPECT_EQ(p.transform().child(0), &other.transform());
    // Every behaviour of the removed tree is disabled before any is destroyed.
    EXPECT_EQ(only(j, "c"), (Journal{"c.update", "c.late", "c.disable", "c.destroy"}));
    EXPECT_EQ(only(j, "g"), (Journal{"g.update", "g.late", "g.disable", "g.destroy"}));
    // The checks above look at one object at a time; this keeps the end entries of both, so that
    // their order relative to each other can be compared.
    const Journal ends = [&] {
        Journal out;
        for (const std::string& s : j)
            if (s.ends_with("disable") || s.ends_with("destroy")) out.push_back(s);
        return out;
    }();
    EXPECT_EQ(ends, (Journal{"c.disable", "g.disable", "c.destroy", "g.destroy"}));

    // The sibling is still a child of p and goes with it, which leaves the engine empty.
    e.destroy(p);
    e.step(0.1f);
    EXPECT_FALSE(pRef);
    EXPECT_FALSE(otherRef);
    EXPECT_EQ(e.objectCount(), 0u);
}

TEST(Removal, AnInactiveButCreatedBehaviourIsDestroyedWithoutBeingDisabledAgain) {
    Journal j;
    Engine e(quietOptions());
    GameObject& o = e.createObject("o");
    addRecorder(o, j, "o");
    o.setActive(false);
    // Clearing after the deactivation leaves only what the removal itself adds. The expected
    // journal also has no update or late entry, as an inactive object is skipped by the frame.
    j.clear();
    e.destroy(o);
    e.step(0.1f);
    EXPECT_EQ(j, (Journal{"o.destroy"}));
}

TEST(Removal, RemovalsRequestedWhileRemovingHappenInTheSameFrame) {
    Journal j;
    Engine e(quietOptions());
    GameObject& owner = e.createObject("owner");
    GameObject& helper = e.createObject("helper");
    ObjectRef helperRef = helper;
    // The hook runs while the owner is being removed, so the helper's request arrives in the
    // middle of the removal work. A single step must still finish both.
    addRecorder(owner, j, "owner",
                [&](Recorder& r) { r.whenDestroyed = [&](Recorder&) { e.destroy(helper); }; });
    addRecorder(helper, j, "helper");
    e.destroy(owner);
    e.step(0.1f);
    EXPECT_FALSE(helperRef);
    EXPECT_EQ(only(j, "helper.d"), (Journal{"helper.disable", "helper.destroy"}));
}

// Removing an object ends its pending delayed calls and routines.
engine::Routine countForever(int* counter) {
    // The loop has no end of its own, so the count stops only when the engine drops the routine.
    // The counter is reached through a pointer and has to outlive the routine.
    for (;;) {
        ++*counter;
        // Suspending here hands control back to the engine; without it the loop would never let
        // the frame go on.
        co_await engine::NextFrame{};
    }
}

TEST(Removal, CancelsTheObjectsDelayedCallsAndRoutines) {
    Journal j;
    Engine e(quietOptions());
    GameObject& o = e.createObject("o");
    Recorder& r = addRecorder(o, j, "o");
    // The delay is longer than the 0.1 step that removes the object, so the call is still pending
    // at the removal. The ten further frames take the clock past 0.5, where it would have fired.
    r.invoke(&Recorder::ping, 0.5f);
    int ticks = 0;
    r.startRoutine(countForever(&ticks));
    e.destroy(o);
    e.step(0.1f);
    // Sampled after the removal step, since the routine may still tick during the object's last
    // frame.
    const int ticksAtRemoval = ticks;
    stepFrames(e, 10, 0.1f);
    EXPECT_EQ(only(j, "o.ping"), Journal{});
    EXPECT_EQ(ticks, ticksAtRemoval);
    EXPECT_EQ(e.delayedCalls().pendingCount(), 0u);
    EXPECT_EQ(e.routines().runningCount(), 0u);
}

// Kept objects, and their whole tree, survive both ways of loading a scene.
class KeptAcrossLoads : public ::testing::TestWithParam<bool> {};

TEST_P(KeptAcrossLoads, SurviveAndTheRestIsRemoved) {
    const bool deferred = GetParam();
    Journal j;
    Engine e(quietOptions());
    // The scene's builder adds an object of its own, which later proves that the load really ran
    // and did not just clear the old objects.
    e.scenes().registerScene(
        0, "start", [&j](Engine& eng) { addRecorder(eng.createObject("fresh"), j, "fresh"); });
    GameObject& music = e.createObject("music");
    GameObject& track = e.createObject("track", &music.transform());
    GameObject& level = e.createObject("level");
    GameObject& levelChild = e.createObject("levelChild", &level.transform());
    addRecorder(music, j, "music");
    addRecorder(track, j, "track");
    addRecorder(level, j, "level");
    e.keepAcrossLoads(track);  // marks the root: the whole tree stays
    ObjectRef musicRef = music, trackRef = track, levelRef = level, childRef = levelChild;
    // The objects complete their first frame before the load, so start entries are out of the way.
    e.step(0.1f);

    j.clear();
    // Both branches must lead to the same state: a requested load takes effect during the next
    // step, while loadNow is complete when it returns, with no step in between.
    if (deferred) {
        e.scenes().loadScene(0);
        EXPECT_TRUE(levelRef) << "a requested load waits for the end of the frame";
        e.step(0.1f);
    } else {
        e.scenes().loadNow(0);
    }
    EXPECT_TRUE(musicRef);
    EXPECT_TRUE(trackRef);
    EXPECT_TRUE(music.keptAcrossLoads());
    EXPECT_FALSE(levelRef);
    EXPECT_FALSE(childRef);
    EXPECT_NE(e.find("fresh"), nullptr);
    EXPECT_EQ(only(j, "music.d"), Journal{});
    EXPECT_EQ(only(j, "track.d"), Journal{});
    // The filter stops at the "d" of disable and destroy because the deferred path also logs an
    // update and a late entry for the level during its step.
    EXPECT_EQ(only(j, "level.d"), (Journal{"level.disable", "level.destroy"}));

    // The kept behaviours go on running in the new scene.
    j.clear();
    // The kept behaviour logs no second create, enable or start; it simply carries on with its
    // next frame.
    e.step(0.1f);
    EXPECT_EQ(only(j, "music"), (Journal{"music.update", "music.late"}));
}

// False runs the immediate load and true the deferred one.
INSTANTIATE_TEST_SUITE_P(LoadNowOrAtEndOfFrame, KeptAcrossLoads, ::testing::Bool());

}  // namespace
}  // namespace enginetest
