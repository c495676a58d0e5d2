#pragma once
// The headless program: the real scenes with no window and no audio device, stepped at a fixed
// delta, on the saved progress in a data directory. It either plays an automation script
// (docs/automation.md), or boots for some seconds and reports where it got to, or lists the
// controls the scenes hold.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/ExitStatus.h"

namespace app {

struct HeadlessOptions {
    std::uint64_t seed = 1;
    int fps = 60;
    std::string dataDir;     // empty: $XDG_DATA_HOME/velmora
    bool testBuild = false;  // --test-build: the scenes of a test build (GameManager's isTestApp)
};

// Plays `scriptText`; dump lines go to `out`, the reason for a failure to `err`.
int runScript(const HeadlessOptions& options, std::string_view scriptText, std::FILE* out,
              std::FILE* err);

// Boots the start scene into the game scene, runs `seconds` of frames and prints one JSON line.
int runBoot(const HeadlessOptions& options, std::int64_t seconds, std::FILE* out);

struct Control {
    int scene = 0;  // the scene in which the control first exists
    std::string name;
};
// Every object with a button in the two scenes (shown or not), once per name, by scene and name,
// as a test build holds them: its test controls included.
std::vector<Control> listControls();

}  // namespace app
