#pragma once
// The state of the game as one JSON line, for scripts and the tests that read them: where the
// game is (scene, run state, mode), the run's counters, the time scale, which panels show, the
// texts on screen, the tutorial markers and every stored key with its value. Nothing in it comes
// from the wall clock, so the same seed and script give the same bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace app {

// What the runner adds to a dump about itself.
struct RunnerState {
    std::int64_t frame = 0;  // frames stepped since the script began
    bool botOn = false;
    float botError = 0.0f;
    int botLandings = 0;
    int botPerfect = 0;
    int botMisses = 0;
};

// Whether an object counts as a panel in the dump: an interface rectangle that is not itself a
// control or a text, named as a panel, menu, screen, tutorial and the like (see
// docs/automation.md for the words).
bool isPanel(const engine::GameObject& object);

std::string stateDump(engine::Engine& e, const RunnerState& runner, std::string_view label);

}  // namespace app
