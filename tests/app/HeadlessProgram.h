#pragma once
// Runs the real headless program on a script in a fresh data directory, the way a person or CI
// would, and reads what it left: its dump lines, its standard error, its exit status, the stored
// progress and the analytics lines.

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "helpers/TempDir.h"

namespace testing_app {

struct ProgramRun {
    int status = -1;  // exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
    std::vector<nlohmann::json> dumps;  // of a script: every stdout line, parsed (a bad line fails)

    // The dump with this label (the test fails when there is none).
    const nlohmann::json& dump(const std::string& label) const;
};

// A temporary directory removed with its contents at the end.
using testhelp::TempDir;

// The directory of the scenario scripts in the source tree.
std::filesystem::path scriptDir();

// `velmora` (or another of the build's programs) with these arguments; `input` is its standard
// input.
ProgramRun runProgram(const std::vector<std::string>& args, const std::string& input = "",
                      const std::string& program = VELMORA_BINARY);

// `velmora --headless --script - --data-dir DIR [extra]` on the script text.
ProgramRun runScript(const std::filesystem::path& dataDir, const std::string& script,
                     const std::vector<std::string>& extra = {});

// The text of a scenario script file under tests/app/scripts/.
std::string scenario(const std::string& fileName);

// analytics.jsonl of a data directory, one parsed event a line (empty when there is no file).
std::vector<nlohmann::json> analyticsLines(const std::filesystem::path& dataDir);
// The events with this name.
std::vector<nlohmann::json> events(const std::vector<nlohmann::json>& lines,
                                   const std::string& name);

}  // namespace testing_app
