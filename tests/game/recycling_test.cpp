// Removed objects are recycled: the next object made takes a removed one's shell. What the game
// can see of a copy of a template must not tell a recycled shell from a new one, and a handle to
// the removed object must stay dead.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "AllocationCounter.h"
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
    // Copied as a run goes; the platforms are made into their pools as the scene is set up (each
    // with a trim material of its own).
    bool madeInPlay = true;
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
    ::testing::Values(TemplateCase{"Platform", scenes::stillPlatformTemplate, false},
                      TemplateCase{"MovingPlatform", scenes::movingPlatformTemplate, false},
                      TemplateCase{"Star", [] { return scenes::pickupTemplate(0); }},
                      TemplateCase{"JetpackPickup", [] { return scenes::pickupTemplate(1); }},
                      TemplateCase{"JumpPickup", [] { return scenes::pickupTemplate(2); }},
                      TemplateCase{"CarPickup", [] { return scenes::pickupTemplate(3); }},
                      TemplateCase{"HurdleRight", [] { return scenes::hurdleTemplate(0); }},
                      TemplateCase{"HurdleLeft", [] { return scenes::hurdleTemplate(1); }},
                      TemplateCase{"Burst", [] { return scenes::burstTemplate("Burst"); }}),
    [](const ::testing::TestParamInfo<TemplateCase>& param) { return param.param.label; });

// Spares made ahead: the copies that take them read as new copies, register as new copies, and
// ask the heap for nothing, as many of them alive at once as were made ahead.
TEST_P(RecycledCopy, CopiesMadeAheadReadAsNewAndTakeNoHeap) {
    const engine::TemplateRef recipe = GetParam().make();
    engine::Engine fresh(testhelp::quietOptions(1));
    fresh.random().reseed(7);
    const std::string expected = describe(fresh.instantiate(*recipe));
    const Registered freshCount = registered(fresh);

    engine::Engine e(testhelp::quietOptions(1));
    const Registered before = registered(e);
    const std::uint32_t drawn = e.random().nextUInt();
    e.random().reseed(1);
    e.makeSpares(*recipe, 2);
    e.step(0.0f);
    EXPECT_EQ(registered(e), before) << "nothing of the copies made ahead stays";
    EXPECT_EQ(e.random().nextUInt(), drawn) << "making spares draws nothing from the generator";
    const std::uint64_t shells = e.objectShellsMade();

    e.random().reseed(7);
    const std::uint64_t allocations = bench::AllocationCounter::totals().allocations;
    bench::AllocationCounter::setCounting(true);
    engine::GameObject& one = e.instantiate(*recipe);
    engine::GameObject& two = e.instantiate(*recipe);
    bench::AllocationCounter::setCounting(false);
    if (GetParam().madeInPlay) {
        EXPECT_EQ(bench::AllocationCounter::totals().allocations - allocations, 0u);
    }
    EXPECT_EQ(e.objectShellsMade(), shells);
    EXPECT_EQ(describe(one), expected);
    EXPECT_EQ(describe(two), expected);
    EXPECT_EQ(registered(e).renderers, 2 * freshCount.renderers);
    EXPECT_EQ(registered(e).colliders, 2 * freshCount.colliders);
    EXPECT_EQ(registered(e).behaviours, 2 * freshCount.behaviours);
}

// A behaviour that counts its hooks.
struct Hooked : engine::Behaviour {
    static inline int hooks = 0;
    void onCreate() override { ++hooks; }
    void onEnable() override { ++hooks; }
    void onStart() override { ++hooks; }
    void onDisable() override { ++hooks; }
    void onDestroy() override { ++hooks; }
};

