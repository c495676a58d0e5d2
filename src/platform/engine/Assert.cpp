/*
 * Prints the broken promise to stderr and flushes it before abort, which need not flush open
 * streams itself.
 */
#include "platform/engine/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace engine::detail {

void contractBroken(const char* file, int line, const char* condition,
                    const char* message) noexcept {
    std::fprintf(stderr, "%s:%d: contract broken: %s (%s)\n", file, line, message, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace engine::detail
