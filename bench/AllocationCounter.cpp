/*
 * Sends the program's global new and delete through malloc, posix_memalign and free, tallying
 * requests on the way while one shared flag is on. The operators at the end are thin shells: the
 * throwing forms turn a null from the allocate helpers into bad_alloc, the nothrow forms hand it
 * back, and the delete forms meet in release. The tallies only grow, so a caller measures a
 * stretch of code by subtracting two totals() readings.
 */
#include "AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Relaxed atomics: the figures are read on the benchmark's thread, but a library thread that
// allocates while counting is on must not make the counter itself a data race.
std::atomic<bool> gCounting{false};
// Constant-initialised, so an operator new run from another static object's constructor already
// finds valid counters.
std::atomic<std::uint64_t> gAllocations{0};
// Sums the sizes asked for: a zero-byte request adds 0 although malloc is given 1, and alignment
// padding is left out.
std::atomic<std::uint64_t> gBytes{0};
// May exceed gAllocations, since a block made while counting was off still counts when freed while
// it is on.
std::atomic<std::uint64_t> gFrees{0};

// Runs once per request, before memory is sought, so handler retries don't count twice and a
// failed request still counts. Nothing here may use operator new, which would re-enter this
// function.
void noteAllocation(std::size_t bytes) {
    if (!gCounting.load(std::memory_order_relaxed)) return;
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    gBytes.fetch_add(bytes, std::memory_order_relaxed);
    allocationCounted(bytes);
}

void noteFree(void* p) {
    if (p && gCounting.load(std::memory_order_relaxed))
        gFrees.fetch_add(1, std::memory_order_relaxed);
}

void* allocate(std::size_t bytes) {
    noteAllocation(bytes);
    for (;;) {
        // malloc(0) may return null, which would pass for exhaustion; new must give a real pointer
        // even for zero bytes.
        if (void* p = std::malloc(bytes ? bytes : 1)) return p;
        // Fetched anew each round because a handler may install another or remove itself; with
        // none left the loop ends in null.
        std::new_handler handler = std::get_new_handler();
        if (!handler) return nullptr;
        handler();
    }
}

void* allocateAligned(std::size_t bytes, std::align_val_t alignment) {
    noteAllocation(bytes);
    // posix_memalign rejects alignments below a pointer's size: with 8-byte pointers, a request
    // for 4 becomes 8.
    const auto align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    for (;;) {
        void* p = nullptr;
        if (posix_memalign(&p, align, bytes ? bytes : 1) == 0) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) return nullptr;
        handler();
    }
}

void* allocateOrThrow(std::size_t bytes) {
    if (void* p = allocate(bytes)) return p;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow(std::size_t bytes, std::align_val_t alignment) {
    if (void* p = allocateAligned(bytes, alignment)) return p;
    throw std::bad_alloc();
}

// Plain free suits blocks from both malloc and posix_memalign, so the delete forms can ignore size
// and alignment.
void release(void* p) noexcept {
    noteFree(p);
    std::free(p);
}

}  // namespace

extern "C" [[gnu::noinline]] void allocationCounted(std::size_t bytes) {
    // Keeps the call (and so the debugger's stop) in an optimised build.
    asm volatile("" : : "r"(bytes) : "memory");
}

namespace bench {

// A plain flag, not a depth: when an inner Scope ends, counting stops for the outer one too.
void AllocationCounter::setCounting(bool on) {
    gCounting.store(on, std::memory_order_relaxed);
}
bool AllocationCounter::counting() {
    return gCounting.load(std::memory_order_relaxed);
}

// Three separate loads, not one snapshot; allocations counted on another thread meanwhile can fall
// between them.
AllocationTotals AllocationCounter::totals() {
    return AllocationTotals{gAllocations.load(std::memory_order_relaxed),
                            gBytes.load(std::memory_order_relaxed),
                            gFrees.load(std::memory_order_relaxed)};
}

}  // namespace bench

// The replaceable global allocation functions, every form.

void* operator new(std::size_t n) {
    return allocateOrThrow(n);
}
void* operator new[](std::size_t n) {
    return allocateOrThrow(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return allocateAlignedOrThrow(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return allocateAlignedOrThrow(n, a);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocateAligned(n, a);
}

void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    release(p);
}