TEST(Recycling, CopiesMadeAheadRunNoHookAndKeepTheirShellsFromOtherObjects) {
    const engine::TemplateRef recipe = engine::makeTemplate("Hooked", [](engine::GameObject& r) {
        r.addComponent<Hooked>();
        r.engine().createObject("Part", &r.transform()).addComponent<engine::MeshRenderer>();
    });
    engine::Engine e(testhelp::quietOptions(1));
    Hooked::hooks = 0;
    e.makeSpares(*recipe, 3);
    e.step(1.0f / 60.0f);
    EXPECT_EQ(Hooked::hooks, 0);
    EXPECT_EQ(e.spareObjectCount(), 6u);
    const std::uint64_t shells = e.objectShellsMade();

    // Other objects made meanwhile get new shells rather than the copies' own.
    for (int i = 0; i < 4; ++i)
        e.createObject("Other");
    EXPECT_EQ(e.objectShellsMade(), shells + 4);
    EXPECT_EQ(e.spareObjectCount(), 6u);
    for (int i = 0; i < 3; ++i)
        e.instantiate(*recipe);
    EXPECT_EQ(e.objectShellsMade(), shells + 4) << "the three copies took the spares";
    EXPECT_EQ(Hooked::hooks, 2 * 3) << "a copy's hooks run as it is made: create and enable";

    // Asked while a scene is built, they are made once it is, after its hooks.
    engine::Engine later(testhelp::quietOptions(1));
    {
        engine::Engine::Construction scene(later);
        later.makeSpares(*recipe, 1);
        EXPECT_EQ(later.spareObjectCount(), 0u);
    }
    EXPECT_EQ(later.spareObjectCount(), 2u);
}

// What copies made ahead need stays theirs: their components' memory is not taken by what is
// made after them, and each shell fits whichever part of a copy it becomes.
std::uint64_t allocationsOf(const std::function<void()>& work) {
    const std::uint64_t before = bench::AllocationCounter::totals().allocations;
    bench::AllocationCounter::setCounting(true);
    work();
    bench::AllocationCounter::setCounting(false);
    return bench::AllocationCounter::totals().allocations - before;
}

TEST(Recycling, OtherComponentsMadeAfterTheSparesDoNotTakeTheirMemory) {
    const engine::TemplateRef recipe = engine::makeTemplate("Lamp", [](engine::GameObject& r) {
        r.addComponent<engine::MeshRenderer>();
        r.addComponent<engine::SphereCollider>();
        r.engine().createObject("Glow", &r.transform()).addComponent<engine::MeshRenderer>();
    });
    engine::Engine e(testhelp::quietOptions(1));
    e.makeSpares(*recipe, 2);
    e.step(0.0f);

    // Components made afterwards, until the heap is asked for each kind: whatever memory of
    // those sizes was free for anyone is taken (and held while the copies are made).
    std::vector<std::unique_ptr<engine::Component>> others;
    others.reserve(100000);
    auto untilTheHeapIsAsked = [&](auto make) {
        while (others.size() < others.capacity())
            if (allocationsOf([&] { others.push_back(make()); }) > 0) return;
        FAIL() << "never asked the heap";
    };
    untilTheHeapIsAsked([] { return std::make_unique<engine::MeshRenderer>(); });
    untilTheHeapIsAsked([] { return std::make_unique<engine::SphereCollider>(); });

    const std::uint64_t shells = e.objectShellsMade();
    const std::size_t renderers = e.meshRenderers().size();
    EXPECT_EQ(allocationsOf([&] {
                  e.instantiate(*recipe);
                  e.instantiate(*recipe);
              }),
              0u);
    EXPECT_EQ(e.objectShellsMade(), shells);
    EXPECT_EQ(e.meshRenderers().size(), renderers + 4);
}

TEST(Recycling, EveryShellOfACopyFitsThePartItBecomes) {
    // Built out of the order a removal walks the tree (Tip under Arm after Lens), so the next
    // copy gives the Tip's shell, which never held a component, to the Lens.
    const engine::TemplateRef recipe = engine::makeTemplate("Crane", [](engine::GameObject& r) {
        engine::Engine& e = r.engine();
        r.addComponent<engine::BoxCollider>();
        engine::GameObject& arm = e.createObject("Arm", &r.transform());
        engine::GameObject& lens = e.createObject("Lens", &r.transform());
        lens.addComponent<engine::MeshRenderer>();
        lens.addComponent<engine::SphereCollider>();
        e.createObject("Tip", &arm.transform());
    });
    engine::Engine e(testhelp::quietOptions(1));
    e.makeSpares(*recipe, 1);
    e.step(0.0f);
    for (int copy = 0; copy < 3; ++copy) {
        engine::GameObject* made = nullptr;
        EXPECT_EQ(allocationsOf([&] { made = &e.instantiate(*recipe); }), 0u) << "copy " << copy;
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->transform().childCount(), 2u);
        e.destroy(*made);
        e.step(0.0f);
    }
}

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
