// Removed objects are recycled: the next object made takes a removed one's shell. What the game
// can see of a copy of a template must not tell a recycled shell from a new one, and a handle to
// the removed object must stay dead.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <typeinfo>

#include "GameBootFixture.h"
#include "GameFixture.h"
#include "helpers/QuietEngine.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ParticleEffect.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Renderer.h"
#include "run/GameManager.h"
#include "scenes/TrackTemplates.h"

namespace {

void describe(std::ostream& os, const engine::Vec3& v) {
    os << '(' << v.x << ' ' << v.y << ' ' << v.z << ')';
}

// Everything of a tree the game reads: names, tags, layers, activation, placement, the
// components in order with their fields and hook state, and the children.
void describe(std::ostream& os, const engine::GameObject& o, int depth = 0) {
    os << std::string(static_cast<std::size_t>(depth) * 2, ' ') << o.name() << " tag=" << o.tag()
       << " layer=" << o.layer() << " self=" << o.activeSelf()
       << " hierarchy=" << o.activeInHierarchy() << " removing=" << o.pendingRemoval()
       << " kept=" << o.keptAcrossLoads() << " pos=";
    const engine::Transform& t = o.transform();
    describe(os, t.localPosition());
    os << " rot=(" << t.localRotation().w << ' ' << t.localRotation().x << ' '
       << t.localRotation().y << ' ' << t.localRotation().z << ") scale=";
    describe(os, t.localScale());
    os << " parent=" << (t.parent() ? t.parent()->gameObject().name() : "-") << '\n';
    for (const auto& c : o.components()) {
        os << std::string(static_cast<std::size_t>(depth) * 2 + 1, ' ') << typeid(*c).name();
        if (const auto* b = dynamic_cast<const engine::Behaviour*>(c.get()))
            os << " enabled=" << b->enabled() << " live=" << b->isActiveAndEnabled();
        if (const auto* col = dynamic_cast<const engine::Collider*>(c.get())) {
            os << " trigger=" << col->isTrigger << " on=" << col->enabled
               << " takesPart=" << col->participates() << " centre=";
            describe(os, col->center);
        }
        if (const auto* box = dynamic_cast<const engine::BoxCollider*>(c.get())) {
            os << " size=";
            describe(os, box->size);
        }
        if (const auto* m = dynamic_cast<const engine::MeshRenderer*>(c.get())) {
            os << " shape=" << engine::shapeName(m->shape) << " on=" << m->enabled;
            if (m->material) os << " material=" << m->material->name << '/' << m->material->glow;
        }
        if (const auto* p = dynamic_cast<const engine::ParticleEffect*>(c.get()))
            os << " playing=" << p->isPlaying() << " plays=" << p->playCount()
               << " duration=" << p->duration;
        if (const auto* a = dynamic_cast<const engine::Animator*>(c.get()))
            os << " spawn=" << a->isTriggerSet("Spawn") << " hit=" << a->isTriggerSet("Hit")
               << " perfect=" << a->isTriggerSet("Perfect");
        os << '\n';
    }
    for (std::size_t i = 0; i < t.childCount(); ++i)
        describe(os, t.child(i)->gameObject(), depth + 1);
}

std::string describe(const engine::GameObject& o) {
    std::ostringstream os;
    describe(os, o);
    return os.str();
}

// What the engine holds for a tree: its renderers in the draw list, its colliders in physics,
// its behaviours in the frame.
struct Registered {
    std::size_t renderers, colliders, behaviours, objects;
    friend bool operator==(const Registered&, const Registered&) = default;
};
Registered registered(engine::Engine& e) {
    return {e.meshRenderers().size(), e.physics().colliderCount(), e.behaviourCount(),
            e.objectCount()};
}

// Use a copy the way play does and more: move it, rename, retag and hide parts of it, add a part
// the template does not make, set its triggers, play its effect, and let frames run.
void wearOut(engine::Engine& e, engine::GameObject& o) {
    o.setName("Worn");
    o.setTag("Player");
    o.setLayer(7);
    o.transform().setLocalPosition(engine::Vec3(3, 4, 5));
    o.transform().setLocalScale(engine::Vec3(2, 2, 2));
    o.transform().setLocalEulerAngles(engine::Vec3(10, 20, 30));
    for (std::size_t i = 0; i < o.transform().childCount(); ++i) {
        engine::GameObject& child = o.transform().child(i)->gameObject();
        child.setActive(false);
        child.setName("WornChild");
    }
    engine::GameObject& extra = e.createObject("Extra", &o.transform());
    extra.addComponent<engine::MeshRenderer>();
    extra.addComponent<engine::SphereCollider>();
    o.addComponent<engine::BoxCollider>().isTrigger = true;
    if (auto* a = o.getComponent<engine::Animator>()) {
        a->setTrigger("Hit");
        a->setTrigger("Perfect");
    }
    if (auto* p = o.getComponent<engine::ParticleEffect>()) p->play();
    for (int i = 0; i < 3; ++i)
        e.step(1.0f / 60.0f);
}

struct TemplateCase {
    const char* label;
    std::function<engine::TemplateRef()> make;
};

class RecycledCopy : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(RecycledCopy, ReadsAsANewCopyAndTheOldHandlesStayDead) {
    const engine::TemplateRef recipe = GetParam().make();

