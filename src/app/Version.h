#pragma once
// What `velmora --version` prints, from either front end: the project's version of
// CMakeLists.txt's project().

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "unknown"
#endif

namespace app {

inline constexpr const char* kVersionLine = "velmora " VELMORA_VERSION;

}  // namespace app
