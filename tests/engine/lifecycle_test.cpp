// The order of a behaviour's hooks and the steps of one frame.

#include <gtest/gtest.h>

#include <string>

#include "Recorder.h"
#include "platform/engine/Engine.h"

namespace enginetest {
namespace {

using engine::BoxCollider;
using engine::Engine;
using engine::GameObject;
using engine::Ref;
using engine::RigidBody;
using engine::Routine;
using engine::SphereCollider;
using engine::WaitSeconds;

// Drives small scenes through an engine and compares the journal that recording behaviours leave
// with the exact order expected. Create, enable and disable hooks write at once, inside the call
// that causes them, while start, update and late hooks wait for step(). That is why many tests
// clear the journal between setting up and acting. Recorders write into a journal held by the
// test, so it is declared before the engine and outlives it. The routine here gives the frame test
// a delayed entry of its own.
Routine writeAfter(Journal* journal, std::string text, float seconds) {
    // The text is taken by value, so the coroutine keeps its own copy across this wait; a
    // reference to a temporary would dangle by the time it resumes. The journal is only pointed to
    // and must outlive the routine.
    co_await WaitSeconds{seconds};
    journal->push_back(text);
}

TEST(Lifecycle, CreateAndEnableAtOnceStartBeforeTheFirstUpdate) {
    Journal j;
    Engine e(quietOptions());
    GameObject& o = e.createObject("o");
    addRecorder(o, j, "r");
    // No step has run yet: adding the behaviour is enough for these two hooks.
    EXPECT_EQ(j, (Journal{"r.create", "r.enable"}));

    j.clear();
    e.step(0.1f);
    EXPECT_EQ(j, (Journal{"r.start", "r.update", "r.late"}));

    j.clear();
    e.step(0.1f);
    EXPECT_EQ(j, (Journal{"r.update", "r.late"}));
}

// Every step of a frame in one frame, in the order written in Engine.h: start hooks, a trigger
// contact, updates in creation order, a delayed call then a routine, late updates, a removal,
// then a scene load.
TEST(Lifecycle, OneFrameRunsItsStepsInOrder) {
    Journal j;
    Engine e(quietOptions());
    // The builder runs when the load is carried out, not here, so the journal it captures by
    // reference must still exist then.
    e.scenes().registerScene(1, "next", [&j](Engine& eng) {
        GameObject& n = eng.createObject("n");
        addRecorder(n, j, "n");
    });

    GameObject& a = e.createObject("a");
    // Both objects stay at the origin, so they overlap in the first frame. A body on a and a
    // trigger on b are enough for a contact, and being kinematic keeps gravity from moving a.
    a.addComponent<RigidBody>().isKinematic = true;
    a.addComponent<SphereCollider>();
    GameObject& b = e.createObject("b");
    b.addComponent<BoxCollider>().isTrigger = true;

    // Destroys b during the first update, yet b.update and b.late still follow in the expected
    // order, because the removal waits for the end of the frame.
    Recorder& ra = addRecorder(
        a, j, "a", [&](Recorder& r) { r.whenUpdated = [&](Recorder&) { e.destroy(b); }; });
    addRecorder(b, j, "b", [&](Recorder& r) {
        // Asked for in the late update and carried out after the removal of b. The load then takes
        // a down before n is created.
        r.whenLateUpdated = [&](Recorder&) { e.scenes().loadScene(1); };
    });
    // The delay and the routine's wait are both 0.05 s, shorter than the 0.1 s step, so both fall
    // due in this frame and show that delayed calls go before routines.
    ra.invoke(&Recorder::ping, 0.05f);
    ra.startRoutine(writeAfter(&j, "a.routine", 0.05f));
    j.clear();

    e.step(0.1f);
    EXPECT_EQ(j, (Journal{"a.start", "b.start", "a.trigger", "b.trigger", "a.update", "b.update",
                          "a.ping", "a.routine", "a.late", "b.late", "b.disable", "b.destroy",
                          "a.disable", "a.destroy", "n.create", "n.enable"}));

    j.clear();
    e.step(0.1f);
    // The new scene's object was created at the end of the last frame, so its start comes only
    // now. Nothing of a or b runs any more.
    EXPECT_EQ(j, (Journal{"n.start", "n.update", "n.late"}));
}

// Fields a scene or template sets are visible to onCreate, including fields of objects wired up
// after this behaviour was added.
class Wired : public engine::Behaviour {
  public:
    int speed = 1;
    Ref<GameObject> target;
    Wired* partner = nullptr;

