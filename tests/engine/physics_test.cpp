// Our small physics: ray and sphere queries against layer masks, trigger contacts, bodies, and
// rays through camera screen points.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <optional>
#include <ostream>
#include <string>

#include "Recorder.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"

namespace enginetest {
namespace {

using engine::BoxCollider;
using engine::Camera;
using engine::Collider;
using engine::Engine;
using engine::GameObject;
using engine::layerBit;
using engine::LayerMask;
using engine::Quat;
using engine::Ray;
using engine::RaycastHit;
using engine::RigidBody;
using engine::SphereCollider;
using engine::Vec2;
using engine::Vec3;

// Builds small scenes from shapes with known sizes and compares queries, trigger contacts, body
// motion and camera rays with values worked out by hand. World gives each test an empty engine and
// helpers that place a collider on a layer, and the fixtures built on it add parameters, a runner
// with a pickup, or a camera. Rays and overlap queries are asked straight after placing things,
// with no step between, while contacts and motion come only from step(). Vectors are compared by
// component within a tolerance, because rotating and normalising round the numbers.
void expectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

struct World : ::testing::Test {
    Journal j;  // outlives the engine, whose teardown still runs hooks
    Engine e{quietOptions()};

    // The size is the full edge length: a box of size 1 at z = 5 has its front at 4.5. The object
    // belongs to the engine, so the returned reference holds only until the object is removed.
    BoxCollider& box(const char* name, Vec3 at, Vec3 size, int layer, bool trigger = false) {
        GameObject& o = e.createObject(name);
        o.transform().setPosition(at);
        // Takes the layer's index, while queries take a mask of bits; layerBit() turns the one
        // into the other.
        o.setLayer(layer);
        BoxCollider& c = o.addComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return c;
    }
    // The radius is given before scaling, so a scaled parent makes the sphere larger in the world.
    SphereCollider& sphere(const char* name, Vec3 at, float radius, int layer,
                           bool trigger = false) {
        GameObject& o = e.createObject(name);
        o.transform().setPosition(at);
        o.setLayer(layer);
        SphereCollider& c = o.addComponent<SphereCollider>();
        c.radius = radius;
        c.isTrigger = trigger;
        return c;
    }
    // Turns a miss into an empty optional, so a test cannot read a hit that was never filled in.
    std::optional<RaycastHit> cast(Vec3 from, Vec3 dir, float maxDistance,
                                   LayerMask mask = engine::kAllLayers) const {
        RaycastHit hit;
        // Normalising makes maxDistance and the hit's distance plain world lengths whatever the
        // length of dir. A zero direction cannot be normalised, so callers must not pass one.
        if (!e.physics().raycast(Ray{from, glm::normalize(dir)}, maxDistance, mask, &hit))
            return std::nullopt;
        return hit;
    }
};

// ------------------------------------------------------------------------------ raycasts

struct RayCase {
    // Used as the test's name after its punctuation is replaced.
    const char* what;
    Vec3 from;
    Vec3 dir;
    // Measured along the unit direction, in world units.
    float maxDistance;
    LayerMask mask;
    const char* expected;  // null: no hit
    // Compared only when a hit is expected; the cases that miss put 0 here.
    float distance;
};

// Combines the World helpers with a parameter. World is already a test fixture, so only the
// parameter interface is added.
class Raycasts : public World, public ::testing::WithParamInterface<RayCase> {};

TEST_P(Raycasts, HitTheNearestColliderOnTheMask) {
    const RayCase c = GetParam();
    // The targets lie in different directions from the origin, with one layer each for the special
    // shapes. Only near and far share a line, with surfaces at 4.5 and 10 - 1 = 9.
    box("near", Vec3(0, 0, 5), Vec3(1, 1, 1), 1);
    sphere("far", Vec3(0, 0, 10), 1.0f, 2);
    box("side", Vec3(5, 0, 0), Vec3(1, 2, 1), 1);
    box("trigger", Vec3(0, 5, 0), Vec3(1, 1, 1), 3, true);
    GameObject& tilted = box("tilted", Vec3(-10, 0, 0), Vec3(1, 1, 1), 4).gameObject();
    // Turned by 45 degrees, the cube shows an edge to a ray along z, so it is hit 0.7071 before
    // its centre instead of 0.5.
    tilted.transform().setRotation(engine::fromEulerDegrees(Vec3(0, 45, 0)));
    GameObject& long_ = box("long", Vec3(0, -10, 0), Vec3(1, 1, 1), 5).gameObject();
    // Scaled to four units high, the box reaches 2 above its centre at y = -10, so a ray going
    // down meets it at 8.
    long_.transform().setLocalScale(Vec3(1, 4, 1));
    GameObject& parent = e.createObject("scaledParent");
    parent.transform().setPosition(Vec3(0, 0, -20));
    parent.transform().setLocalScale(Vec3(3, 3, 3));
    // Made at the origin and placed only once it has its parent. The parent's scale of 3 must
    // reach both offset and radius: the centre is 17 away, the radius 0.5 * 3 = 1.5, so the hit is
    // at 15.5.
    GameObject& ball = sphere("scaledBall", Vec3(0, 0, 0), 0.5f, 6).gameObject();
    ball.transform().setParent(&parent.transform(), false);
    ball.transform().setLocalPosition(Vec3(0, 0, 1));  // world z = -17, radius 1.5

    const auto hit = cast(c.from, c.dir, c.maxDistance, c.mask);
    if (!c.expected) {
        // The name is read only if the check fails, which is when there is a hit to read it from.
        EXPECT_FALSE(hit) << hit->collider->gameObject().name();
        return;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), c.expected);
    EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
    // The hit point must also lie on the ray at the stated distance, which ties the two results
    // together.
    expectNear(hit->point, c.from + glm::normalize(c.dir) * c.distance);
}

// Half the diagonal of a unit square, the square root of 0.5 * 0.5 + 0.5 * 0.5.
const float kHalfDiagonal = 0.70710678f;

// Several cases stand just either side of a limit. Ranges of 4.4 and 4.6 enclose the face at 4.5,
// and a ray 0.75 to the side passes the turned box, whose corner reaches 0.7071. From z = 20 the
// far sphere's surface at 11 is 9 away. A ray that starts inside a box hits it at distance 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Raycasts,
    ::testing::Values(
        RayCase{"all layers: the nearer box", Vec3(0), Vec3(0, 0, 1), 100, engine::kAllLayers,
                "near", 4.5f},
        RayCase{"only the far layer", Vec3(0), Vec3(0, 0, 1), 100, layerBit(2), "far", 9.0f},
        RayCase{"two layers", Vec3(0), Vec3(0, 0, 1), 100, layerBit(2) | layerBit(1), "near", 4.5f},
        RayCase{"a layer with nothing on the way", Vec3(0), Vec3(0, 0, 1), 100, layerBit(3),
                nullptr, 0},
        RayCase{"too short", Vec3(0), Vec3(0, 0, 1), 4.4f, engine::kAllLayers, nullptr, 0},
        RayCase{"long enough", Vec3(0), Vec3(0, 0, 1), 4.6f, engine::kAllLayers, "near", 4.5f},
        RayCase{"from behind", Vec3(0, 0, 20), Vec3(0, 0, -1), 100, engine::kAllLayers, "far",
                9.0f},
        RayCase{"sideways", Vec3(0), Vec3(1, 0, 0), 100, engine::kAllLayers, "side", 4.5f},
        RayCase{"triggers count", Vec3(0), Vec3(0, 1, 0), 100, engine::kAllLayers, "trigger", 4.5f},
        RayCase{"rotated box: its corner first", Vec3(-10, 0, 5), Vec3(0, 0, -1), 100, layerBit(4),
                "tilted", 5.0f - kHalfDiagonal},
        RayCase{"rotated box: missed beyond its corner", Vec3(-10 + 0.75f, 0, 5), Vec3(0, 0, -1),
                100, layerBit(4), nullptr, 0},
        RayCase{"scaled box", Vec3(0, 0, 0), Vec3(0, -1, 0), 100, layerBit(5), "long", 8.0f},
        RayCase{"sphere under a scaled parent", Vec3(0), Vec3(0, 0, -1), 100, layerBit(6),
                "scaledBall", 15.5f},
        RayCase{"starting inside a box", Vec3(0, 0, 5.2f), Vec3(0, 0, 1), 100, layerBit(1), "near",
                0.0f},
        RayCase{"pointing away", Vec3(0, 0, 20), Vec3(0, 0, 1), 100, engine::kAllLayers, nullptr,
                0}),
    [](const auto& test) {
        std::string n = test.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// A normal points out of the surface that was struck, so the same box answers with a different one
// from each side.
TEST_F(World, RaycastNormalsFaceTheRay) {
    box("b", Vec3(0, 0, 5), Vec3(2, 2, 2), 0);
    sphere("s", Vec3(10, 0, 0), 1.0f, 1);
    const auto front = cast(Vec3(0, 0, 0), Vec3(0, 0, 1), 100, layerBit(0));
    ASSERT_TRUE(front);
    expectNear(front->normal, Vec3(0, 0, -1));
    const auto back = cast(Vec3(0, 0, 10), Vec3(0, 0, -1), 100, layerBit(0));
    ASSERT_TRUE(back);
    expectNear(back->normal, Vec3(0, 0, 1));
    // Comes from above at z = 5, the box's own centre, so it meets the top face and not the front.
    const auto top = cast(Vec3(0, 10, 5), Vec3(0, -1, 0), 100, layerBit(0));
    ASSERT_TRUE(top);
    expectNear(top->normal, Vec3(0, 1, 0));
    const auto ball = cast(Vec3(0, 0, 0), Vec3(1, 0, 0), 100, layerBit(1));
    ASSERT_TRUE(ball);
    expectNear(ball->normal, Vec3(-1, 0, 0));
}

TEST_F(World, InactiveObjectsAndDisabledCollidersAreIgnored) {
    BoxCollider& front = box("front", Vec3(0, 0, 2), Vec3(1, 1, 1), 0);
    GameObject& holder = e.createObject("holder");
    GameObject& back = box("back", Vec3(0, 0, 6), Vec3(1, 1, 1), 0).gameObject();
    // Put under a holder so that the box can be hidden through its parent while its own active
    // flag stays on.
    back.transform().setParent(&holder.transform());
    box("last", Vec3(0, 0, 9), Vec3(1, 1, 1), 0);

    ASSERT_EQ(cast(Vec3(0), Vec3(0, 0, 1), 100)->collider, &front);
    // A plain field with no call to report the change, so the query has to read it each time; no
    // step runs before the next cast.
    front.enabled = false;
    EXPECT_EQ(cast(Vec3(0), Vec3(0, 0, 1), 100)->collider->gameObject().name(), "back");
    holder.setActive(false);
    EXPECT_EQ(cast(Vec3(0), Vec3(0, 0, 1), 100)->collider->gameObject().name(), "last");
    // The probe lies inside the hidden box and well short of the last one, which begins at z =
    // 8.5, so it can find only the hidden one.
    EXPECT_FALSE(e.physics().checkSphere(Vec3(0, 0, 6), 0.1f, engine::kAllLayers));
    holder.setActive(true);
    EXPECT_TRUE(e.physics().checkSphere(Vec3(0, 0, 6), 0.1f, engine::kAllLayers));
}

TEST_F(World, RemovedCollidersLeaveTheQueries) {
    GameObject& o = box("b", Vec3(0, 0, 2), Vec3(1, 1, 1), 0).gameObject();
    EXPECT_EQ(e.physics().colliderCount(), 1u);
    // Only marks the object for removal. It stays visible to queries until the step ends the
    // frame.
    e.destroy(o);
    EXPECT_TRUE(cast(Vec3(0), Vec3(0, 0, 1), 100)) << "still there until the end of the frame";
    e.step(0.1f);
    EXPECT_FALSE(cast(Vec3(0), Vec3(0, 0, 1), 100));
    // The count shows that the collider has really left, not just that rays skip it.
    EXPECT_EQ(e.physics().colliderCount(), 0u);
}

// ------------------------------------------------------------------------------ sphere queries

struct SphereCase {
    Vec3 center;
    float radius;
    LayerMask mask;
    // How many of the three colliders in the scene the probe should touch.
    int expectedCount;
};

class SphereQueries : public World, public ::testing::WithParamInterface<SphereCase> {};

TEST_P(SphereQueries, OverlapTheCollidersOnTheMask) {
    const SphereCase c = GetParam();
    // The centre is half a unit down and the box one unit high, so the ground's top is exactly y =
    // 0.
    box("ground", Vec3(0, -0.5f, 0), Vec3(10, 1, 10), 8);
    sphere("coin", Vec3(3, 1, 0), 0.5f, 9, true);
    GameObject& diamond = box("diamond", Vec3(-3, 1, 0), Vec3(1, 1, 1), 9).gameObject();
    // Turned about z, so an edge points up and the flat sides slope. This tells a real box test
    // from one that uses the unturned shape.
    diamond.transform().setRotation(engine::fromEulerDegrees(Vec3(0, 0, 45)));

    // Eight places for three colliders, so the returned count is not cut short by the output's
    // size.
    std::array<Collider*, 8> out{};
    const std::size_t n = e.physics().overlapSphere(c.center, c.radius, c.mask, out);
    EXPECT_EQ(static_cast<int>(n), c.expectedCount);
    // The yes-or-no query must agree with the list for each probe.
    EXPECT_EQ(e.physics().checkSphere(c.center, c.radius, c.mask), c.expectedCount > 0);
    // Only the first n places were written; the others are still null.
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_NE(layerBit(out[i]->gameObject().layer()) & c.mask, 0u);
}

// The lowest probe point decides the ground cases: 0.2 - 0.25 is below the top at 0, while 0.3 -
// 0.25 is above it. The second diamond probe is 0.45 across and 0.45 up from the centre, which is
// 0.636 out along the sloping side's normal. The side is at 0.5, so a gap of 0.136 is left and a
// radius of 0.1 does not close it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SphereQueries,
    ::testing::Values(
        // Feet just above the ground touch it; a little higher they do not.
        SphereCase{Vec3(0, 0.2f, 0), 0.25f, layerBit(8), 1},
        SphereCase{Vec3(0, 0.3f, 0), 0.25f, layerBit(8), 0},
        SphereCase{Vec3(0, 0.2f, 0), 0.25f, layerBit(9), 0},
        // The coin, a trigger, counts; so does the ground under it with both layers.
        SphereCase{Vec3(3, 1.5f, 0), 0.2f, layerBit(9), 1},
        SphereCase{Vec3(3, 0.2f, 0), 0.5f, layerBit(8) | layerBit(9), 2},
        // The diamond's corner points up at y = 1 + 0.707. Unturned, the first probe would miss
        // it and the second would touch it.
        SphereCase{Vec3(-3, 1.65f, 0), 0.1f, layerBit(9), 1},
        SphereCase{Vec3(-3 + 0.45f, 1.45f, 0), 0.1f, layerBit(9), 0},
        SphereCase{Vec3(0, 5, 0), 10.0f, engine::kAllLayers, 3}));

TEST_F(World, OverlapSphereWritesNoMoreThanItsOutputHolds) {
    // All five spheres lie within 0.4 of the query's centre and would be found if there were room.
    for (int i = 0; i < 5; ++i)
        sphere("s", Vec3(static_cast<float>(i) * 0.1f, 0, 0), 0.5f, 0);
    std::array<Collider*, 3> out{};
    EXPECT_EQ(e.physics().overlapSphere(Vec3(0), 1.0f, engine::kAllLayers, out), 3u);
    // An empty output is allowed and gives 0: the return value counts what was written, not what
    // was found. So 0 here does not mean that nothing overlaps.
    EXPECT_EQ(e.physics().overlapSphere(Vec3(0), 1.0f, engine::kAllLayers, {}), 0u);
}

struct PairCase {
    const char* what;
    // Rotations are in degrees, about each object's own centre.
    Vec3 aEuler;
    Vec3 bPosition;
    Vec3 bEuler;
    // Picks the second shape: a sphere of radius 0.5, or else a box with edges of 2.
    bool bIsSphere;
    bool overlaps;
};

class Overlaps : public World, public ::testing::WithParamInterface<PairCase> {};

TEST_P(Overlaps, BoxAgainstBoxOrSphere) {
    const PairCase c = GetParam();
    BoxCollider& a = box("a", Vec3(0), Vec3(2, 2, 2), 0);
    a.transform().setRotation(engine::fromEulerDegrees(c.aEuler));
    // Points at either kind of collider, so the checks below are shared by both.
    Collider* b = nullptr;
    if (c.bIsSphere) {
        b = &sphere("b", c.bPosition, 0.5f, 0);
    } else {
        b = &box("b", c.bPosition, Vec3(2, 2, 2), 0);
    }
    b->transform().setRotation(engine::fromEulerDegrees(c.bEuler));
    EXPECT_EQ(engine::Physics::overlaps(a, *b), c.overlaps) << c.what;
    // Asked both ways round, because the answer must not depend on which shape comes first.
    EXPECT_EQ(engine::Physics::overlaps(*b, a), c.overlaps) << c.what;
}

// Box a is 2 wide; turned 45 degrees its corners reach 1.414 from its centre.
const Vec3 kYaw45(0, 45, 0);
INSTANTIATE_TEST_SUITE_P(
    Cases, Overlaps,
    ::testing::Values(
        PairCase{"boxes, corner into face", kYaw45, Vec3(2.3f, 0, 0), Vec3(0), false, true},
        PairCase{"boxes, apart", kYaw45, Vec3(2.5f, 0, 0), Vec3(0), false, false},
        PairCase{"boxes, both turned, faces apart", kYaw45, Vec3(2.1f, 0, 2.1f), kYaw45, false,
                 false},
        PairCase{"boxes, both turned, faces touching", kYaw45, Vec3(1.3f, 0, 1.3f), kYaw45, false,
                 true},
        // An edge of a (along z) under a crossed edge of b (along x): between 2.83 and 3.83
        // apart only the axis across both edges separates them.
        PairCase{"boxes, crossed edges apart", Vec3(0, 0, 45), Vec3(0, 3.2f, 0), Vec3(45, 0, 0),
                 false, false},
        PairCase{"boxes, crossed edges touching", Vec3(0, 0, 45), Vec3(0, 2.7f, 0), Vec3(45, 0, 0),
                 false, true},
        PairCase{"sphere at the corner", kYaw45, Vec3(1.8f, 0, 0), Vec3(0), true, true},
        PairCase{"sphere past the corner", kYaw45, Vec3(2.0f, 0, 0), Vec3(0), true, false},
        PairCase{"sphere off the face", kYaw45, Vec3(1.2f, 0, 1.2f), Vec3(0), true, false},
        PairCase{"sphere on the face", kYaw45, Vec3(1.0f, 0, 1.0f), Vec3(0), true, true}));

// ------------------------------------------------------------------------------ triggers

struct TriggerWorld : World {
    // A runner: a body with a sphere, moved by hand like the player.
    GameObject& runner() {
        GameObject& o = e.createObject("runner");
        // Kinematic, so gravity leaves it alone and only the test's own calls move it.
        o.addComponent<RigidBody>().isKinematic = true;
        o.addComponent<SphereCollider>().radius = 0.5f;
        addRecorder(o, j, "runner");
        return o;
    }
    GameObject& pickup(Vec3 at) {
        // A trigger without a body. It can still take part in contacts, because the runner brings
        // the body.
        GameObject& o = box("pickup", at, Vec3(1, 1, 1), 0, true).gameObject();
        addRecorder(o, j, "pickup");
        return o;
    }
};

TEST_F(TriggerWorld, EnteredOncePerContactOnBothObjects) {
    GameObject& r = runner();
    GameObject& p = pickup(Vec3(0, 0, 5));
    Recorder& rr = *r.getComponent<Recorder>();
    Recorder& pr = *p.getComponent<Recorder>();
    e.step(0.1f);
    EXPECT_EQ(rr.triggers, 0);

    // The sphere now reaches 4.2 + 0.5 = 4.7, past the pickup's near side at 4.5. Nothing is told
    // until the step compares the shapes.
    r.transform().setPosition(Vec3(0, 0, 4.2f));
    e.step(0.1f);
    EXPECT_EQ(rr.triggers, 1);
    EXPECT_EQ(pr.triggers, 1);
    // Each side is handed the other side's collider, not its own.
    EXPECT_EQ(rr.lastOther, p.getComponent<BoxCollider>());
    EXPECT_EQ(pr.lastOther, r.getComponent<SphereCollider>());

    // Still overlapping, moving inside: nothing new.
    for (float z : {4.5f, 5.0f, 5.3f}) {
        // The sphere still touches the box at all three places, so the contact that began earlier
        // goes on and raises no new hook.
        r.transform().setPosition(Vec3(0, 0, z));
        e.step(0.1f);
    }
    EXPECT_EQ(rr.triggers, 1);
    EXPECT_EQ(pr.triggers, 1);

    r.transform().setPosition(Vec3(0, 0, 8));
    // This step is needed to end the contact. Without a frame spent apart, the move back would
    // look like one unbroken overlap.
    e.step(0.1f);
    r.transform().setPosition(Vec3(0, 0, 5));
    e.step(0.1f);
    EXPECT_EQ(rr.triggers, 2);
    EXPECT_EQ(pr.triggers, 2);
}

struct PairSetup {
    const char* what;
    bool bodyOnA;
    bool triggerA;
    bool bodyOnB;
    bool triggerB;
    // Whether the contact should be reported. It holds for both objects alike, since either both
    // are told or neither is.
    bool raised;
};

class TriggerNeeds : public TriggerWorld, public ::testing::WithParamInterface<PairSetup> {};

TEST_P(TriggerNeeds, ABodyOnOneSideAndATriggerOnOneSide) {
    const PairSetup c = GetParam();
    // Builds one side of the pair. The return type is written out because a lambda would otherwise
    // return a copy of the recorder, not the one in the engine.
    auto make = [&](const char* name, bool body, bool trigger, float x) -> Recorder& {
        GameObject& o = e.createObject(name);
        o.transform().setPosition(Vec3(x, 0, 0));
        if (body) o.addComponent<RigidBody>().isKinematic = true;
        o.addComponent<SphereCollider>().isTrigger = trigger;
        return addRecorder(o, j, name);
    };
    Recorder& a = make("a", c.bodyOnA, c.triggerA, 0.0f);
    Recorder& b = make("b", c.bodyOnB, c.triggerB, 0.6f);
    // Three frames with nothing moving, so an expected count of 1 also shows that the contact is
    // not raised again each frame.
    stepFrames(e, 3, 0.1f);
    EXPECT_EQ(a.triggers, c.raised ? 1 : 0) << c.what;
    EXPECT_EQ(b.triggers, c.raised ? 1 : 0) << c.what;
}

// A contact needs at least one body and at least one trigger, on the same side or on different
// sides. Two bodies do not make up for a missing trigger, nor two triggers for a missing body, and
// having two of both still raises it once.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerNeeds,
    ::testing::Values(PairSetup{"no body", false, true, false, true, false},
                      PairSetup{"no trigger", true, false, false, false, false},
                      PairSetup{"no trigger, two bodies", true, false, true, false, false},
                      PairSetup{"body and trigger apart", true, false, false, true, true},
                      PairSetup{"body on the trigger", true, true, false, false, true},
                      PairSetup{"two bodies, one trigger", true, true, true, false, true},
                      PairSetup{"two bodies, two triggers", true, true, true, true, true}));

