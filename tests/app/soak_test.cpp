// Long play: two hours of game time at the 60 fps step, half an hour in each game mode, each in
// a program start of its own, the autoplay bot playing. The program's memory is sampled from the
// outside while it plays: after the warm-up (songs decoded, pools made) it must stay flat. Every
// run must end with the track holding exactly its platforms, every hop landed and no error.
//
// Release builds only: under the sanitizers the same play takes many minutes. scripts/test runs
// it on the release build.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr std::int64_t kFramesPerMode = 30 * 60 * 60;  // half an hour at 60 fps
constexpr int kPlatformsOnTheTrack = 7;
// Resident memory may move by this much after the warm-up: allocator noise, not growth.
constexpr long kFlatKilobytes = 1024;

long residentKilobytes(pid_t pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return -1;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Soak {
    nlohmann::json result;
    int status = -1;
    std::vector<long> resident;  // kilobytes, every 20 ms of play
};

Soak play(int mode) {
    Soak soak;
    char out[] = "/tmp/velmora-soak-XXXXXX";
    const int fd = mkstemp(out);
    const std::string frames = std::to_string(kFramesPerMode), modeText = std::to_string(mode);
    const pid_t child = fork();
    if (child == 0) {
        dup2(fd, STDOUT_FILENO);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        execl(VELMORA_BINARY, VELMORA_BINARY, "--headless", "--demo", "--frames", frames.c_str(),
              "--mode", modeText.c_str(), "--seed", "11", static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    for (;;) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            soak.status = status;
            break;
        }
        if (std::chrono::steady_clock::now() > give_up) {
            kill(child, SIGKILL);
            waitpid(child, &soak.status, 0);
            break;
        }
        if (const long kb = residentKilobytes(child); kb > 0) soak.resident.push_back(kb);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(out);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    close(fd);
    unlink(out);
    soak.result = nlohmann::json::parse(last.empty() ? "null" : last, nullptr, false);
    return soak;
}

TEST(Soak, TwoHoursOfPlayAcrossTheModesKeepMemoryFlatAndTheTrackWhole) {
    if (kSanitized) GTEST_SKIP() << "a release build runs this (scripts/test does)";
#ifndef NDEBUG
    GTEST_SKIP() << "a release build runs this (scripts/test does)";
#endif
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE("game mode " + std::to_string(mode));
        const Soak soak = play(mode);
        ASSERT_TRUE(WIFEXITED(soak.status) && WEXITSTATUS(soak.status) == 0)
            << "the program did not finish its half hour (status " << soak.status << ")";
        const nlohmann::json& r = soak.result;
        ASSERT_TRUE(r.is_object()) << "no result line";
        EXPECT_EQ(r.at("frames").get<std::int64_t>(), kFramesPerMode);
        EXPECT_EQ(r.at("errors").get<int>(), 0);
        EXPECT_EQ(r.at("platformsInList").get<int>(), kPlatformsOnTheTrack);
        EXPECT_EQ(r.at("misses").get<int>(), 0);
        // One hop per beat of the 120 BPM song: two landings a second, give or take the start;
        // the impossible mode's speed steps make hops ever quicker.
        const double landings = r.at("landings").get<double>();
        if (mode == 2)
            EXPECT_GT(landings, kFramesPerMode / 30.0);
        else
            EXPECT_NEAR(landings, kFramesPerMode / 30.0, kFramesPerMode / 300.0);

        // Flat after the first quarter of the play.
        ASSERT_GT(soak.resident.size(), 20u) << "too few memory samples";
        const std::size_t warm = soak.resident.size() / 4;
        const long settled = soak.resident[warm];
        const long peak = *std::max_element(soak.resident.begin() + warm, soak.resident.end());
        EXPECT_LE(peak - settled, kFlatKilobytes)
            << "resident memory grew from " << settled << " kB to " << peak << " kB";
        RecordProperty("mode" + std::to_string(mode) + "_resident_kb", static_cast<int>(peak));
        RecordProperty("mode" + std::to_string(mode) + "_growth_kb",
                       static_cast<int>(peak - settled));
    }
}

}  // namespace
