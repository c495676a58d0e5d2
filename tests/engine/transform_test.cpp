// Placement through the object tree: world and local positions under rotated and scaled
// parents, re-parenting, looking at points, and Euler angles.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "Recorder.h"
#include "platform/engine/Engine.h"

namespace enginetest {
namespace {

using engine::Engine;
using engine::fromEulerDegrees;
using engine::GameObject;
using engine::Quat;
using engine::toEulerDegrees;
using engine::Transform;
using engine::Vec3;

// Compares component by component with an absolute tolerance, because placements that pass through
// sines, cosines and products of floats seldom land on the exact written value. A NaN in either
// vector fails too, since no comparison with NaN holds.
void expectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Two rotations are the same when they turn the three axes the same way.
void expectSameRotation(const Quat& a, const Quat& b, float tolerance = 1e-4f) {
    // The quaternions' own components are not compared, because q and -q are the same rotation
    // with every sign flipped. Turning the axes gives the same vectors for both.
    expectNear(a * Vec3(1, 0, 0), b * Vec3(1, 0, 0), tolerance);
    expectNear(a * Vec3(0, 1, 0), b * Vec3(0, 1, 0), tolerance);
    expectNear(a * Vec3(0, 0, 1), b * Vec3(0, 0, 1), tolerance);
}

// Member order matters here. The journal is declared before the engine, so it is destroyed after
// it and outlasts the recorders that were given it. The parent comes last because its initialiser
// creates the object through the engine.
struct Tree : ::testing::Test {
    Journal j;
    Engine e{quietOptions()};
    // At (1, 2, 3), turned 90 degrees to the right (its +x points along world -z), scale 2.
    GameObject& parent = [this]() -> GameObject& {
        // With this placement a local point (x, y, z) lands at world (1 + 2z, 2 + 2y, 3 - 2x): it
        // is scaled by 2, then turned so that +z goes to +x and +x to -z, then moved. The expected
        // numbers in the tests below follow from this formula.
        GameObject& p = e.createObject("parent");
        p.transform().setPosition(Vec3(1, 2, 3));
        p.transform().setRotation(fromEulerDegrees(Vec3(0, 90, 0)));
        p.transform().setLocalScale(Vec3(2, 2, 2));
        return p;
    }();
};

// Builds a chain of three so that each level's scale and turn must reach the one below, then
// writes world values on the middle one and checks both its local values and the untouched
// grandchild.
TEST_F(Tree, WorldPlacementGoesThroughRotatedAndScaledParents) {
    GameObject& child = e.createObject("child", &parent.transform());
    child.transform().setLocalPosition(Vec3(1, 0, 0));
    child.transform().setLocalRotation(fromEulerDegrees(Vec3(90, 0, 0)));  // nose down
    GameObject& grandchild = e.createObject("grandchild", &child.transform());
    grandchild.transform().setLocalPosition(Vec3(0, 0, 1));

    // Local (1, 0, 0) gives (1, 2, 3 - 2) = (1, 2, 1) by the parent's formula. The right axis is
    // checked as well as forward because the pitch turns about it, so it shows the parent's yaw
    // alone.
    expectNear(child.transform().position(), Vec3(1, 2, 1));
    expectNear(child.transform().forward(), Vec3(0, -1, 0));
    expectNear(child.transform().right(), Vec3(0, 0, -1));
    expectNear(child.transform().lossyScale(), Vec3(2, 2, 2));
    // One step along the child's nose is (0, -1, 0) in the parent's space. The parent doubles it
    // to two units down, which takes (1, 2, 1) to (1, 0, 1).
    expectNear(grandchild.transform().position(), Vec3(1, 0, 1));

    // Setting a world position works out the local one.
    child.transform().setPosition(Vec3(1, 2, -1));
    // Solving 3 - 2x = -1 gives x = 2, so the parent's scale is divided out as well as its turn
    // undone. The grandchild was not written to, yet it shifts by the same two units along z.
    expectNear(child.transform().localPosition(), Vec3(2, 0, 0));
    expectNear(grandchild.transform().position(), Vec3(1, 0, -1));

    // And a world rotation the local one.
    child.transform().setRotation(fromEulerDegrees(Vec3(0, 0, 0)));
    // No turn in the world means the local rotation must cancel the parent's yaw of 90, hence -90.
    expectSameRotation(child.transform().localRotation(), fromEulerDegrees(Vec3(0, -90, 0)));
    expectNear(child.transform().forward(), Vec3(0, 0, 1));

    // A probe with three different, non-zero components shows a swapped axis or a lost sign that a
    // point on one axis could hide. The round trip runs through the scale and turns of all three
    // levels.
    const Vec3 probe(0.3f, -2.0f, 5.0f);
    expectNear(
        grandchild.transform().inverseTransformPoint(grandchild.transform().transformPoint(probe)),
        probe);
}

// Covers both forms of setParent. By default the local values are worked out again so the object
// stays put in the world; with false as the second argument the local values stay and the world
// placement changes.
TEST_F(Tree, SetParentKeepsTheWorldPlacementOrTheLocalOneWhenAsked) {
    GameObject& a = e.createObject("a");
    a.transform().setPosition(Vec3(5, 0, 0));
    a.transform().setRotation(fromEulerDegrees(Vec3(0, 30, 0)));
    a.transform().setParent(&parent.transform());
    expectNear(a.transform().position(), Vec3(5, 0, 0));
    expectSameRotation(a.transform().rotation(), fromEulerDegrees(Vec3(0, 30, 0)));
    // From the parent's formula, 3 - 2x = 5 would be the z row if the point lay there; here the
    // world point is (5, 0, 0), so 1 + 2z = 5, 2 + 2y = 0 and 3 - 2x = 0 give (1.5, -1, 2). The
    // yaw becomes 30 - 90 = -60.
    expectNear(a.transform().localPosition(), Vec3(1.5f, -1, 2));
    expectSameRotation(a.transform().localRotation(), fromEulerDegrees(Vec3(0, -60, 0)));

    // Leaving for the root must also keep the world placement, so the local values that were right
    // under the parent have to be converted back.
    a.transform().setParent(nullptr);
    expectNear(a.transform().position(), Vec3(5, 0, 0));
    expectSameRotation(a.transform().rotation(), fromEulerDegrees(Vec3(0, 30, 0)));

    GameObject& b = e.createObject("b");
    b.transform().setPosition(Vec3(5, 0, 0));
    b.transform().setParent(&parent.transform(), false);
    expectNear(b.transform().localPosition(), Vec3(5, 0, 0));
    // The kept local (5, 0, 0) is now read in the parent's space, which gives z = 3 - 2 * 5 = -7.
    expectNear(b.transform().position(), Vec3(1, 2, -7));
}

// Children stay in the order they were attached, and an index past the last one gives null rather
// than failing. The count is asserted first, so the later lookups run on a tree of the expected
// shape.
TEST_F(Tree, TheTreeKeepsOrderAndRefusesCycles) {
    GameObject& first = e.createObject("first", &parent.transform());
    GameObject& second = e.createObject("second", &parent.transform());
    GameObject& leaf = e.createObject("leaf", &second.transform());
    ASSERT_EQ(parent.transform().childCount(), 2u);
    EXPECT_EQ(parent.transform().child(0), &first.transform());
    EXPECT_EQ(parent.transform().child(1), &second.transform());
    EXPECT_EQ(parent.transform().child(2), nullptr);
    EXPECT_EQ(parent.transform().find("second"), &second.transform());
    EXPECT_EQ(parent.transform().find("leaf"), nullptr) << "find looks at direct children";
    EXPECT_EQ(leaf.transform().root(), &parent.transform());
    EXPECT_TRUE(leaf.transform().isChildOf(parent.transform()));
    EXPECT_FALSE(parent.transform().isChildOf(leaf.transform()));

    // A refused move must leave the old link as it was. Were it accepted, the parent links would
    // form a loop and a walk up to the root would not end. The next case is the shortest such
    // loop, an object under itself.
    parent.transform().setParent(&leaf.transform());  // would be a cycle
    EXPECT_EQ(parent.transform().parent(), nullptr);
    leaf.transform().setParent(&leaf.transform());
    EXPECT_EQ(leaf.transform().parent(), &second.transform());

    // Moving between siblings must take the object out of the old child list as well as add it to
    // the new one, so the old count falls from 2 to 1.
    second.transform().setParent(&first.transform());
    EXPECT_EQ(parent.transform().childCount(), 1u);
    EXPECT_EQ(first.transform().child(0), &second.transform());
}

// The item's own active flag is not touched in this test; its state changes through its ancestors
// alone.
TEST_F(Tree, ReparentingUnderAnInactiveParentDeactivates) {
    GameObject& shelf = e.createObject("shelf");
    shelf.setActive(false);
    GameObject& item = e.createObject("item");
    addRecorder(item, j, "item");
    // Drops whatever attaching the recorder wrote, so the final comparison sees just what the two
    // moves cause: one disable and one enable, in that order.
    j.clear();
    item.transform().setParent(&shelf.transform());
    EXPECT_FALSE(item.activeInHierarchy());
    item.transform().setParent(&parent.transform());
    EXPECT_TRUE(item.activeInHierarchy());
    EXPECT_EQ(j, (Journal{"item.disable", "item.enable"}));
}

struct LookCase {
    Vec3 from;
    Vec3 target;
};

class LookAt : public ::testing::TestWithParam<LookCase> {};

// The eye sits under a turned and shifted holder, so lookAt has to work in world space and then
// convert to a local rotation. A version that wrote the world rotation straight into the local one
// would miss the target.
TEST_P(LookAt, PointsForwardAtTheTargetAndKeepsUpUp) {
    const LookCase c = GetParam();
    Engine e(quietOptions());
    GameObject& holder = e.createObject("holder");
    holder.transform().setRotation(fromEulerDegrees(Vec3(10, 70, -20)));
    holder.transform().setPosition(Vec3(-2, 1, 0));
    GameObject& eye = e.createObject("eye", &holder.transform());
    eye.transform().setPosition(c.from);
    eye.transform().lookAt(c.target);

    const Vec3 want = glm::normalize(c.target - c.from);
    const Transform& t = eye.transform();
    expectNear(t.forward(), want);
    // These two checks run for straight up and down as well. There a sideways axis built from
    // world up has no length, and normalising it would give NaN, which fails both.
    EXPECT_NEAR(glm::length(t.up()), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(t.up(), t.forward()), 0.0f, 1e-4f);
    // Looking straight up or down, no heading is level, so any roll is as good as another and the
    // two checks below do not apply.
    const bool vertical = std::fabs(want.y) > 0.999f;
    if (!vertical) {
        EXPECT_NEAR(t.right().y, 0.0f, 1e-4f) << "no roll";
        EXPECT_GT(t.up().y, 0.0f);
    }
    // Right, up and forward form a right-handed set the way the unturned axes do.
    expectNear(glm::cross(t.up(), t.forward()), t.right());

    // The direction is passed at its full length, for example (3, 0, 4) with length 5, and forward
    // must still come out as the unit vector (0.6, 0, 0.8).
    GameObject& plain = e.createObject("plain");
    plain.transform().setForward(c.target - c.from);
    expectNear(plain.transform().forward(), want);
}

// Besides ordinary slants, the rows hold the awkward directions: exactly backwards, a half turn
// from the unturned forward, and straight up and straight down.
INSTANTIATE_TEST_SUITE_P(
    Targets, LookAt,
    ::testing::Values(LookCase{Vec3(0), Vec3(3, 0, 4)}, LookCase{Vec3(0), Vec3(0, 0, -1)},
                      LookCase{Vec3(1, 2, 3), Vec3(-4, -1, 0)}, LookCase{Vec3(0), Vec3(0, 10, 0)},
                      LookCase{Vec3(0), Vec3(0, -5, 0)}, LookCase{Vec3(0, 6, -8), Vec3(0, 0, 4)}));

// The direction to its own position is zero and cannot be normalised, so the call must leave the
// old rotation in place.
TEST(Transforms, LookingAtItsOwnPositionChangesNothing) {
    Engine e(quietOptions());
    GameObject& o = e.createObject("o");
    o.transform().setPosition(Vec3(1, 1, 1));
    o.transform().setRotation(fromEulerDegrees(Vec3(0, 40, 0)));
    o.transform().lookAt(Vec3(1, 1, 1));
    expectSameRotation(o.transform().rotation(), fromEulerDegrees(Vec3(0, 40, 0)));
}

// Euler angles: roll about z first, then pitch about x, then yaw about y.
TEST(Euler, AxesTurnTheWayTheGameExpects) {
    expectNear(fromEulerDegrees(Vec3(0, 90, 0)) * Vec3(0, 0, 1), Vec3(1, 0, 0));   // yaw right
    expectNear(fromEulerDegrees(Vec3(90, 0, 0)) * Vec3(0, 0, 1), Vec3(0, -1, 0));  // pitch down
    expectNear(fromEulerDegrees(Vec3(0, 0, 90)) * Vec3(1, 0, 0), Vec3(0, 1, 0));   // roll
    // Roll before yaw: the rolled right axis points up and yaw leaves it there.
    expectNear(fromEulerDegrees(Vec3(0, 90, 90)) * Vec3(1, 0, 0), Vec3(0, 1, 0));
    // Pitch before yaw: forward pitched up then turned right.
    expectNear(fromEulerDegrees(Vec3(-45, 90, 0)) * Vec3(0, 0, 1),
               Vec3(0.70710678f, 0.70710678f, 0));
}

// Gives the shorter way round the circle, so angles that differ by whole turns count as equal: 330
// against -30 differs by 360, which gives 0, and 350 against 10 gives min(340, 20) = 20.
float angleGap(float a, float b) {
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

// Wraps the vector in a type of this test's own so that the printing operator is found beside it
// and a failing row shows its angles.
struct Angles {
    Vec3 degrees;
    friend std::ostream& operator<<(std::ostream& os, const Angles& a) {
        return os << "(" << a.degrees.x << ", " << a.degrees.y << ", " << a.degrees.z << ")";
    }
};

class EulerRoundTrip : public ::testing::TestWithParam<Angles> {};

// Angles in, rotation, angles out. The rotation must match for every row, the angles themselves
// just where the rotation has one clear set of them.
TEST_P(EulerRoundTrip, GivesBackTheAnglesInZeroTo360) {
    const Vec3 in = GetParam().degrees;
    const Quat q = fromEulerDegrees(in);
    const Vec3 out = toEulerDegrees(q);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(out[i], 0.0f);
        // The strict bound matters: a tiny negative angle brought into range by adding 360 can
        // round to exactly 360.0f.
        EXPECT_LT(out[i], 360.0f);
    }
    // The same rotation always comes back.
    expectSameRotation(fromEulerDegrees(out), q, 2e-4f);
    // Away from straight up or down, the same angles too.
    const float pitch = std::fmod(std::fabs(in.x), 360.0f);
    // At a pitch of 90, yaw and roll turn about the same line, so just their difference counts:
    // (90, 30, 20) and (90, 10, 0) are one rotation. Close to that the split between them is badly
    // conditioned, so rows within one degree are excused. 89.5 is excused, 88.5 is not.
    const bool steep = std::fabs(pitch - 90.0f) < 1.0f || std::fabs(pitch - 270.0f) < 1.0f;
    if (!steep) {
        EXPECT_LT(angleGap(out.x, in.x), 0.01f) << out.x;
        EXPECT_LT(angleGap(out.y, in.y), 0.01f) << out.y;
        EXPECT_LT(angleGap(out.z, in.z), 0.01f) << out.z;
    }

    // Through a transform, as the game reads and writes them.
    Engine e(quietOptions());
    // The object has no parent, so its local and world angles describe the same rotation and both
    // pairs of calls can be held to q.
    GameObject& o = e.createObject("o");
    o.transform().setLocalEulerAngles(in);
    expectSameRotation(fromEulerDegrees(o.transform().localEulerAngles()), q, 2e-4f);
    o.transform().setEulerAngles(in);
    expectSameRotation(fromEulerDegrees(o.transform().eulerAngles()), q, 2e-4f);
}

// Each pitch here is within a quarter turn of level. A row such as (120, 0, 0) is the same
// rotation as (60, 180, 180), so the check for the same angles would have two right answers.
INSTANTIATE_TEST_SUITE_P(Table, EulerRoundTrip,
                         ::testing::Values(Angles{Vec3(0, 0, 0)}, Angles{Vec3(30, 0, 0)},
                                           Angles{Vec3(0, 45, 0)}, Angles{Vec3(0, 0, 60)},
                                           Angles{Vec3(10, 20, 30)}, Angles{Vec3(350, 200, 10)},
                                           Angles{Vec3(-30, -45, -60)}, Angles{Vec3(80, 10, 5)},
                                           Angles{Vec3(-80, 170, 95)}, Angles{Vec3(0, 180, 0)},
                                           Angles{Vec3(0, 359.9f, 0)}, Angles{Vec3(45, 45, 45)},
                                           Angles{Vec3(89.9f, 30, 20)}, Angles{Vec3(89.5f, 30, 20)},
                                           Angles{Vec3(88.5f, 120, 40)}, Angles{Vec3(90, 30, 0)},
                                           Angles{Vec3(90, 30, 20)}, Angles{Vec3(-90, 10, 0)},
                                           Angles{Vec3(270, 0, 0)}, Angles{Vec3(0, 0, 180)}));

// The world placement is kept between changes. After any change anywhere above it, what a
// transform gives must be what a fresh walk through its parents' local placements gives, to
// the bit (the game's seeded runs repeat only if it is).
namespace kept {

using engine::Mat4;
using engine::Vec4;

// Scaling the three columns of the rotation applies scale before turn, and the fourth column adds
// the position. The product is grouped from the root down, (top * middle) * bottom. Float products
// round differently when regrouped, so a tidier but differently ordered form could break the exact
// comparisons.
Mat4 walkMatrix(const Transform& t) {
    Mat4 m = glm::mat4_cast(t.localRotation());
    m[0] *= t.localScale().x;
    m[1] *= t.localScale().y;
    m[2] *= t.localScale().z;
    m[3] = Vec4(t.localPosition(), 1.0f);
    return t.parent() ? walkMatrix(*t.parent()) * m : m;
}
// The parent's turn goes on the left, and nothing is normalised on the way, since that could
// change the last bits.
Quat walkRotation(const Transform& t) {
    return t.parent() ? walkRotation(*t.parent()) * t.localRotation() : t.localRotation();
}
// A plain product per axis that takes no account of turns between the levels. For the bottom
// object below, (2, 1.5, 0.5) times (3, 3, 3) gives (6, 4.5, 1.5) before any change.
Vec3 walkScale(const Transform& t) {
    return t.parent() ? walkScale(*t.parent()) * t.localScale() : t.localScale();
}

// Reads everything a transform can be asked of its world placement, so that all is kept.
void readAll(const Transform& t) {
    (void)t.localToWorld();
    (void)t.position();
    (void)t.rotation();
    (void)t.lossyScale();
    (void)t.inverseTransformPoint(Vec3(1, 1, 1));
}

// Uses exact equality throughout, unlike the tests above. The walk reads local values and parent
// links, so a stale kept value cannot leak into the expected side.
void expectAsWalked(const Transform& t) {
    SCOPED_TRACE(t.gameObject().name());
    const Vec3 probe(0.25f, -1.5f, 3.0f);
    const Mat4 m = walkMatrix(t);
    EXPECT_TRUE(t.localToWorld() == m);
    EXPECT_TRUE(t.rotation() == walkRotation(t));
    EXPECT_TRUE(t.lossyScale() == walkScale(t));
    EXPECT_TRUE(t.transformPoint(probe) == Vec3(m * Vec4(probe, 1.0f)));
    EXPECT_TRUE(t.inverseTransformPoint(probe) == Vec3(glm::inverse(m) * Vec4(probe, 1.0f)));
    // The position is expected from the parent's matrix times the local point, not from the last
    // column of the object's own matrix. The two are equal in arithmetic but may round
    // differently.
    const Vec3 position = t.parent() ? Vec3(walkMatrix(*t.parent()) * Vec4(t.localPosition(), 1.0f))
                                     : t.localPosition();
    EXPECT_TRUE(t.position() == position);
}

struct Objects {
    GameObject& top;
    GameObject& middle;
    GameObject& bottom;
    GameObject& other;
};

// A plain function pointer holds lambdas that capture nothing, which is why the objects are handed
// in together as one argument.
struct Change {
    const char* name;
    void (*apply)(Objects&);
};

std::ostream& operator<<(std::ostream& os, const Change& c) {
    return os << c.name;
}

class KeptPlacement : public ::testing::TestWithParam<Change> {};

// The chain is top, middle, bottom, with the other object standing apart as a second possible
// parent. Uneven scale above turned children makes the order of the products matter.
TEST_P(KeptPlacement, FollowsEveryChangeAboveIt) {
    Journal j;
    Engine e{quietOptions()};
    GameObject& top = e.createObject("top");
    top.transform().setLocalPosition(Vec3(1, 2, 3));
    top.transform().setLocalEulerAngles(Vec3(10, 70, -20));
    top.transform().setLocalScale(Vec3(2, 1.5f, 0.5f));
    GameObject& middle = e.createObject("middle", &top.transform());
    middle.transform().setLocalPosition(Vec3(-0.5f, 4, 1));
    middle.transform().setLocalEulerAngles(Vec3(0, -35, 15));
    GameObject& bottom = e.createObject("bottom", &middle.transform());
    bottom.transform().setLocalPosition(Vec3(0.1f, 0.2f, 7));
    bottom.transform().setLocalScale(Vec3(3, 3, 3));
    GameObject& other = e.createObject("other");
    other.transform().setLocalPosition(Vec3(9, -1, 0));
    other.transform().setLocalEulerAngles(Vec3(45, 0, 0));
    Objects objects{top, middle, bottom, other};

    // Everything is read before the change so that there are kept values to go stale. Without
    // this, the first read afterwards would work them out fresh and the test would prove little.
    for (Transform* t :
         {&top.transform(), &middle.transform(), &bottom.transform(), &other.transform()})
        readAll(*t);
    GetParam().apply(objects);
    for (Transform* t :
         {&top.transform(), &middle.transform(), &bottom.transform(), &other.transform()})
        expectAsWalked(*t);
}

// The names become part of the test names, so they must be unique and use letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, KeptPlacement,
    ::testing::Values(
        Change{"TopMoved", [](Objects& o) { o.top.transform().setLocalPosition(Vec3(4, 0, 0)); }},
        Change{"TopTurned",
               [](Objects& o) {
                   o.top.transform().setLocalRotation(fromEulerDegrees(Vec3(0, 5, 0)));
               }},
        Change{"TopTurnedByAngles",
               [](Objects& o) { o.top.transform().setLocalEulerAngles(Vec3(30, 0, 60)); }},
        Change{"TopScaled", [](Objects& o) { o.top.transform().setLocalScale(Vec3(1, 2, 3)); }},
        Change{"MiddlePlacedInTheWorld",
               [](Objects& o) { o.middle.transform().setPosition(Vec3(-3, 1, 2)); }},
        Change{
            "MiddleTurnedInTheWorld",
            [](Objects& o) { o.middle.transform().setRotation(fromEulerDegrees(Vec3(0, 0, 90))); }},
        Change{"MiddleLooksAtAPoint",
               [](Objects& o) { o.middle.transform().lookAt(Vec3(5, 5, 5)); }},
        Change{"MiddleMovedUnderTheOther",
               [](Objects& o) { o.middle.transform().setParent(&o.other.transform()); }},
        Change{"MiddleMovedUnderTheOtherKeepingItsLocalPlacement",
               [](Objects& o) { o.middle.transform().setParent(&o.other.transform(), false); }},
        Change{"MiddleMadeARoot",
               [](Objects& o) { o.middle.transform().setParent(nullptr, false); }},
        Change{"MiddleUnderTheOtherThenTheOtherMoved",
               [](Objects& o) {
                   o.middle.transform().setParent(&o.other.transform());
                   // Reading here fills the bottom's kept values under the new parent. The next
                   // change must then reach it through the new link.
                   readAll(o.bottom.transform());
                   o.other.transform().setLocalScale(Vec3(0.5f, 0.5f, 0.5f));
               }},
        // Only turns read between: the top's own matrix is never made in between.
        Change{"TopTurnedTwiceWithTurnsReadBetween",
               [](Objects& o) {
                   // The read in between renews the bottom's turn but not the matrices. If the
                   // second change stopped spreading where a matrix is already out of date, the
                   // bottom would keep the turn of 5 degrees instead of 50.
                   o.top.transform().setLocalRotation(fromEulerDegrees(Vec3(0, 5, 0)));
                   (void)o.bottom.transform().rotation();
                   o.top.transform().setLocalRotation(fromEulerDegrees(Vec3(0, 50, 0)));
               }},
        Change{"TopScaledTwiceWithScalesReadBetween",
               [](Objects& o) {
                   // The same trap for scale: the read gives the bottom (12, 12, 12), and after
                   // the second change it must be (3, 9, 3).
                   o.top.transform().setLocalScale(Vec3(4, 4, 4));
                   (void)o.bottom.transform().lossyScale();
                   o.top.transform().setLocalScale(Vec3(1, 3, 1));
               }},
        Change{"TopMovedTwiceWithReadsBetween",
               [](Objects& o) {
                   o.top.transform().setLocalPosition(Vec3(0, 1, 0));
                   readAll(o.bottom.transform());
                   o.top.transform().setLocalRotation(fromEulerDegrees(Vec3(0, 180, 0)));
               }}),
    [](const ::testing::TestParamInfo<Change>& p) { return std::string(p.param.name); });

// A removed object's shell serves the next object made: it must not keep the old placement.
TEST(KeptPlacementOfShells, ARecycledObjectStartsAtTheOrigin) {
    Journal j;
    Engine e{quietOptions()};
    GameObject& old = e.createObject("old");
    old.transform().setLocalPosition(Vec3(5, 6, 7));
    old.transform().setLocalScale(Vec3(2, 2, 2));
    // Fills the old object's kept values, so there is something that could be carried over.
    readAll(old.transform());
    e.destroy(old);
    e.step(1.0f / 60.0f);
    GameObject& fresh = e.createObject("fresh");
    GameObject& child = e.createObject("child", &fresh.transform());
    child.transform().setLocalPosition(Vec3(1, 0, 0));
    // Nothing sets the new object's placement, so no later write would hide a leftover. With the
    // old values the origin would land at (5, 6, 7) and the child at (7, 6, 7).
    EXPECT_TRUE(fresh.transform().transformPoint(Vec3(0, 0, 0)) == Vec3(0, 0, 0));
    EXPECT_TRUE(fresh.transform().lossyScale() == Vec3(1, 1, 1));
    EXPECT_TRUE(child.transform().position() == Vec3(1, 0, 0));
}

}  // namespace kept

}  // namespace
}  // namespace enginetest