TEST_F(TriggerWorld, AColliderOnAChildTellsTheBodysObjectToo) {
    GameObject& player = e.createObject("player");
    player.addComponent<RigidBody>().isKinematic = true;
    Recorder& playerRec = addRecorder(player, j, "player");
    GameObject& feet = e.createObject("feet", &player.transform());
    // The child has a collider but no body of its own, so the body found on its parent counts for
    // it. Both objects are then told, once each.
    feet.addComponent<SphereCollider>();
    Recorder& feetRec = addRecorder(feet, j, "feet");
    GameObject& p = pickup(Vec3(0, 0, 0));
    e.step(0.1f);
    EXPECT_EQ(feetRec.triggers, 1);
    EXPECT_EQ(playerRec.triggers, 1);
    EXPECT_EQ(p.getComponent<Recorder>()->triggers, 1);
}

TEST_F(TriggerWorld, InactiveTriggersAreIgnoredUntilActivated) {
    GameObject& r = runner();
    GameObject& p = pickup(Vec3(0, 0, 0));
    // Hidden before the first step, so no frame has yet seen the overlap.
    p.setActive(false);
    stepFrames(e, 3, 0.1f);
    EXPECT_EQ(r.getComponent<Recorder>()->triggers, 0);
    p.setActive(true);
    stepFrames(e, 3, 0.1f);
    EXPECT_EQ(r.getComponent<Recorder>()->triggers, 1);
    EXPECT_EQ(p.getComponent<Recorder>()->triggers, 1);
    // A pooled pickup hidden and shown again in place is a new contact.
    p.setActive(false);
    // A frame passes while the pickup is hidden, which ends the old contact. Shown again, it
    // counts as entered anew though nothing has moved.
    e.step(0.1f);
    p.setActive(true);
    e.step(0.1f);
    EXPECT_EQ(r.getComponent<Recorder>()->triggers, 2);
}

