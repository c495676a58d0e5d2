#pragma once
// Contract checks. A broken promise between our own parts (a null reference dereferenced, a
// layer out of range, a lock-free queue used from a second thread) is a programmer error: in the
// builds we test with it stops the program at once, naming the place and the promise. Bad data
// from outside (files, the store, scripts, devices) is never asserted: it is logged and the game
// goes on (CONVENTIONS.md).
//
// On where NDEBUG is not set (the sanitized debug build) and wherever the build turns on the
// CMake option VELMORA_CONTRACTS, which defines VELMORA_CONTRACTS for every target at once: the
// checks sit in inline code, so all of one program must agree on them. Off in the optimised
// player's build, whose callers keep a defined fallback where one is cheap.

#if !defined(NDEBUG) || defined(VELMORA_CONTRACTS)
#define VELMORA_CONTRACTS_ON 1
#else
#define VELMORA_CONTRACTS_ON 0
#endif

namespace engine::detail {
// Writes "file:line: contract broken: message (condition)" to stderr and aborts.
[[noreturn]] void contractBroken(const char* file, int line, const char* condition,
                                 const char* message) noexcept;
}  // namespace engine::detail

#if VELMORA_CONTRACTS_ON
#define VELMORA_ASSERT(condition, message) \
    ((condition) ? static_cast<void>(0)    \
                 : ::engine::detail::contractBroken(__FILE__, __LINE__, #condition, message))
#else
// Not evaluated, but still compiled, so a check cannot rot in the builds that skip it.
#define VELMORA_ASSERT(condition, message) \
    static_cast<void>(sizeof((condition) ? (message) : (message)))
#endif