    // The fresh copy is made at the game time the recycled one will be, as moving parts follow
    // game time.
    engine::Engine fresh(testhelp::quietOptions(1));
    for (int i = 0; i < 3; ++i)
        fresh.step(1.0f / 60.0f);
    fresh.step(0.0f);
    const Registered before = registered(fresh);
    fresh.random().reseed(7);
    const std::string expected = describe(fresh.instantiate(*recipe));
    const Registered freshCount = registered(fresh);
    ASSERT_NE(before, freshCount);

    engine::Engine e(testhelp::quietOptions(1));
    engine::GameObject& first = e.instantiate(*recipe);
    const engine::ObjectRef oldRoot(first);
    const engine::ObjectRef oldChild =
        first.transform().childCount() > 0
            ? engine::ObjectRef(first.transform().child(0)->gameObject())
            : engine::ObjectRef();
    const engine::ObjectId oldId = first.id();
    wearOut(e, first);
    e.destroy(first);
    e.step(0.0f);
    EXPECT_EQ(registered(e), before);
    const std::uint64_t shells = e.objectShellsMade();

    // Both copies' start hooks draw from the same random sequence.
    e.random().reseed(7);
    engine::GameObject& again = e.instantiate(*recipe);
    EXPECT_EQ(e.objectShellsMade(), shells) << "the copy took no removed shell";
    EXPECT_EQ(describe(again), expected);
    EXPECT_EQ(registered(e), freshCount);
    EXPECT_FALSE(oldRoot);
    EXPECT_EQ(e.findById(oldId), nullptr);
    if (again.transform().childCount() > 0) {
        EXPECT_FALSE(oldChild);
    }
    EXPECT_NE(again.id(), oldId);
    EXPECT_EQ(e.findById(again.id()), &again);

