// Placement through the object tree: world and local positions under rotated and scaled
// parents, re-parenting, looking at points, and Euler angles.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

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

void expectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Two rotations are the same when they turn the three axes the same way.
void expectSameRotation(const Quat& a, const Quat& b, float tolerance = 1e-4f) {
    expectNear(a * Vec3(1, 0, 0), b * Vec3(1, 0, 0), tolerance);
    expectNear(a * Vec3(0, 1, 0), b * Vec3(0, 1, 0), tolerance);
    expectNear(a * Vec3(0, 0, 1), b * Vec3(0, 0, 1), tolerance);
}

struct Tree : ::testing::Test {
    Journal j;
    Engine e{quietOptions()};
    // At (1, 2, 3), turned 90 degrees to the right (its +x points along world -z), scale 2.
    GameObject& parent = [this]() -> GameObject& {
        GameObject& p = e.createObject("parent");
        p.transform().setPosition(Vec3(1, 2, 3));
        p.transform().setRotation(fromEulerDegrees(Vec3(0, 90, 0)));
        p.transform().setLocalScale(Vec3(2, 2, 2));
        return p;
    }();
};

TEST_F(Tree, WorldPlacementGoesThroughRotatedAndScaledParents) {
    GameObject& child = e.createObject("child", &parent.transform());
    child.transform().setLocalPosition(Vec3(1, 0, 0));
    child.transform().setLocalRotation(fromEulerDegrees(Vec3(90, 0, 0)));  // nose down
    GameObject& grandchild = e.createObject("grandchild", &child.transform());
    grandchild.transform().setLocalPosition(Vec3(0, 0, 1));

    expectNear(child.transform().position(), Vec3(1, 2, 1));
    expectNear(child.transform().forward(), Vec3(0, -1, 0));
    expectNear(child.transform().right(), Vec3(0, 0, -1));
    expectNear(child.transform().lossyScale(), Vec3(2, 2, 2));
    expectNear(grandchild.transform().position(), Vec3(1, 0, 1));

    // Setting a world position works out the local one.
    child.transform().setPosition(Vec3(1, 2, -1));
    expectNear(child.transform().localPosition(), Vec3(2, 0, 0));
    expectNear(grandchild.transform().position(), Vec3(1, 0, -1));

    // And a world rotation the local one.
    child.transform().setRotation(fromEulerDegrees(Vec3(0, 0, 0)));
    expectSameRotation(child.transform().localRotation(), fromEulerDegrees(Vec3(0, -90, 0)));
    expectNear(child.transform().forward(), Vec3(0, 0, 1));

    const Vec3 probe(0.3f, -2.0f, 5.0f);
    expectNear(
        grandchild.transform().inverseTransformPoint(grandchild.transform().transformPoint(probe)),
        probe);
}

TEST_F(Tree, SetParentKeepsTheWorldPlacementOrTheLocalOneWhenAsked) {
    GameObject& a = e.createObject("a");
    a.transform().setPosition(Vec3(5, 0, 0));
    a.transform().setRotation(fromEulerDegrees(Vec3(0, 30, 0)));
    a.transform().setParent(&parent.transform());
    expectNear(a.transform().position(), Vec3(5, 0, 0));
    expectSameRotation(a.transform().rotation(), fromEulerDegrees(Vec3(0, 30, 0)));
    expectNear(a.transform().localPosition(), Vec3(1.5f, -1, 2));
    expectSameRotation(a.transform().localRotation(), fromEulerDegrees(Vec3(0, -60, 0)));

    a.transform().setParent(nullptr);
    expectNear(a.transform().position(), Vec3(5, 0, 0));
    expectSameRotation(a.transform().rotation(), fromEulerDegrees(Vec3(0, 30, 0)));

    GameObject& b = e.createObject("b");
    b.transform().setPosition(Vec3(5, 0, 0));
    b.transform().setParent(&parent.transform(), false);
    expectNear(b.transform().localPosition(), Vec3(5, 0, 0));
    expectNear(b.transform().position(), Vec3(1, 2, -7));
}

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

    parent.transform().setParent(&leaf.transform());  // would be a cycle
    EXPECT_EQ(parent.transform().parent(), nullptr);
    leaf.transform().setParent(&leaf.transform());
    EXPECT_EQ(leaf.transform().parent(), &second.transform());

    second.transform().setParent(&first.transform());
    EXPECT_EQ(parent.transform().childCount(), 1u);
    EXPECT_EQ(first.transform().child(0), &second.transform());
}

