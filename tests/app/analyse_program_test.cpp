// `velmora --analyse FILE...` as a script would run it: one JSON line per file on standard
// output, and the exit status.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "HeadlessProgram.h"
#include "music/SongFiles.h"

namespace {

using testing_app::runProgram;

TEST(AnalyseProgram, PrintsOneLinePerFileAndSaysWhetherEveryFileGotATempo) {
    testing_app::TempDir dir;
    const auto song = dir.path() / "my song.wav";
    // Named like an option: after --analyse it is still a file.
    const auto dashed = dir.path() / "--help.wav";
    musictest::writeSong(song, 123.7);
    musictest::writeSong(dashed, 90.0);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::size_t lines;
    };
    const std::vector<Case> cases = {
        {{"--analyse", song.string()}, 0, 1},
        {{"--headless", "--analyse", song.string(), dashed.string()}, 0, 2},
        {{"--analyse", song.string(), (dir.path() / "missing.ogg").string()}, 1, 2},
        {{"--analyse"}, 2, 0},
        {{"--seed", "3", "--analyse", song.string()}, 2, 0},
    };
    for (const Case& c : cases) {
        const testing_app::ProgramRun run = runProgram(c.args);
        std::string joined;
        for (const std::string& a : c.args)
            joined += a + " ";
        EXPECT_EQ(run.status, c.status) << joined << "\n" << run.err;
        std::istringstream out(run.out);
        std::size_t n = 0;
        for (std::string line; std::getline(out, line); ++n) {
            const auto j = nlohmann::json::parse(line, nullptr, false);
            ASSERT_FALSE(j.is_discarded()) << line;
            EXPECT_TRUE(j.contains("file")) << line;
            if (n == 0 && c.status != 2) {
                EXPECT_NEAR(j["bpm"].get<double>(), 123.7, 1.237) << line;
            }
        }
        EXPECT_EQ(n, c.lines) << joined << "\n" << run.out;
        if (c.status == 2) {
            EXPECT_FALSE(run.err.empty()) << joined;
        }
    }
}

}  // namespace