    // Its first frames run as a new copy's would.
    e.step(1.0f / 60.0f);
    fresh.step(1.0f / 60.0f);
    EXPECT_EQ(describe(again),
              describe(*fresh.findById(engine::ObjectRef(*fresh.find(recipe->name())).id())));
}

INSTANTIATE_TEST_SUITE_P(
    GameTemplates, RecycledCopy,
    ::testing::Values(TemplateCase{"Platform", scenes::stillPlatformTemplate},
                      TemplateCase{"MovingPlatform", scenes::movingPlatformTemplate},
                      TemplateCase{"Star", [] { return scenes::pickupTemplate(0); }},
                      TemplateCase{"JetpackPickup", [] { return scenes::pickupTemplate(1); }},
                      TemplateCase{"JumpPickup", [] { return scenes::pickupTemplate(2); }},
                      TemplateCase{"CarPickup", [] { return scenes::pickupTemplate(3); }},
                      TemplateCase{"HurdleRight", [] { return scenes::hurdleTemplate(0); }},
                      TemplateCase{"HurdleLeft", [] { return scenes::hurdleTemplate(1); }},
                      TemplateCase{"Burst", [] { return scenes::burstTemplate("Burst"); }}),
    [](const ::testing::TestParamInfo<TemplateCase>& param) { return param.param.label; });

// A tree whose parts reach each other by handle: after recycling, the handles the template wires
// lead into the new copy, never into what the old one was.
TEST(Recycling, AHandleToARemovedPartNeverReachesTheShellThatTookItsPlace) {
    engine::Engine e(testhelp::quietOptions(1));
    engine::GameObject& a = e.createObject("A");
    engine::GameObject& part = e.createObject("Part", &a.transform());
    const engine::Ref<engine::MeshRenderer> oldRenderer(part.addComponent<engine::MeshRenderer>());
    const engine::TransformRef oldTransform(part.transform());
    e.destroy(a);
    e.step(0.0f);
    // Both shells are taken again, the part's likely for a root now.
    engine::GameObject& b = e.createObject("B");
    engine::GameObject& c = e.createObject("C");
    c.addComponent<engine::MeshRenderer>();
    b.addComponent<engine::MeshRenderer>();
    EXPECT_EQ(oldRenderer.get(), nullptr);
    EXPECT_EQ(oldTransform.get(), nullptr);
    EXPECT_EQ(e.find("A"), nullptr);
    EXPECT_EQ(e.find("Part"), nullptr);
    EXPECT_EQ(b.transform().childCount(), 0u);
    EXPECT_EQ(c.transform().parent(), nullptr);
    EXPECT_EQ(e.meshRenderers().size(), 2u);
}

// A hurdle stays in play only while the camera can still see it: one left far behind would be
// kept, and updated every frame, for the rest of the run.
struct HurdleAt {
    float behindCamera;  // how far the hurdle lies behind the main camera, along z
    bool kept;
};

class HurdleBehindTheCamera : public ::testing::TestWithParam<HurdleAt> {};

TEST_P(HurdleBehindTheCamera, IsRemovedOnceFarBehindIt) {
    engine::Engine e(testhelp::quietOptions(1));
    engine::GameObject& cam = e.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<engine::Camera>();
    cam.transform().setPosition(engine::Vec3(0.0f, 5.0f, 200.0f));
    const engine::ObjectRef hurdle(e.instantiate(
        *scenes::hurdleTemplate(0), engine::Vec3(6.0f, -2.5f, 200.0f - GetParam().behindCamera),
        engine::Quat(1, 0, 0, 0)));
    for (int i = 0; i < 3; ++i)
        e.step(1.0f / 60.0f);
    EXPECT_EQ(static_cast<bool>(hurdle), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Distances, HurdleBehindTheCamera,
                         ::testing::Values(HurdleAt{-40.0f, true}, HurdleAt{0.0f, true},
                                           HurdleAt{29.0f, true}, HurdleAt{31.0f, false},
                                           HurdleAt{500.0f, false}));

// A stretch of the real game with the bot: the ground strip lays and removes pieces, landings lay
// platforms and pickups, the bot collects them and their effects come and go. Once the first
// ones have come and gone, every new object takes a recycled shell.
class RecyclingRun : public GameBootFixture {};

TEST_F(RecyclingRun, PlayAfterTheWarmUpMakesHardlyAnyNewObjects) {
    boot();
    startRun();
    steps(120 * 60);
    ASSERT_EQ(gm->gameState, game::GameState::Gameplay);
    const int landingsBefore = tally.landings;
    const std::uint64_t made = e.objectsMade();
    const std::uint64_t shells = e.objectShellsMade();
    const std::size_t objects = e.objectCount();
    steps(120 * 60);
    EXPECT_EQ(gm->gameState, game::GameState::Gameplay);
    EXPECT_GT(tally.landings, landingsBefore + 200);
    // Hundreds of objects made; a new shell only when more are alive at once than ever before.
    const std::uint64_t madeNow = e.objectsMade() - made;
    EXPECT_GT(madeNow, 200u);
    EXPECT_LE(e.objectShellsMade() - shells, madeNow / 50) << madeNow << " objects made";
    EXPECT_LE(e.objectCount(), objects + 8u);
    EXPECT_EQ(errors(), "");
}

}  // namespace