TEST_F(TriggerWorld, ATriggerHookMayRemoveOrHideTheOtherSide) {
    GameObject& r = runner();
    GameObject& p = pickup(Vec3(0, 0, 0));
    // A reference that can tell when its object has gone, which the plain reference p cannot; p
    // must not be used after the step.
    engine::ObjectRef pickupRef = p;
    // Acts on the other object while the contact is still being reported. The runner is told
    // first, so the pickup is inactive by the time its own hook would run.
    r.getComponent<Recorder>()->whenTriggered = [&](Recorder&) {
        p.setActive(false);
        e.destroy(p);
    };
    e.step(0.1f);
    EXPECT_EQ(r.getComponent<Recorder>()->triggers, 1);
    EXPECT_EQ(only(j, "pickup.trigger"), Journal{}) << "hidden before its turn came";
    EXPECT_FALSE(pickupRef);
    stepFrames(e, 2, 0.1f);
    // No contact may remain that still names the removed collider.
    EXPECT_EQ(e.physics().contactCount(), 0u);
}

// ------------------------------------------------------------------------------ bodies

TEST_F(World, BodiesMoveUnderVelocityAndGravityUnlessKinematic) {
    // The reference return type is needed: a plain lambda would return a copy, and settings made
    // on it would not reach the engine's body.
    auto makeBody = [&](const char* name) -> RigidBody& {
        return e.createObject(name).addComponent<RigidBody>();
    };
    RigidBody& falling = makeBody("falling");
    RigidBody& drifting = makeBody("drifting");
    drifting.useGravity = false;
    drifting.velocity = Vec3(2, 0, -1);
    RigidBody& kinematic = makeBody("kinematic");
    kinematic.isKinematic = true;
    // A velocity that must have no effect, since a kinematic body is not moved by the engine.
    kinematic.velocity = Vec3(5, 5, 5);
    RigidBody& frozen = makeBody("frozen");
    frozen.velocity = Vec3(1, 3, 0);
    // Stops both the upward 3 and gravity from moving it along y, while x still travels 1 unit in
    // the second.
    frozen.constraints = engine::kFreezePositionY;
    RigidBody& pinned = makeBody("pinned");
    pinned.velocity = Vec3(1, 1, 1);
    pinned.constraints = engine::kFreezePosition;
    RigidBody& hidden = makeBody("hidden");
    hidden.gameObject().setActive(false);

    // 0.125 has an exact binary form, so the eight steps add up to one second with no rounding.
    stepFrames(e, 8, 0.125f);  // one second
    expectNear(falling.velocity, Vec3(0, -9.81f, 0), 1e-4f);
    // The exact fall is 4.905. Adding up eight steps gives about 4.3 if the position is moved
    // before the velocity and about 5.5 if after, so the bounds leave room for either order.
    EXPECT_LT(falling.transform().position().y, -4.0f);
    EXPECT_GT(falling.transform().position().y, -9.81f);
    expectNear(drifting.transform().position(), Vec3(2, 0, -1));
    expectNear(kinematic.transform().position(), Vec3(0));
    expectNear(frozen.transform().position(), Vec3(1, 0, 0));
    expectNear(pinned.transform().position(), Vec3(0));
    expectNear(hidden.transform().position(), Vec3(0));

    // Time scale 0 stops them.
    e.clock().timeScale = 0.0f;
    // A copy, not a reference, so it keeps the old position to compare with. The velocity is still
    // set, and only the stopped clock holds the body.
    const Vec3 before = drifting.transform().position();
    stepFrames(e, 8, 0.125f);
    expectNear(drifting.transform().position(), before);
}

