// The real game on saved progress that is not a store: the headless program starts, says what it
// found, keeps the file aside untouched, and plays on a fresh store that the next start reads.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../engine/AudioFiles.h"

namespace {

namespace fs = std::filesystem;

// Status is the raw value from waitpid, so it needs WIFEXITED and WEXITSTATUS to be read; -1
// stands until the child has been waited for.
struct Output {
    int status = -1;
    std::string out, err;
};

// Reads in binary mode so the bytes compare exactly. A file that cannot be opened gives an empty
// string, not an error.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the program to its end and collects what it printed. Output goes to files, not pipes, so
// the child cannot block on a full pipe while the parent sits in waitpid. Both files are truncated
// on each call, so a later run never shows an earlier run's lines.
Output runGame(const fs::path& dir, const fs::path& data, const std::string& script) {
    const fs::path scriptFile = dir / "script.txt", out = dir / "out.txt", err = dir / "err.txt";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the fork.
    std::ofstream(scriptFile) << script;
    const pid_t child = fork();
    if (child == 0) {
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, STDOUT_FILENO);
        dup2(e, STDERR_FILENO);
        execl(VELMORA_BINARY, VELMORA_BINARY, "--headless", "--script", scriptFile.c_str(),
              "--data-dir", data.c_str(), "--assets", (dir / "assets").c_str(),
              static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the exit handlers and stream buffers copied
        // from the test process, and 127 fails the callers' check for a zero exit.
        _exit(127);
    }
    Output result;
    waitpid(child, &result.status, 0);
    result.out = bytesOf(out);
    result.err = bytesOf(err);
    return result;
}

// Parses the last non-empty line. For "a\nb\n", end is 2 and start is 1, so substr(2, 3) yields
// "b\n", whose newline JSON ignores. Empty output parses to a discarded value, not an exception,
// which the callers' is_object check catches.
nlohmann::json lastDump(const Output& o) {
    const auto end = o.out.find_last_not_of('\n');
    const auto start = o.out.rfind('\n', end);
    return nlohmann::json::parse(o.out.substr(start == std::string::npos ? 0 : start + 1,
                                              end == std::string::npos ? 0 : end + 1),
                                 nullptr, false);
}

TEST(GameStoreFaults, GarbageProgressIsKeptAsideAndTheGamePlaysOnAFreshStore) {
    audiotest::ScratchDir dir;
    const fs::path songs = dir / "assets" / "Songs";
    fs::create_directories(songs);
    ASSERT_TRUE(audiotest::writeSine(songs / "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                     {.hz = 440, .rate = 8000, .channels = 1, .seconds = 20}));
    std::ofstream(songs / "tone.json") << R"({"name": "Tone", "audio": "tone.wav", "BPM": 120})";
    const fs::path data = dir / "data";
    fs::create_directories(data);
    const std::string garbage = "not a store at all, just what a broken copy left";
    std::ofstream(data / "progress.db", std::ios::binary) << garbage;

    const Output first = runGame(
        dir.path(), data, "wait scene 1 timeout 20\nadvance 10 frames\nclick ButtonClaim\ndump\n");
    ASSERT_TRUE(WIFEXITED(first.status) && WEXITSTATUS(first.status) == 0) << first.err;
    const nlohmann::json dump = lastDump(first);
    ASSERT_TRUE(dump.is_object()) << first.out;
    EXPECT_EQ(dump["stored"].value("Stars", -1), 10) << "the claim is stored on the fresh store";
    EXPECT_NE(first.err.find("[error] [Store]"), std::string::npos) << first.err;
    EXPECT_NE(first.err.find("moved aside"), std::string::npos) << first.err;

    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().filename().string().starts_with("progress.db.unreadable-"))
            aside.push_back(entry.path());
    // Must stop the test on failure, since front() below needs an element.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(bytesOf(aside.front()), garbage) << "the file is kept as it was";

    // This script claims nothing, so the balance has to come from what the first run stored.
    const Output second = runGame(dir.path(), data, "wait scene 1 timeout 20\ndump\n");
    ASSERT_TRUE(WIFEXITED(second.status) && WEXITSTATUS(second.status) == 0) << second.err;
    const nlohmann::json again = lastDump(second);
    ASSERT_TRUE(again.is_object()) << second.out;
    EXPECT_EQ(again["stored"].value("Stars", -1), 10) << "the next start reads the fresh store";
    EXPECT_EQ(second.err.find("[error]"), std::string::npos) << second.err;
}

}  // namespace