    // The Seen fields hold what onCreate found. Their starting values are ones the tests do not
    // set up, so -1 or false means that the hook has not run, or for a partner that there was
    // none.
    int speedSeen = -1;
    bool targetSeen = false;
    int partnerSpeedSeen = -1;

    // Copies the fields rather than checking them, so a test can tell what was in place at
    // creation even if it changes a field later.
    void onCreate() override {
        speedSeen = speed;
        targetSeen = static_cast<bool>(target);
        partnerSpeedSeen = partner ? partner->speed : -1;
    }
};

TEST(Lifecycle, ConstructionFieldsAreInPlaceBeforeCreate) {
    Engine e(quietOptions());
    GameObject& goal = e.createObject("goal");
    Wired* first = nullptr;
    Wired* second = nullptr;
    {
        // Holds back the creation hooks of what is built while it lives; they run when the scope
        // closes. Without it they would run inside addComponent, before any field below is set.
        Engine::Construction scope(e);
        first = &e.createObject("first").addComponent<Wired>();
        second = &e.createObject("second").addComponent<Wired>();
        first->speed = 7;
        first->target = goal;
        first->partner = second;
        // Set after first was already wired to second, and first still sees 9. So the hooks wait
        // until everything is built, not just until their own object is finished.
        second->speed = 9;
        second->partner = first;
        EXPECT_EQ(first->speedSeen, -1) << "creation hooks wait for the construction";
    }
    EXPECT_EQ(first->speedSeen, 7);
    EXPECT_TRUE(first->targetSeen);
    EXPECT_EQ(first->partnerSpeedSeen, 9);
    EXPECT_EQ(second->speedSeen, 9);
    EXPECT_EQ(second->partnerSpeedSeen, 7);
}

TEST(Lifecycle, TemplateFieldsAreInPlaceBeforeCreateEvenWhenNested) {
    Engine e(quietOptions());
    const auto recipe = engine::makeTemplate("Enemy", [](GameObject& root) {
        Wired& body = root.addComponent<Wired>();
        GameObject& eye = root.engine().createObject("eye", &root.transform());
        Wired& look = eye.addComponent<Wired>();
        // The partner is linked before its speed is set two lines below. The root sees 6 only if
        // no hook runs until the whole template is built.
        body.partner = &look;
        body.speed = 5;
        look.speed = 6;
        look.target = root;
    });

    GameObject& lone = e.instantiate(*recipe, engine::Vec3(1, 2, 3), engine::Quat(1, 0, 0, 0));
    const Wired* body = lone.getComponent<Wired>();
    const Wired* look = lone.transform().find("eye")->gameObject().getComponent<Wired>();
    EXPECT_EQ(body->speedSeen, 5);
    EXPECT_EQ(body->partnerSpeedSeen, 6);
    EXPECT_EQ(look->speedSeen, 6);
    EXPECT_TRUE(look->targetSeen);

    // Instantiated while a scene is being built: the hooks wait for the scene as a whole.
    GameObject* inner = nullptr;
    {
        Engine::Construction scene(e);
        // An instantiation inside an outer construction must not release the hooks when its own
        // building ends, hence the -1 on the next line and the 5 after the outer scope closes.
        inner = &e.instantiate(*recipe);
        EXPECT_EQ(inner->getComponent<Wired>()->speedSeen, -1);
    }
    EXPECT_EQ(inner->getComponent<Wired>()->speedSeen, 5);
}

TEST(Lifecycle, InstantiateUnderAParentKeepsTheTemplatesLocalPlacement) {
    Engine e(quietOptions());
    const auto recipe = engine::makeTemplate("Marker", [](GameObject& root) {
        root.transform().setLocalPosition(engine::Vec3(0, 1, 0));
    });
    GameObject& holder = e.createObject("holder");
    holder.transform().setPosition(engine::Vec3(10, 0, 0));
    // The parent is given without a position, so the template's local (0, 1, 0) stands and the
    // world position is (10, 0, 0) + (0, 1, 0) = (10, 1, 0).
    GameObject& m = e.instantiate(*recipe, &holder.transform());
    EXPECT_EQ(m.transform().parent(), &holder.transform());
    EXPECT_EQ(m.transform().localPosition(), engine::Vec3(0, 1, 0));
    EXPECT_EQ(m.transform().position(), engine::Vec3(10, 1, 0));
}

TEST(Lifecycle, BehaviourOnAnInactiveObjectIsCreatedWhenFirstActivated) {
    Journal j;
    Engine e(quietOptions());
    const auto recipe = engine::makeTemplate("Panel", [&j](GameObject& root) {
        addRecorder(root, j, "root");
        GameObject& hidden = root.engine().createObject("hidden", &root.transform());
        // Made inactive before its recorder is added; otherwise the create and enable hooks could
        // run as soon as the template is built.
        hidden.setActive(false);
        addRecorder(hidden, j, "hidden");
        // Active itself, but under the hidden object.
        GameObject& deep = root.engine().createObject("deep", &hidden.transform());
        addRecorder(deep, j, "deep");
    });
    GameObject& panel = e.instantiate(*recipe);
    stepFrames(e, 3, 0.1f);
    EXPECT_TRUE(only(j, "hidden").empty());
    EXPECT_TRUE(only(j, "deep").empty());

    j.clear();
    GameObject& hidden = panel.transform().find("hidden")->gameObject();
    // Activation goes from parent to child and finishes create and enable for one object before it
    // reaches the next.
    hidden.setActive(true);
    EXPECT_EQ(j, (Journal{"hidden.create", "hidden.enable", "deep.create", "deep.enable"}));

    j.clear();
    e.step(0.1f);
    EXPECT_EQ(only(j, "hidden"), (Journal{"hidden.start", "hidden.update", "hidden.late"}));

    // A second activation is not a second creation.
    hidden.setActive(false);
    j.clear();
    hidden.setActive(true);
    // Creation happens once in a behaviour's life; later activations give only the enable hook.
    EXPECT_EQ(only(j, "hidden"), (Journal{"hidden.enable"}));
}

TEST(Lifecycle, NeverActivatedBehaviourGetsNoHooksAtAll) {
    Journal j;
    Engine e(quietOptions());
    GameObject& o = e.createObject("o");
    o.setActive(false);
    addRecorder(o, j, "r");
    e.step(0.1f);
    // Without a create hook there is no disable or destroy hook either, so the journal stays empty
    // through the removal.
    e.destroy(o);
    e.step(0.1f);
    // The message is built only when the check fails, so front() is not called on an empty
    // journal.
    EXPECT_TRUE(j.empty()) << j.front();
}

TEST(Lifecycle, SetActiveOnAParentReachesTheActiveSubtreeOnly) {
    Journal j;
    Engine e(quietOptions());
    GameObject& p = e.createObject("p");
    GameObject& c = e.createObject("c", &p.transform());
    GameObject& g = e.createObject("g", &c.transform());
    // Inactive on its own account and before its recorder is added, so g has not been created when
    // its parents are switched below.
    g.setActive(false);
    addRecorder(p, j, "p");
    addRecorder(c, j, "c");
    addRecorder(g, j, "g");
    e.step(0.1f);

    j.clear();
    p.setActive(false);
    EXPECT_EQ(j, (Journal{"p.disable", "c.disable"}));
    EXPECT_FALSE(c.activeInHierarchy());
    // An object's own flag is not touched when a parent is hidden, which is how c knows to come
    // back with p.
    EXPECT_TRUE(c.activeSelf());

    j.clear();
    e.step(0.1f);
    EXPECT_TRUE(j.empty()) << "no hooks run on an inactive tree";

    j.clear();
    p.setActive(true);
    EXPECT_EQ(j, (Journal{"p.enable", "c.enable"}));
    EXPECT_FALSE(g.activeInHierarchy());

    j.clear();
    g.setActive(true);
    // The first moment at which g and all its parents are active, so its creation happens here.
    EXPECT_EQ(j, (Journal{"g.create", "g.enable"}));

    j.clear();
    c.setActive(false);
    // Hiding c reaches g as well, which is active itself.
    EXPECT_EQ(j, (Journal{"c.disable", "g.disable"}));

    j.clear();
    p.setActive(false);
    EXPECT_EQ(j, (Journal{"p.disable"})) << "c was already inactive";

    j.clear();
    p.setActive(true);
    // c is still switched off itself, so the change stops there and g stays hidden too.
    EXPECT_EQ(j, (Journal{"p.enable"}));
    EXPECT_FALSE(g.activeInHierarchy());
}

TEST(Lifecycle, SetEnabledTogglesHooksAndUpdatesButStartsOnce) {
    Journal j;
    Engine e(quietOptions());
    GameObject& o = e.createObject("o");
    Recorder& r = addRecorder(o, j, "r");
    e.step(0.1f);

    j.clear();
    r.setEnabled(false);
    EXPECT_EQ(j, (Journal{"r.disable"}));
    EXPECT_FALSE(r.isActiveAndEnabled());
    e.step(0.1f);
    // The journal was not cleared, so one entry still means that the step added nothing.
    EXPECT_EQ(j, (Journal{"r.disable"})) << "a disabled behaviour gets no update";

    j.clear();
    r.setEnabled(true);
    e.step(0.1f);
    // Start has run already and does not come again with the enable hook.
    EXPECT_EQ(j, (Journal{"r.enable", "r.update", "r.late"}));

    // Disabled while its object is inactive: no hook now, and none when the object comes back.
    j.clear();
    o.setActive(false);
    // The one r.disable expected below comes from hiding the object. Disabling a behaviour that is
    // already inactive adds nothing, and showing the object does not enable it.
    r.setEnabled(false);
    o.setActive(true);
    EXPECT_EQ(j, (Journal{"r.disable"}));
    EXPECT_FALSE(r.isActiveAndEnabled());
}

TEST(Lifecycle, BehaviourBuiltDisabledIsCreatedButStartsOnlyOnceEnabled) {
    Journal j;
    Engine e(quietOptions());
    GameObject& o = e.createObject("o");
    // The set-up function runs before the create hook, so the behaviour is already disabled when
    // it is created and gets no enable hook.
    Recorder& r = addRecorder(o, j, "r", [](Recorder& rec) { rec.setEnabled(false); });
    EXPECT_EQ(j, (Journal{"r.create"}));
    stepFrames(e, 2, 0.1f);
    EXPECT_EQ(j, (Journal{"r.create"}));

    j.clear();
    r.setEnabled(true);
    e.step(0.1f);
    EXPECT_EQ(j, (Journal{"r.enable", "r.start", "r.update", "r.late"}));
}

TEST(Lifecycle, DisabledBeforeItsFirstFrameStartsWhenEnabledAgain) {
    Journal j;
    Engine e(quietOptions());
    GameObject& o = e.createObject("o");
    Recorder& r = addRecorder(o, j, "r");
    // Start is still pending at this point. Disabling puts it off rather than losing it, as the
    // last check shows.
    r.setEnabled(false);
    e.step(0.1f);
    EXPECT_EQ(only(j, "r.start"), Journal{});

    // Enabled before the journal is cleared, so the enable entry is left out of the comparison.
    r.setEnabled(true);
    j.clear();
    e.step(0.1f);
    EXPECT_EQ(j, (Journal{"r.start", "r.update", "r.late"}));
}

// Created from a hook of frame N: created and enabled at once, first update in frame N + 1, even
// though it sits after its creator in creation order.
class CreatedFrom : public ::testing::TestWithParam<const char*> {};

TEST_P(CreatedFrom, HookGetsItsFirstUpdateNextFrame) {
    const std::string hook = GetParam();
    Journal j;
    Engine e(quietOptions());
    GameObject& maker = e.createObject("maker");
    bool made = false;
    // The maker's hook runs every frame, so the flag keeps it to one child. A second child in the
    // next frame would add its own create and enable entries to the expected list.
    auto makeOne = [&](Recorder&) {
        if (made) return;
        made = true;
        addRecorder(e.createObject("child"), j, "new");
    };
    addRecorder(maker, j, "maker", [&](Recorder& r) {
        // These names must match the values listed for the suite: any other string would set no
        // hook and make no child.
        if (hook == "update") r.whenUpdated = makeOne;
        if (hook == "late") r.whenLateUpdated = makeOne;
    });
    e.step(0.1f);
    EXPECT_EQ(only(j, "new"), (Journal{"new.create", "new.enable"}));
    j.clear();
    e.step(0.1f);
    EXPECT_EQ(only(j, "new"), (Journal{"new.start", "new.update", "new.late"}));
}

// The values cover both sides of the frame: a child made during updates could still join the
// updates under way, and one made in late updates could join those.
INSTANTIATE_TEST_SUITE_P(Hooks, CreatedFrom, ::testing::Values("update", "late"));

// UI code often shows one panel and hides another from an enable hook: activation changes may
// nest inside the hooks of another activation change.
TEST(Lifecycle, HooksMayChangeTheActivationOfOtherObjects) {
    Journal j;
    Engine e(quietOptions());
    GameObject& menu = e.createObject("menu");
    GameObject& hud = e.createObject("hud");
    GameObject& shop = e.createObject("shop");
    GameObject& badge = e.createObject("badge");
    GameObject& sub = e.createObject("sub", &menu.transform());
    // Hidden before their recorders are added, so menu and shop are created only when shown, while
    // hud and badge are live from the start.
    menu.setActive(false);
    shop.setActive(false);
    addRecorder(hud, j, "hud");
    addRecorder(badge, j, "badge");
    addRecorder(menu, j, "menu", [&](Recorder& r) {
        r.whenEnabled = [&](Recorder&) {
            // Runs inside the activation of menu, before that activation has reached the child
            // sub. The changes nested here, including shop's own hook that hides badge, finish
            // first, and sub is created last.
            hud.setActive(false);
            shop.setActive(true);
        };
    });
    addRecorder(sub, j, "sub");
    addRecorder(shop, j, "shop",
                [&](Recorder& r) { r.whenEnabled = [&](Recorder&) { badge.setActive(false); }; });

    j.clear();
    menu.setActive(true);
    EXPECT_EQ(j, (Journal{"menu.create", "menu.enable", "hud.disable", "shop.create", "shop.enable",
                          "badge.disable", "sub.create", "sub.enable"}));
    EXPECT_TRUE(sub.activeInHierarchy());
    EXPECT_FALSE(hud.activeInHierarchy());
    EXPECT_FALSE(badge.activeInHierarchy());
}

TEST(Lifecycle, FocusChangesReachActiveEnabledBehavioursOnly) {
    Journal j;
    Engine e(quietOptions());
    addRecorder(e.createObject("on"), j, "on");
    Recorder& off = addRecorder(e.createObject("off"), j, "off");
    off.setEnabled(false);
    GameObject& hidden = e.createObject("hidden");
    addRecorder(hidden, j, "hidden");
    // This behaviour had its create and enable hooks before it was hidden, so it is its present
    // state that keeps it from hearing of focus.
    hidden.setActive(false);

    j.clear();
    e.setFocus(false);
    e.setFocus(true);
    EXPECT_EQ(j, (Journal{"on.blur", "on.focus"}));
    EXPECT_TRUE(e.hasFocus());
}

}  // namespace
}  // namespace enginetest