TEST_F(World, AFallingBodyEntersATriggerOnTheWay) {
    GameObject& ball = sphere("ball", Vec3(0, 3, 0), 0.25f, 0).gameObject();
    ball.addComponent<RigidBody>();
    Recorder& ballRec = addRecorder(ball, j, "ball");
    box("zone", Vec3(0, 0, 0), Vec3(4, 1, 4), 0, true);
    // The ball touches the zone while its centre is between 0.75 and -0.75, a stretch of 1.5. At
    // up to 9.81 units a second it moves at most 1.23 in a step, so it cannot jump across. It has
    // left again before the second ends, and one entry is still the right count.
    stepFrames(e, 8, 0.125f);
    EXPECT_EQ(ballRec.triggers, 1);
}

// ------------------------------------------------------------------------------ camera rays

struct CameraCase {
    Vec3 position;
    Vec3 euler;
    bool orthographic;
    // Lets the test library print a failing pose in words instead of as raw bytes.
    friend std::ostream& operator<<(std::ostream& os, const CameraCase& c) {
        return os << (c.orthographic ? "orthographic" : "perspective") << " at (" << c.position.x
                  << ", " << c.position.y << ", " << c.position.z << ") turned (" << c.euler.x
                  << ", " << c.euler.y << ", " << c.euler.z << ")";
    }
};

