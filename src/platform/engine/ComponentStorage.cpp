// The kept memory of removed components (Component.h): free lists by size, in steps of 16 bytes,
// one set in common and one for each reserve. Each block starts with a header naming the
// reserve it was taken for, so it goes back there whoever frees it. Blocks are never given back
// to the heap; the lists hold at most as many as were ever alive at once. Components are made on
// the main thread, but a lock keeps a stray one elsewhere sound.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

#include "platform/engine/Component.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VELMORA_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define VELMORA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define VELMORA_POISON(p, n) ((void)(p), (void)(n))
#define VELMORA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {
namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kLargestKept = 1024;  // larger components are rare: plain heap
constexpr std::size_t kClasses = kLargestKept / kStep + 1;

struct FreeBlock {
    FreeBlock* next;
};

// Before each kept block's component; 16 bytes, so the component keeps the heap's alignment.
struct alignas(16) Header {
    ComponentReserve* home;
};
static_assert(sizeof(Header) == kStep);

struct Lists {
    std::array<FreeBlock*, kClasses> heads{};
};

}  // namespace

class ComponentReserve {
  public:
    Lists lists;
    bool held = false;
    ComponentReserve* nextUnused = nullptr;
};

namespace {

struct Storage {
    std::mutex lock;
    Lists common;
    ComponentReserve* unused = nullptr;
};

// Made once and never freed: components in statics may be removed at exit, after any
// ordinary static would be gone.
Storage& storage() {
    static auto* s = new Storage();
    return *s;
}

thread_local ComponentReserve* current = nullptr;

std::size_t classOf(std::size_t size) {
    return (size + kStep - 1) / kStep;
}

FreeBlock* pop(Lists& lists, std::size_t c) {
    FreeBlock* b = lists.heads[c];
    if (b) {
        VELMORA_UNPOISON(b, sizeof(Header) + c * kStep);
        lists.heads[c] = b->next;
    }
    return b;
}

void push(Lists& lists, std::size_t c, void* block) {
    auto* b = static_cast<FreeBlock*>(block);
    b->next = lists.heads[c];
    lists.heads[c] = b;
    // Poisoned while kept, so a use after removal still shows in a sanitized build.
    VELMORA_POISON(reinterpret_cast<char*>(b) + sizeof(FreeBlock),
                   sizeof(Header) + c * kStep - sizeof(FreeBlock));
}

}  // namespace

void* Component::operator new(std::size_t size) {
    const std::size_t c = classOf(size);
    if (c >= kClasses) return ::operator new(size);
    Storage& s = storage();
    ComponentReserve* home = current;
    void* block = nullptr;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (home) block = pop(home->lists, c);
        if (!block) block = pop(s.common, c);
    }
    if (!block) block = ::operator new(sizeof(Header) + c * kStep);
    auto* header = ::new (block) Header{home};
    return header + 1;
}

void Component::operator delete(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t c = classOf(size);
    if (c >= kClasses) {
        ::operator delete(
            block);  // unsized: clang declares the sized form only with -fsized-deallocation
        return;
    }
    Header* header = static_cast<Header*>(block) - 1;
    Storage& s = storage();
    std::lock_guard<std::mutex> hold(s.lock);
    ComponentReserve* home = header->home;
    push(home && home->held ? home->lists : s.common, c, header);
}

namespace componentMemory {

ComponentReserve* acquire() {
    Storage& s = storage();
    std::lock_guard<std::mutex> hold(s.lock);
    ComponentReserve* r = s.unused;
    if (r) {
        s.unused = r->nextUnused;
        r->nextUnused = nullptr;
    } else {
        r = new ComponentReserve();
    }
    r->held = true;
    return r;
}

void release(ComponentReserve* reserve) {
    if (!reserve) return;
    Storage& s = storage();
    std::lock_guard<std::mutex> hold(s.lock);
    for (std::size_t c = 0; c < kClasses; ++c)
        while (void* b = pop(reserve->lists, c))
            push(s.common, c, b);
    reserve->held = false;
    reserve->nextUnused = s.unused;
    s.unused = reserve;
}

std::size_t freeBlocks(const ComponentReserve* reserve) {
    if (!reserve) return 0;
    Storage& s = storage();
    std::lock_guard<std::mutex> hold(s.lock);
    std::size_t n = 0;
    for (const FreeBlock* head : reserve->lists.heads)
        for (const FreeBlock* b = head; b; b = b->next)
            ++n;
    return n;
}

Use::Use(ComponentReserve* reserve) : previous_(current) {
    current = reserve;
}

Use::~Use() {
    current = previous_;
}

}  // namespace componentMemory
}  // namespace engine
