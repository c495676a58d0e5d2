#pragma once
// Heap allocations counted through a global replacement of operator new and delete. Counting is
// off unless a benchmark turns it on around the code it measures, so the benchmark library's
// own bookkeeping never shows up in the figures.
//
// To find where a counted allocation comes from, break on allocationCounted in a debugger:
//     gdb -ex 'break allocationCounted' -ex run --args velmora_bench --benchmark_filter=...

#include <cstddef>
#include <cstdint>

namespace bench {

struct AllocationTotals {
    std::uint64_t allocations = 0;
    std::uint64_t bytes = 0;
    std::uint64_t frees = 0;
};

class AllocationCounter {
  public:
    static void setCounting(bool on);
    static bool counting();
    // Totals counted since the program started (only while counting was on).
    static AllocationTotals totals();

    // Counting on for the life of the scope.
    class Scope {
      public:
        Scope() { setCounting(true); }
        ~Scope() { setCounting(false); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };
};

}  // namespace bench

// Called for every counted allocation; never inlined, so a debugger can stop on it.
extern "C" void allocationCounted(std::size_t bytes);
