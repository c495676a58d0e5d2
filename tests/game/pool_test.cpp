/*
 * Drives a pool of template copies through taking and returning items, reading its queue directly
 * to see what is waiting. Each test gets its own quiet engine, and makePool returns a pool that
 * has already filled itself, so no frame needs to run first.
 */
#include <gtest/gtest.h>

#include "helpers/QuietEngine.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "track/Pool.h"

namespace {

engine::TemplateRef itemTemplate(const char* name) {
    return engine::makeTemplate(name, [](engine::GameObject& r) {
        r.addComponent<engine::Animator>().declareTrigger("Perfect");
    });
}

class PoolTest : public ::testing::Test {
  protected:
    engine::Engine e{testhelp::quietOptions()};

    game::Pool& makePool(int startAmount, std::vector<engine::TemplateRef> templates) {
        // Hooks wait until this scope closes, so the pool fills itself only after both fields
        // below are set.
        engine::Engine::Construction scope(e);
        game::Pool& pool = e.createObject("Pool").addComponent<game::Pool>();
        pool.startAmount = startAmount;
        pool.itemTemplate = std::move(templates);
        return pool;
    }
};

TEST_F(PoolTest, MakesItsStartAmountInactiveAsChildren) {
    // The start amount is the total across templates: 4 with two templates gives 4 items, not 8.
    game::Pool& pool = makePool(4, {itemTemplate("A"), itemTemplate("B")});
    EXPECT_EQ(pool.poolQueue.size(), 4u);
    EXPECT_EQ(pool.transform().childCount(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(pool.poolQueue.at(i)->activeSelf());
        EXPECT_EQ(pool.poolQueue.at(i)->transform().parent(), &pool.transform());
    }
}

TEST_F(PoolTest, HandsOutOldestFirstAndGrowsOneAtATimeWhenDry) {
    game::Pool& pool = makePool(2, {itemTemplate("A")});
    engine::GameObject* first = pool.poolQueue.at(0).get();
    engine::GameObject* a = pool.GetItem();
    EXPECT_EQ(a, first);
    EXPECT_TRUE(a->activeSelf());
    // Takes the second of two items, so the next call has to make a third, which goes straight out
    // without entering the queue.
    pool.GetItem();
    EXPECT_TRUE(pool.poolQueue.empty());
    engine::GameObject* made = pool.GetItem();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->activeSelf());
    // Items handed out stay children of the pool: 2 at the start plus 1 made.
    EXPECT_EQ(pool.transform().childCount(), 3u);
    EXPECT_TRUE(pool.poolQueue.empty());
}

TEST_F(PoolTest, ReturnRenamesResetsPerfectAndLeavesTheItemActive) {
    game::Pool& pool = makePool(1, {itemTemplate("A")});
    engine::GameObject* item = pool.GetItem();
    item->setName("Start");
    item->getComponent<engine::Animator>()->setTrigger("Perfect");
    pool.ReturnItem(*item);
    EXPECT_EQ(item->name(), "A");
    EXPECT_FALSE(item->getComponent<engine::Animator>()->isTriggerSet("Perfect"));
    EXPECT_TRUE(item->activeSelf());
    // The queue was empty before the return, so getting the same pointer shows the item was queued
    // again.
    EXPECT_EQ(pool.GetItem(), item);
}

TEST_F(PoolTest, APoolWithoutTemplatesSaysSoAndGivesNothing) {
    game::Pool& pool = makePool(3, {});
    EXPECT_TRUE(pool.poolQueue.empty());
    EXPECT_EQ(pool.GetItem(), nullptr);
    EXPECT_TRUE(e.log().contains(engine::LogLevel::Error, "has no item templates"));
}

}  // namespace
