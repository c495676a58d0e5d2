#pragma once
// What a player would meet on the screen of one state dump, checked against its "layout": every
// clickable control lies inside the 540x960 screen, a finger reaches it at its centre, it is clear
// of every visible banner, and no text lies over another. A control behind a panel or overlay
// that fills the screen is out of the player's sight and reach by design, so it is left out; the
// dump lists only the texts that show (none beneath such a screen).

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "HeadlessProgram.h"

namespace testing_app {

// One line per fault, naming the dump's label and what is involved; empty when the layout holds.
std::vector<std::string> layoutFaults(const nlohmann::json& dump);

// Every dump of a run, checked.
void expectSoundLayout(const ProgramRun& run);

}  // namespace testing_app
