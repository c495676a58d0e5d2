#pragma once
// The engine options most tests want: the log kept for the test to read but not echoed to the
// terminal, and a fixed seed.

#include <cstdint>

#include "platform/engine/Engine.h"

namespace testhelp {

inline engine::EngineOptions quietOptions(std::uint64_t seed = 1) {
    engine::EngineOptions o;
    o.seed = seed;
    o.echoLog = false;
    return o;
}

}  // namespace testhelp
