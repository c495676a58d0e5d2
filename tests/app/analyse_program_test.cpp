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

// The tempo report's file mode: a file the analysis could not even run on (too short, silent)
// fails with its reason, as a missing one does; "no steady beat" is an answer, not a failure.
TEST(TempoReportProgram, FailsForAFileItCouldNotAnalyse) {
    testing_app::TempDir dir;
    const auto song = dir.path() / "song.wav";
    const auto shortSong = dir.path() / "short.wav";
    const auto silent = dir.path() / "silent.wav";
    const auto noise = dir.path() / "noise.wav";
    musictest::writeSong(song, 123.7);
    musictest::writeSong(shortSong, 120.0, nullptr, 1.0);
    musictest::writeWav(silent, std::vector<float>(2 * 44100 * 10, 0.0f));
    musictest::writeNoBeat(noise);
    struct Case {
        std::vector<std::string> files;
        int status;
        const char* reason;  // on standard error, when it fails
    };
    const std::vector<Case> cases = {
        {{song.string()}, 0, nullptr},
        {{noise.string()}, 0, nullptr},
        {{song.string(), shortSong.string()}, 1, "not analysed: too short"},
        {{silent.string()}, 1, "not analysed: silent"},
        {{(dir.path() / "missing.ogg").string()}, 1, nullptr},
    };
    for (const Case& c : cases) {
        const testing_app::ProgramRun run = runProgram(c.files, "", VELMORA_TEMPO_ACCURACY);
        SCOPED_TRACE(c.files.back());
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        if (c.reason) {
            EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        }
    }
}

}  // namespace

namespace {

// A song a player brought plays in the demo by its name: from --music DIR, and from the data
// directory's "Music", where its analysis is remembered for the next start.
TEST(MusicFolders, TheDemoPlaysAnImportedSongByName) {
    testing_app::TempDir dir;
    const auto given = dir.path() / "given";
    const auto data = dir.path() / "data";
    std::filesystem::create_directories(given);
    std::filesystem::create_directories(data / "Music");
    musictest::writeSong(given / "first.wav", 123.7, "Given Song");
    musictest::writeSong(data / "Music" / "second.wav", 97.3);
    musictest::writeText(data / "Music" / "broken.ogg", "not audio");
    musictest::writeNoBeat(data / "Music" / "hiss.wav");
    const std::vector<std::string> demo = {"--headless", "--demo", "--frames", "600"};
    struct Case {
        std::vector<std::string> extra;
        const char* song;
        int bpm;
    };
    const std::vector<Case> cases = {
        {{"--music", given.string(), "--song", "Given Song"}, "Given Song", 124},
        {{"--data-dir", data.string(), "--song", "second"}, "second", 97},
        // No steady beat: never a track at a made-up tempo, the silent demo beat instead.
        {{"--data-dir", data.string(), "--song", "hiss"}, "Demo Beat", 120},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = demo;
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const testing_app::ProgramRun run = runProgram(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const auto line = nlohmann::json::parse(run.out, nullptr, false);
        ASSERT_FALSE(line.is_discarded()) << run.out;
        EXPECT_EQ(line["song"], c.song) << run.err;
        EXPECT_EQ(line["bpm"], c.bpm);
        EXPECT_GT(line["landings"].get<int>(), 5);
        EXPECT_EQ(line["misses"], 0);
    }
    // The broken file was named once; the analysis is in the data directory for next time.
    const testing_app::ProgramRun again =
        runProgram({"--headless", "--demo", "--frames", "60", "--data-dir", data.string(), "--song",
                    "second"});
    EXPECT_NE(again.err.find("broken.ogg"), std::string::npos) << again.err;
    EXPECT_TRUE(std::filesystem::exists(data / "music_cache.json"));
}

}  // namespace
