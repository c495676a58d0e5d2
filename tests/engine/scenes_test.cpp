// Scenes by build index: loading at once, at the end of the frame, or over a few frames.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Recorder.h"
#include "platform/engine/Engine.h"

namespace enginetest {
namespace {

using engine::Engine;
using engine::GameObject;
using engine::ObjectRef;

// Registering only stores a build function; the objects come into being when the scene is loaded.
// The functions write to `j` through `this`, so the journal stands before the engine and outlives
// it.
struct TwoScenes : ::testing::Test {
    Journal j;
    Engine e{quietOptions()};

    TwoScenes() {
        e.scenes().registerScene(0, "Menu", [this](Engine& eng) {
            addRecorder(eng.createObject("menuRoot"), j, "menu");
        });
        e.scenes().registerScene(1, "Game", [this](Engine& eng) {
            GameObject& root = eng.createObject("gameRoot");
            addRecorder(root, j, "game");
            eng.createObject("level", &root.transform());
        });
    }
};

TEST_F(TwoScenes, AreRegisteredByBuildIndex) {
    EXPECT_TRUE(e.scenes().hasScene(0));
    EXPECT_TRUE(e.scenes().hasScene(1));
    EXPECT_FALSE(e.scenes().hasScene(2));
    // Two scenes are registered, but none counts as active until one is loaded.
    EXPECT_EQ(e.scenes().activeScene(), -1);

    e.scenes().loadNow(1);
    EXPECT_EQ(e.scenes().activeScene(), 1);
    EXPECT_EQ(e.scenes().activeSceneName(), "Game");
    EXPECT_EQ(e.scenes().loadCount(), 1);
    EXPECT_NE(e.find("gameRoot"), nullptr);
    // No "game.start" yet: loading creates and enables, and the start hook waits for the next
    // step.
    EXPECT_EQ(j, (Journal{"game.create", "game.enable"}));

    // Registering an index again replaces its scene.
    e.scenes().registerScene(1, "Game2", [](Engine& eng) { eng.createObject("other"); });
    // Index 1 is the active scene already; asking for it still tears it down and builds it again,
    // here with the new function.
    e.scenes().loadNow(1);
    EXPECT_EQ(e.scenes().activeSceneName(), "Game2");
    EXPECT_EQ(e.find("gameRoot"), nullptr);
    EXPECT_NE(e.find("other"), nullptr);
    // Only "other" is left, so the child "level" went together with its root.
    EXPECT_EQ(e.objectCount(), 1u);
}

class UnknownIndex : public TwoScenes, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnknownIndex, LogsAnErrorAndKeepsTheScene) {
    const std::string how = GetParam();
    e.scenes().loadNow(0);
    // The reference turns false once its object is gone, which is how the check below sees whether
    // the menu survived.
    ObjectRef menu = *e.find("menuRoot");
    std::shared_ptr<const engine::AsyncLoad> load;
    if (how == "now") e.scenes().loadNow(7);
    if (how == "endOfFrame") e.scenes().loadScene(7);
    if (how == "async") load = e.scenes().loadSceneAsync(7);
    stepFrames(e, 6, 0.1f);
    EXPECT_TRUE(e.log().contains(engine::LogLevel::Error, "7"));
    // Six frames have passed, so a single error also shows that a refused request is dropped and
    // not tried again in each frame.
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(e.scenes().activeScene(), 0);
    EXPECT_EQ(e.scenes().loadCount(), 1);
    EXPECT_TRUE(menu);
    // Set in the "async" case alone. Even for an unknown index the caller gets a handle; it keeps
    // the index asked for and is still not done after six frames.
    if (load) {
        EXPECT_FALSE(load->isDone());
        EXPECT_EQ(load->buildIndex(), 7);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, UnknownIndex, ::testing::Values("now", "endOfFrame", "async"));

TEST_F(TwoScenes, LoadSceneAppliesAtTheEndOfTheFrame) {
    e.scenes().loadNow(0);
    GameObject& menuRoot = *e.find("menuRoot");
    // The step below destroys the menu, after which `menuRoot` and `r` must not be used; the
    // ObjectRef can still be asked.
    ObjectRef menu = menuRoot;
    Recorder& r = *menuRoot.getComponent<Recorder>();
    bool oldSceneInLateUpdate = false;
    r.whenUpdated = [&](Recorder&) { e.scenes().loadScene(1); };
    // Late update comes after the request in the same frame and must still find the old scene
    // whole.
    r.whenLateUpdated = [&](Recorder&) {
        oldSceneInLateUpdate =
            e.find("menuRoot") && !e.find("gameRoot") && e.scenes().activeScene() == 0;
    };
    // Drops the create and enable entries of loadNow, so the journal holds exactly one step.
    j.clear();
    e.step(0.1f);
    EXPECT_TRUE(oldSceneInLateUpdate);
    EXPECT_FALSE(menu);
    EXPECT_EQ(e.scenes().activeScene(), 1);
    // The old scene finishes its frame and is fully destroyed before the first object of the new
    // one is created. The new one is enabled in the same step but starts in the next.
    EXPECT_EQ(j, (Journal{"menu.start", "menu.update", "menu.late", "menu.disable", "menu.destroy",
                          "game.create", "game.enable"}));
    j.clear();
    e.step(0.1f);
    EXPECT_EQ(j, (Journal{"game.start", "game.update", "game.late"}));
    EXPECT_EQ(e.scenes().loadCount(), 2);
}

class AsyncLoad : public TwoScenes, public ::testing::WithParamInterface<int> {};

TEST_P(AsyncLoad, ReportsRisingProgressThenIsDoneWithTheSceneInPlace) {
    const int frames = GetParam();
    e.scenes().loadNow(0);
    const auto load = e.scenes().loadSceneAsync(1, frames);
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(load->progress(), 0.0f);

    std::vector<float> progress;
    int stepped = 0;
    // The limit ends the loop if the load does not finish; the check of `stepped` then fails.
    while (!load->isDone() && stepped < 100) {
        EXPECT_NE(e.find("menuRoot"), nullptr) << "the old scene stays until the load is done";
        e.step(0.1f);
        ++stepped;
        progress.push_back(load->progress());
    }
    // The load takes as many steps as were asked for: with 4 frames there are four progress
    // values, the first three below 1 and the last equal to 1.
    EXPECT_EQ(stepped, frames);
    for (std::size_t i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress[i], progress[i - 1]);
    // Written as i + 1 < size() because size() - 1 would wrap round to a huge number on an empty
    // vector.
    for (std::size_t i = 0; i + 1 < progress.size(); ++i)
        EXPECT_LT(progress[i], 1.0f);
    ASSERT_TRUE(load->isDone());
    EXPECT_EQ(load->progress(), 1.0f);
    EXPECT_EQ(e.scenes().activeScene(), 1);
    EXPECT_EQ(e.find("menuRoot"), nullptr);
    EXPECT_NE(e.find("gameRoot"), nullptr);

    // Done means done: later frames load nothing more.
    stepFrames(e, 5, 0.1f);
    EXPECT_EQ(e.scenes().loadCount(), 2);
    EXPECT_EQ(load->progress(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Frames, AsyncLoad, ::testing::Values(1, 2, 4, 10));

// The game's managers keep one registered instance: the one of the scene being left must be
// gone before the one of the scene being loaded registers itself.
class Manager : public engine::Behaviour {
  public:
    // Static, so it is shared by every engine in the process and not tied to one scene.
    static inline engine::Ref<Manager> instance;
    Journal* journal = nullptr;
    int serial = 0;

    void onCreate() override {
        journal->push_back("create " + std::to_string(serial));
        // A manager that finds another one registered reports it and leaves the first in place;
        // the test counts these errors.
        if (instance) {
            engine().log().error("a second manager");
            return;
        }
        instance = this;
    }
    void onDestroy() override {
        journal->push_back("destroy " + std::to_string(serial));
        // Clears the slot only if it holds this very object, so a manager that did not register
        // cannot wipe out the one that did.
        if (instance == this) instance = engine::Ref<Manager>();
    }
};

TEST(Scenes, TheOldScenesManagerIsDestroyedBeforeTheNewOneIsCreated) {
    Journal j;
    Engine e(quietOptions());
    int made = 0;
    e.scenes().registerScene(1, "Game", [&](Engine& eng) {
        // onCreate runs after this function has filled in the two fields, not inside addComponent;
        // otherwise it would write through a null journal.
        Manager& m = eng.createObject("GameManager").addComponent<Manager>();
        m.journal = &j;
        m.serial = ++made;
    });
    e.scenes().loadNow(1);
    e.step(0.1f);
    e.scenes().loadScene(1);  // a restart reloads the same scene
    e.step(0.1f);
    const auto async = e.scenes().loadSceneAsync(1, 2);
    stepFrames(e, 2, 0.1f);
    ASSERT_TRUE(async->isDone());

    // Three ways of loading the same index, at once, at the end of the frame and over two frames,
    // all keep strictly to destroy before create.
    EXPECT_EQ(j, (Journal{"create 1", "destroy 1", "create 2", "destroy 2", "create 3"}));
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0u);
    ASSERT_TRUE(Manager::instance);
    EXPECT_EQ(Manager::instance->serial, 3);
}

TEST(Scenes, ABuildMayRegisterScenesAgain) {
    Engine e(quietOptions());
    e.scenes().registerScene(2, "Boot", [](Engine& eng) {
        // Replaces the very build that is running.
        eng.scenes().registerScene(2, "Boot", [](Engine& inner) { inner.createObject("second"); });
        // Still runs after its own registration has been replaced, so the engine must keep the
        // running function alive until it returns.
        eng.createObject("first");
    });
    e.scenes().loadNow(2);
    EXPECT_NE(e.find("first"), nullptr);
    // The second load uses the replacement, which creates "second" and not "first".
    e.scenes().loadNow(2);
    EXPECT_NE(e.find("second"), nullptr);
    EXPECT_EQ(e.find("first"), nullptr);
}

}  // namespace
}  // namespace enginetest
