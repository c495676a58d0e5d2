#pragma once
// A bounded first-in first-out queue between exactly two threads: one pushes, one pops. Neither
// side locks or allocates after construction, so the audio thread can use it. A popped slot is
// left moved-from, never destroyed on the popping side: a queue of shared pointers therefore
// frees nothing on the thread that pops (the pushing thread overwrites an already empty slot).
// One thread per side at a time is a promise of the callers, checked where contracts are
// (Assert.h).

#include <atomic>
#include <bit>
#include <cstddef>
#include <memory>
#include <utility>

#include "platform/engine/Assert.h"

namespace engine {

namespace detail {
// One side of a queue, used by one thread at a time. Where contracts are checked, a second thread
// entering while the first is inside stops the program; handing a side over once its thread has
// let go (a device that stopped, its frames then rendered by the game thread) is allowed.
class QueueSide {
  public:
#if VELMORA_CONTRACTS_ON
    void enter(const char* message) {
        VELMORA_ASSERT(!busy_.exchange(true, std::memory_order_acquire), message);
    }
    void leave() {
        busy_.store(false, std::memory_order_release);
    }

  private:
    std::atomic<bool> busy_{false};
#else
    void enter(const char*) {}
    void leave() {}
#endif
};

// A side in use for the length of one push or pop.
class SideInUse {
  public:
    SideInUse(QueueSide& side, const char* message) : side_(side) { side_.enter(message); }
    ~SideInUse() { side_.leave(); }
    SideInUse(const SideInUse&) = delete;
    SideInUse& operator=(const SideInUse&) = delete;

  private:
    QueueSide& side_;
};
}  // namespace detail

template <class T>
class SpscQueue {
  public:
    // Holds `capacity` items, rounded up to a power of two.
    explicit SpscQueue(std::size_t capacity)
        : capacity_(std::bit_ceil(capacity < 2 ? std::size_t{2} : capacity)),
          slots_(std::make_unique<T[]>(capacity_)) {}
    SpscQueue(const SpscQueue&) = delete;
    SpscQueue& operator=(const SpscQueue&) = delete;

    std::size_t capacity() const { return capacity_; }

    // Producer only. False, and `value` untouched, when the queue is full.
    bool push(T&& value) {
        const detail::SideInUse use(producer_, "SpscQueue: two threads push at once");
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == capacity_) return false;
        slots_[tail & (capacity_ - 1)] = std::move(value);
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer only. False when the queue is empty.
    bool pop(T& out) {
        const detail::SideInUse use(consumer_, "SpscQueue: two threads pop at once");
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        out = std::move(slots_[head & (capacity_ - 1)]);
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

  private:
    const std::size_t capacity_;
    std::unique_ptr<T[]> slots_;
    // Apart, so the two threads do not share a cache line for their own counters.
    alignas(64) std::atomic<std::size_t> head_{0};  // next slot to pop; the consumer's
    alignas(64) std::atomic<std::size_t> tail_{0};  // next slot to fill; the producer's
    [[no_unique_address]] detail::QueueSide producer_;
    [[no_unique_address]] detail::QueueSide consumer_;
};

}  // namespace engine
