#pragma once
// Big buffers outside malloc: a block of kMappedBytes or more is a mapping of its own (mmap),
// unmapped the moment it is freed, so resident memory falls by its size whichever thread made or
// freed it. Decoded songs are megabytes each. From malloc, once one big mapped block has been
// freed glibc raises its mmap threshold (up to 32 MB), later songs come from the arena of the
// thread that decoded them, and their room is kept there after the free: how much stays resident
// then hangs on which thread decoded what, and when. Smaller blocks go through operator new.

#include <cstddef>
#include <new>

namespace engine {

namespace pages {

inline constexpr std::size_t kMappedBytes = 256 * 1024;

// A mapping of at least `bytes`; std::bad_alloc when the system has none, as operator new.
void* map(std::size_t bytes);
void unmap(void* p, std::size_t bytes) noexcept;

// Bytes mapped and not yet unmapped, from every thread; and the most there were since
// resetPeak(): what the tests and benchmarks hold the songs' memory to.
std::size_t mappedBytes() noexcept;
std::size_t peakMappedBytes() noexcept;
void resetPeak() noexcept;

}  // namespace pages

template <class T>
class PageAllocator {
  public:
    using value_type = T;

    PageAllocator() noexcept = default;
    template <class U>
    PageAllocator(const PageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= pages::kMappedBytes) return static_cast<T*>(pages::map(bytes));
        return static_cast<T*>(::operator new(bytes));
    }
    // A vector frees with the count it allocated with, so the size tells which way it came.
    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= pages::kMappedBytes)
            pages::unmap(p, bytes);
        else
            ::operator delete(p);
    }

    template <class U>
    bool operator==(const PageAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace engine
