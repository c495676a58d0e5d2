// The kept memory of removed components (Component.h): free lists by size, in steps of 16 bytes.
// Blocks are never given back to the heap; the lists hold at most as many as were ever alive at
// once. Components are made on the main thread, but a lock keeps a stray one elsewhere sound.

#include <array>
#include <cstddef>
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

struct FreeBlock {
    FreeBlock* next;
};

struct Storage {
    std::mutex lock;
    std::array<FreeBlock*, kLargestKept / kStep + 1> lists{};
};

// Made once and never freed: components in statics may be removed at exit, after any
// ordinary static would be gone.
Storage& storage() {
    static auto* s = new Storage();
    return *s;
}

std::size_t classOf(std::size_t size) {
    return (size + kStep - 1) / kStep;
}

}  // namespace

void* Component::operator new(std::size_t size) {
    const std::size_t c = classOf(size);
    if (c >= storage().lists.size()) return ::operator new(size);
    Storage& s = storage();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (FreeBlock* b = s.lists[c]) {
            VELMORA_UNPOISON(b, c * kStep);
            s.lists[c] = b->next;
            return b;
        }
    }
    return ::operator new(c* kStep);
}

void Component::operator delete(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t c = classOf(size);
    if (c >= storage().lists.size()) {
        ::operator delete(
            block);  // unsized: clang declares the sized form only with -fsized-deallocation
        return;
    }
    Storage& s = storage();
    std::lock_guard<std::mutex> hold(s.lock);
    auto* b = static_cast<FreeBlock*>(block);
    b->next = s.lists[c];
    s.lists[c] = b;
    // Poisoned while kept, so a use after removal still shows in a sanitized build.
    VELMORA_POISON(reinterpret_cast<char*>(b) + sizeof(FreeBlock), c * kStep - sizeof(FreeBlock));
}

}  // namespace engine
