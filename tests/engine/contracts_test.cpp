// Contract checks: a broken promise between our own parts stops the program where contracts are
// checked, naming the place and the promise; kept promises pass untouched.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "Recorder.h"
#include "platform/engine/Assert.h"
#include "platform/engine/AudioRender.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SpscQueue.h"

namespace enginetest {
namespace {

using engine::Engine;
using engine::GameObject;
using engine::ObjectRef;
using engine::SpscQueue;

#define SKIP_WITHOUT_CONTRACTS() \
    if (!VELMORA_CONTRACTS_ON)   \
    GTEST_SKIP() << "contract checks are off in this build (NDEBUG without VELMORA_CONTRACTS)"

// An item whose first move once armed keeps its thread inside the queue's push or pop until let
// go, so that a second thread can be sent in at exactly that moment.
struct Gate {
    static inline std::atomic<bool> armed{false};
    static inline std::atomic<bool> held{false};
    static inline std::atomic<bool> letGo{false};

    Gate() = default;
    Gate(Gate&&) = default;
    Gate& operator=(Gate&&) noexcept {
        if (armed.exchange(false)) {
            held = true;
            while (!letGo.load())
                std::this_thread::yield();
        }
        return *this;
    }
    static void waitUntilHeld() {
        while (!held.load())
            std::this_thread::yield();
    }
};

struct BrokenPromise {
    const char* name;
    std::function<void()> breakIt;
    const char* says;  // a regular expression over what the check prints
};

void PrintTo(const BrokenPromise& p, std::ostream* os) {
    *os << p.name;
}

// Each breaks its promise on a fresh engine or queue of its own.
const BrokenPromise kBrokenPromises[] = {
    {"StarOnANullRef",
     [] {
         ObjectRef none;
         (void)(*none).name();
     },
     "Handle\\.h:[0-9]+: contract broken: Ref: \\* on a null or removed object"},
    {"ArrowOnARemovedObject",
     [] {
         Engine e(quietOptions());
         ObjectRef gone = e.createObject("gone");
         e.destroy(*gone);
         e.step(0.1f);
         (void)gone->name();
     },
     "Handle\\.h:[0-9]+: contract broken: Ref: -> on a null or removed object"},
    {"LayerAbove31",
     [] {
         Engine e(quietOptions());
         e.createObject("o").setLayer(32);
     },
     "GameObject\\.h:[0-9]+: contract broken: GameObject::setLayer: a layer is 0 to 31"},
    {"NegativeLayer",
     [] {
         Engine e(quietOptions());
         e.createObject("o").setLayer(-1);
     },
     "contract broken: GameObject::setLayer"},
    {"TwoThreadsPushAtOnce",
     [] {
         SpscQueue<Gate> q(4);
         Gate::armed = true;
         std::thread first([&] { q.push(Gate{}); });  // held inside its push
         Gate::waitUntilHeld();
         q.push(Gate{});
         Gate::letGo = true;
         first.join();
     },
     "SpscQueue\\.h:[0-9]+: contract broken: SpscQueue: two threads push at once"},
    {"TwoThreadsPopAtOnce",
     [] {
         SpscQueue<Gate> q(4);
         q.push(Gate{});
         q.push(Gate{});
         Gate::armed = true;
         std::thread first([&] {
             Gate out;
             q.pop(out);  // held inside its pop
         });
         Gate::waitUntilHeld();
         Gate out;
         q.pop(out);
         Gate::letGo = true;
         first.join();
     },
     "SpscQueue\\.h:[0-9]+: contract broken: SpscQueue: two threads pop at once"},
    {"HistoryReadWithWeightsOfAnotherLength",
     [] {
         engine::SourceChannel history;
         std::vector<float> out(8);
         const std::vector<float> weights(4, 1.0f);
         history.recent(0, out, weights);
     },
     "AudioRender\\.cpp:[0-9]+: contract broken: SourceChannel::recent: one weight per frame "
     "read, or none"},
};

class BrokenContracts : public testing::TestWithParam<BrokenPromise> {};

TEST_P(BrokenContracts, StopTheProgramSayingWhereAndWhy) {
    SKIP_WITHOUT_CONTRACTS();
    // Re-executed rather than forked: some cases start a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(GetParam().breakIt(), GetParam().says);
}

INSTANTIATE_TEST_SUITE_P(Engine, BrokenContracts, testing::ValuesIn(kBrokenPromises),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(KeptContracts, PassUntouched) {
    Engine e(quietOptions());
    GameObject& o = e.createObject("o");
    o.setLayer(0);
    EXPECT_EQ(o.layer(), 0);
    o.setLayer(31);
    EXPECT_EQ(o.layer(), 31);
    ObjectRef live = o;
    EXPECT_EQ(&*live, &o);
    EXPECT_EQ(live->name(), "o");

    // One thread pushes and another pops, as the game thread and the device do, both sides
    // busy at once; then the popping side passes to this thread, as when a device stops and the
    // game thread renders.
    SpscQueue<int> q(2);
    int sum = 0;
    std::thread consumer([&] {
        int v = 0;
        for (int got = 0; got < 3;)
            if (q.pop(v)) {
                sum += v;
                ++got;
            } else {
                std::this_thread::yield();
            }
    });
    for (int v : {1, 2, 11})
        while (!q.push(std::move(v)))
            std::this_thread::yield();
    consumer.join();
    q.push(12);
    int last = 0;
    ASSERT_TRUE(q.pop(last));
    sum += last;
    EXPECT_EQ(sum, 1 + 2 + 11 + 12);
}

}  // namespace
}  // namespace enginetest
