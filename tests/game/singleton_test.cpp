/*
 * Drives the per-type registration of game::Singleton through a real engine's object life cycle.
 * Adding a component registers it, a second one of the same type is refused but lives on, and the
 * slot empties once the registered manager is gone. Removal is queued until a frame is stepped,
 * while taking the whole engine down needs no frame. The registration is static, so a test can
 * start from an empty slot because the engine of the test before has cleared it.
 */
#include <gtest/gtest.h>

#include "helpers/QuietEngine.h"
#include "menu/Singleton.h"
#include "platform/engine/Engine.h"

namespace {

// A manager with creation steps of its own, which run even when its registration is refused.
class TestManager : public game::Singleton<TestManager> {
  public:
    int ownCreateSteps = 0;
    void onCreate() override {
        // An override replaces the base's step, so it has to be called by hand. The count goes up
        // after it, which shows that the base call returned normally even for a refused instance.
        game::Singleton<TestManager>::onCreate();
        ++ownCreateSteps;
    }
};

class OtherManager : public game::Singleton<OtherManager> {};

constexpr const char* kDuplicate =
    "[Singleton] Trying to instantiate a second instance of a singleton class";

TEST(Singleton, AbsentUntilRegisteredAndAfterRemoval) {
    engine::Engine e(testhelp::quietOptions());
    EXPECT_EQ(TestManager::Instance(), nullptr);
    EXPECT_FALSE(TestManager::IsInitialized());

    engine::GameObject& obj = e.createObject("Manager");
    auto& m = obj.addComponent<TestManager>();
    EXPECT_EQ(TestManager::Instance(), &m);
    EXPECT_TRUE(TestManager::IsInitialized());
    EXPECT_EQ(OtherManager::Instance(), nullptr);  // one registration per type

    e.destroy(obj);
    EXPECT_EQ(TestManager::Instance(), &m) << "removal takes effect at the end of the frame";
    e.step(0.016f);
    EXPECT_EQ(TestManager::Instance(), nullptr);
    EXPECT_FALSE(TestManager::IsInitialized());
}

TEST(Singleton, SecondInstanceIsRefusedLoggedAndKeptAlive) {
    engine::Engine e(testhelp::quietOptions());
    auto& first = e.createObject("First").addComponent<TestManager>();
    engine::GameObject& secondObj = e.createObject("Second");
    auto& second = secondObj.addComponent<TestManager>();

    EXPECT_EQ(TestManager::Instance(), &first);
    EXPECT_TRUE(e.log().contains(engine::LogLevel::Error, kDuplicate));
    EXPECT_EQ(second.ownCreateSteps, 1) << "the manager's own creation steps still run";
    e.step(0.016f);
    EXPECT_TRUE(engine::ObjectRef(secondObj)) << "the refused manager is not removed";

    // Removing the refused one leaves the first registered.
    e.destroy(secondObj);
    // The queued removal happens in this step. The refused manager goes through the same teardown
    // as a registered one, and that must not clear a slot holding another instance.
    e.step(0.016f);
    EXPECT_EQ(TestManager::Instance(), &first);
}

TEST(Singleton, SceneReloadReplacesTheManagerWithoutError) {
    engine::Engine e(testhelp::quietOptions());
    e.scenes().registerScene(1, "Game", [](engine::Engine& en) {
        en.createObject("Manager").addComponent<TestManager>();
    });
    e.scenes().loadNow(1);
    // By reference, not address: the allocator may well put the new manager where the old one was.
    const engine::Ref<TestManager> before(TestManager::Instance());
    ASSERT_TRUE(before);

    e.scenes().loadScene(1);
    e.step(0.016f);
    const engine::Ref<TestManager> after(TestManager::Instance());
    ASSERT_TRUE(after);
    EXPECT_FALSE(before) << "the first scene's manager is gone";
    EXPECT_NE(after.id(), before.id());
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0u);
}

TEST(Singleton, RegistrationIsDroppedWhenTheEngineGoesAway) {
    {
        engine::Engine e(testhelp::quietOptions());
        e.createObject("Manager").addComponent<TestManager>();
        // Shows that the slot was filled, so the checks after the block cannot pass on a
        // registration that never happened.
        ASSERT_TRUE(TestManager::IsInitialized());
    }
    EXPECT_FALSE(TestManager::IsInitialized());
    EXPECT_EQ(TestManager::Instance(), nullptr);
}

}  // namespace
