// docs/automation.md lists every clickable control by name: this keeps that list equal to what
// the scenes hold, as `velmora --headless --list-controls` reports it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "HeadlessProgram.h"

namespace {

using Control = std::pair<int, std::string>;  // scene, object name

// Reads the table rows between the two marker lines, which must match exactly, without trailing
// spaces. A file that cannot be opened gives an empty set.
std::set<Control> documentedControls(const std::filesystem::path& doc) {
    std::ifstream in(doc);
    std::set<Control> controls;
    bool inList = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "<!-- controls:begin -->") inList = true;
        if (line == "<!-- controls:end -->") inList = false;
        // | `Name` | scene | what it does |
        if (!inList || line.rfind("| `", 0) != 0) continue;
        // The name starts at index 3, after the opening "| `". In "| `Play` | 1 | starts |" the
        // closing backtick is at 7 and the next bar at 9, giving "Play" and scene 1.
        const std::size_t end = line.find('`', 3);
        const std::size_t bar = line.find('|', end);
        // A row without a closing backtick or a following bar is skipped, not reported.
        if (end == std::string::npos || bar == std::string::npos) continue;
        const int scene = std::atoi(line.c_str() + bar + 1);
        EXPECT_TRUE(controls.emplace(scene, line.substr(3, end - 3)).second)
            << "listed twice: " << line;
    }
    return controls;
}

TEST(AutomationDoc, ListsExactlyTheControlsTheScenesHold) {
    // Three steps up from this source file lead to the root that holds docs.
    const auto doc = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                     "docs" / "automation.md";
    const std::set<Control> documented = documentedControls(doc);
    ASSERT_FALSE(documented.empty()) << "no controls list in " << doc;

    const testing_app::ProgramRun run = testing_app::runProgram({"--headless", "--list-controls"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::set<Control> actual;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        // The program prints the scene number, a tab and then the object name.
        const std::size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        actual.emplace(std::stoi(line.substr(0, tab)), line.substr(tab + 1));
    }
    // A floor on the count, so that a listing cut short is caught here before the comparison.
    ASSERT_GT(actual.size(), 20u) << run.out;

    // Comparing in both directions tells a control the document lacks from one it still lists
    // after its removal.
    for (const Control& c : actual)
        EXPECT_TRUE(documented.count(c))
            << "docs/automation.md lacks the control `" << c.second << "` of scene " << c.first;
    for (const Control& c : documented)
        EXPECT_TRUE(actual.count(c)) << "docs/automation.md lists `" << c.second << "` (scene "
                                     << c.first << "), which the scenes no longer have";
}

}  // namespace
