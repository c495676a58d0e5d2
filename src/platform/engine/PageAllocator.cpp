/*
 * Maps private anonymous memory straight from the system, and tracks the bytes now mapped and
 * their peak in two process-wide atomics that map() and unmap() update. unmap() must be given the
 * size that was mapped.
 */
#include "platform/engine/PageAllocator.h"

#include <sys/mman.h>

#include <atomic>

namespace engine::pages {
namespace {

std::atomic<std::size_t> mapped{0};
std::atomic<std::size_t> peak{0};

}  // namespace

void* map(std::size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const std::size_t now = mapped.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    std::size_t high = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads high with the current peak, so the loop stops once another thread
    // has recorded at least as much.
    while (now > high && !peak.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
    }
    return p;
}

void unmap(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    munmap(p, bytes);
    mapped.fetch_sub(bytes, std::memory_order_relaxed);
}

std::size_t mappedBytes() noexcept {
    return mapped.load(std::memory_order_relaxed);
}

std::size_t peakMappedBytes() noexcept {
    return peak.load(std::memory_order_relaxed);
}

void resetPeak() noexcept {
    peak.store(mapped.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

}  // namespace engine::pages