class CameraRays : public World, public ::testing::WithParamInterface<CameraCase> {
  protected:
    // Builds the camera for the current pose. Each test calls it once and gets a reference to the
    // component inside the engine.
    Camera& makeCamera() {
        const CameraCase c = GetParam();
        GameObject& o = e.createObject("camera");
        o.setTag("MainCamera");
        o.transform().setPosition(c.position);
        o.transform().setRotation(engine::fromEulerDegrees(c.euler));
        Camera& cam = o.addComponent<Camera>();
        cam.orthographic = c.orthographic;
        return cam;
    }
};

TEST_P(CameraRays, TheScreenCentreLooksAlongForward) {
    Camera& cam = makeCamera();
    EXPECT_EQ(e.mainCamera(), &cam);
    // The middle of a screen 540 wide and 960 high. For both kinds of projection the ray through
    // it starts at the camera and runs along its forward axis.
    const Ray ray = cam.screenPointToRay(Vec2(270, 480));
    expectNear(ray.direction, cam.transform().forward());
    expectNear(ray.origin, cam.transform().position());
}

TEST_P(CameraRays, WorldToScreenPointInvertsScreenPointToRay) {
    Camera& cam = makeCamera();
    // The middle, two opposite corners and two points off centre, so a swapped or flipped axis
    // cannot go unnoticed.
    const Vec2 points[] = {{270, 480}, {0, 0}, {540, 960}, {100, 800}, {500, 30}};
    for (const Vec2& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        const Ray ray = cam.screenPointToRay(p);
        // With a unit direction, ray.at(d) is d world units from the ray's origin.
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        // Every point along one ray must land on the same screen point, so the distance may change
        // only the depth.
        for (float d : {2.0f, 7.0f, 40.0f}) {
            const Vec3 world = ray.at(d);
            const Vec3 screen = cam.worldToScreenPoint(world);
            EXPECT_NEAR(screen.x, p.x, 0.05f);
            EXPECT_NEAR(screen.y, p.y, 0.05f);
            // z is the depth along the camera's forward.
            EXPECT_NEAR(screen.z,
                        glm::dot(world - cam.transform().position(), cam.transform().forward()),
                        1e-3f);
        }
    }
}

