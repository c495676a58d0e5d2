#pragma once
// A bounded first-in first-out queue between exactly two threads: one pushes, one pops. Neither
// side locks or allocates after construction, so the audio thread can use it. A popped slot is
// left moved-from, never destroyed on the popping side: a queue of shared pointers therefore
// frees nothing on the thread that pops (the pushing thread overwrites an already empty slot).

#include <atomic>
#include <bit>
#include <cstddef>
#include <memory>
#include <utility>

namespace engine {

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
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == capacity_) return false;
        slots_[tail & (capacity_ - 1)] = std::move(value);
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer only. False when the queue is empty.
    bool pop(T& out) {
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
};

}  // namespace engine