TEST_F(Tree, ReparentingUnderAnInactiveParentDeactivates) {
    GameObject& shelf = e.createObject("shelf");
    shelf.setActive(false);
    GameObject& item = e.createObject("item");
    addRecorder(item, j, "item");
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
    EXPECT_NEAR(glm::length(t.up()), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(t.up(), t.forward()), 0.0f, 1e-4f);
    const bool vertical = std::fabs(want.y) > 0.999f;
    if (!vertical) {
        EXPECT_NEAR(t.right().y, 0.0f, 1e-4f) << "no roll";
        EXPECT_GT(t.up().y, 0.0f);
    }
    // Right, up and forward form a right-handed set the way the unturned axes do.
    expectNear(glm::cross(t.up(), t.forward()), t.right());

    GameObject& plain = e.createObject("plain");
    plain.transform().setForward(c.target - c.from);
    expectNear(plain.transform().forward(), want);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, LookAt,
    ::testing::Values(LookCase{Vec3(0), Vec3(3, 0, 4)}, LookCase{Vec3(0), Vec3(0, 0, -1)},
                      LookCase{Vec3(1, 2, 3), Vec3(-4, -1, 0)}, LookCase{Vec3(0), Vec3(0, 10, 0)},
                      LookCase{Vec3(0), Vec3(0, -5, 0)}, LookCase{Vec3(0, 6, -8), Vec3(0, 0, 4)}));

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

float angleGap(float a, float b) {
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

struct Angles {
    Vec3 degrees;
    friend std::ostream& operator<<(std::ostream& os, const Angles& a) {
        return os << "(" << a.degrees.x << ", " << a.degrees.y << ", " << a.degrees.z << ")";
    }
};

class EulerRoundTrip : public ::testing::TestWithParam<Angles> {};

TEST_P(EulerRoundTrip, GivesBackTheAnglesInZeroTo360) {
    const Vec3 in = GetParam().degrees;
    const Quat q = fromEulerDegrees(in);
    const Vec3 out = toEulerDegrees(q);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(out[i], 0.0f);
        EXPECT_LT(out[i], 360.0f);
    }
    // The same rotation always comes back.
    expectSameRotation(fromEulerDegrees(out), q, 2e-4f);
    // Away from straight up or down, the same angles too.
    const float pitch = std::fmod(std::fabs(in.x), 360.0f);
    const bool steep = std::fabs(pitch - 90.0f) < 1.0f || std::fabs(pitch - 270.0f) < 1.0f;
    if (!steep) {
        EXPECT_LT(angleGap(out.x, in.x), 0.01f) << out.x;
        EXPECT_LT(angleGap(out.y, in.y), 0.01f) << out.y;
        EXPECT_LT(angleGap(out.z, in.z), 0.01f) << out.z;
    }

    // Through a transform, as the game reads and writes them.
    Engine e(quietOptions());
    GameObject& o = e.createObject("o");
    o.transform().setLocalEulerAngles(in);
    expectSameRotation(fromEulerDegrees(o.transform().localEulerAngles()), q, 2e-4f);
    o.transform().setEulerAngles(in);
    expectSameRotation(fromEulerDegrees(o.transform().eulerAngles()), q, 2e-4f);
}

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

}  // namespace
}  // namespace enginetest