// Up on the screen is up for an upright camera, right is right.
TEST_P(CameraRays, ScreenAxesFollowTheCamerasAxes) {
    Camera& cam = makeCamera();
    // Ten units in front of the camera, so moving one unit sideways or up keeps the point in front
    // of it.
    const Vec3 ahead = cam.transform().position() + cam.transform().forward() * 10.0f;
    const Vec3 c = cam.worldToScreenPoint(ahead);
    const Vec3 r = cam.worldToScreenPoint(ahead + cam.transform().right());
    const Vec3 u = cam.worldToScreenPoint(ahead + cam.transform().up());
    EXPECT_NEAR(c.x, 270.0f, 0.05f);
    EXPECT_NEAR(c.y, 480.0f, 0.05f);
    EXPECT_GT(r.x, c.x + 1.0f);
    // Moving along one camera axis must leave the other screen coordinate as it was. The axes are
    // the camera's own, so this holds for tilted and rolled poses as well.
    EXPECT_NEAR(r.y, c.y, 0.05f);
    EXPECT_GT(u.y, c.y + 1.0f);
    EXPECT_NEAR(u.x, c.x, 0.05f);
}

TEST_P(CameraRays, ATapOnAnObjectsScreenPointHitsIt) {
    Camera& cam = makeCamera();
    // Off centre to the right and below, so a ray straight down the middle would miss the small
    // sphere.
    const Vec3 target = cam.transform().position() + cam.transform().forward() * 12.0f +
                        cam.transform().right() * 1.5f - cam.transform().up() * 2.0f;
    sphere("target", target, 0.3f, 7);
    const Vec3 screen = cam.worldToScreenPoint(target);
    RaycastHit hit;
    // Takes only x and y back to a ray, as a tap would, and drops the depth. The mask leaves just
    // the target to be hit.
    ASSERT_TRUE(e.physics().raycast(cam.screenPointToRay(Vec2(screen.x, screen.y)), 100.0f,
                                    layerBit(7), &hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "target");
}

// Five perspective poses and two orthographic ones. Two of them also turn about z, which shows up
// errors in the order of rotations that level cameras would hide.
INSTANTIATE_TEST_SUITE_P(Poses, CameraRays,
                         ::testing::Values(CameraCase{Vec3(0), Vec3(0), false},
                                           CameraCase{Vec3(0, 6, -8), Vec3(25, 0, 0), false},
                                           CameraCase{Vec3(3, 2, 1), Vec3(0, 90, 0), false},
                                           CameraCase{Vec3(-4, 10, 2), Vec3(60, -45, 0), false},
                                           CameraCase{Vec3(0, 0, 0), Vec3(10, 20, 30), false},
                                           CameraCase{Vec3(0, 5, -5), Vec3(30, 0, 0), true},
                                           CameraCase{Vec3(1, 1, 1), Vec3(0, 135, 15), true}));

}  // namespace
}  // namespace enginetest
