// The queue between the game thread and the audio thread: order, the full and empty edges, and
// two threads at once on a queue small enough to be full and empty thousands of times (the
// ThreadSanitizer build runs this).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/engine/SpscQueue.h"

namespace {

using engine::SpscQueue;

TEST(SpscQueue, KeepsOrderAcrossWrapsAndRefusesWhenFullOrEmpty) {
    SpscQueue<int> q(3);
    EXPECT_EQ(q.capacity(), 4u) << "rounded up to a power of two";
    int out = -1;
    EXPECT_FALSE(q.pop(out));
    EXPECT_EQ(out, -1);
    int next = 0, expected = 0;
    for (int round = 0; round < 5; ++round) {  // past the end of the slots several times
        for (int i = 0; i < 4; ++i) {
            int v = next++;
            ASSERT_TRUE(q.push(std::move(v)));
        }
        int extra = 99;
        EXPECT_FALSE(q.push(std::move(extra)));
        EXPECT_EQ(extra, 99) << "a refused value is left with the caller";
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(q.pop(out));
            EXPECT_EQ(out, expected++);
        }
        EXPECT_FALSE(q.pop(out));
    }
}

// What the mixer relies on: a popped shared pointer leaves its slot empty, so nothing the popping
// side took is freed later by the pushing side's overwrite, and nothing is freed on the pop.
TEST(SpscQueue, APoppedSlotIsLeftEmpty) {
    SpscQueue<std::shared_ptr<int>> q(2);
    auto item = std::make_shared<int>(7);
    std::weak_ptr<int> watch = item;
    ASSERT_TRUE(q.push(std::move(item)));
    std::shared_ptr<int> out;
    ASSERT_TRUE(q.pop(out));
    EXPECT_EQ(watch.use_count(), 1) << "only the popped copy holds it";
    out.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(SpscQueue, TwoThreadsPassEveryItemOnceInOrder) {
    constexpr std::uint32_t kItems = 200000;
    SpscQueue<std::uint32_t> q(8);
    std::atomic<bool> outOfOrder{false};
    std::uint32_t received = 0;
    std::thread consumer([&] {
        std::uint32_t v = 0;
        while (received < kItems) {
            if (!q.pop(v)) {
                std::this_thread::yield();
                continue;
            }
            if (v != received) outOfOrder = true;
            ++received;
        }
    });
    for (std::uint32_t i = 0; i < kItems;) {
        std::uint32_t v = i;
        if (q.push(std::move(v)))
            ++i;
        else
            std::this_thread::yield();
    }
    consumer.join();
    EXPECT_EQ(received, kItems);
    EXPECT_FALSE(outOfOrder.load());
}

}  // namespace
