// Audio files whose headers lie: loading one must cost memory in proportion to what the file
// holds, not to what its header claims.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "AudioFiles.h"
#include "platform/engine/AudioLoader.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long virtualKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    return pages * (sysconf(_SC_PAGESIZE) / 1024);
}

// A short FLAC file whose stream header claims half an hour at 384 kHz on 8 channels.
std::string flacClaimingHalfAnHour(const audiotest::ScratchDir& dir) {
    const auto real = dir / "real.flac";
    EXPECT_TRUE(audiotest::writeSine(real, SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                     {.hz = 440, .rate = 8000, .channels = 1, .seconds = 0.05}));
    std::ifstream in(real, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.substr(0, 4), "fLaC");
    // The stream info block follows the marker and its 4-byte block header; its bytes 10 to 17
    // hold the rate (20 bits), channels - 1 (3), bits per sample - 1 (5) and total frames (36).
    const std::uint64_t rate = 384000, channels = 8, bits = 16, frames = 691'000'000;
    const std::uint64_t packed = rate << 44 | (channels - 1) << 41 | (bits - 1) << 36 | frames;
    for (int i = 0; i < 8; ++i)
        bytes[18 + i] = static_cast<char>(packed >> (8 * (7 - i)));
    const auto lying = dir / "lying.flac";
    std::ofstream(lying, std::ios::binary) << bytes;
    return lying.string();
}

TEST(AudioLoaderFaults, AHeaderClaimingHoursCostsNoMoreMemoryThanTheFileHolds) {
    audiotest::ScratchDir dir;
    const std::string file = flacClaimingHalfAnHour(dir);
    ASSERT_LT(std::filesystem::file_size(file), 4096u);

    // In a child, so its memory can be measured (and capped) on its own. Under the address
    // sanitizer a reservation shows in the resident size (its shadow is written); without it,
    // an address-space cap makes an oversized reservation fail, as on a small device.
    const long residentBefore = residentKilobytes();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!kAddressSanitizer) {
            const rlim_t cap = static_cast<rlim_t>(virtualKilobytes() + 1024 * 1024) * 1024;
            const rlimit limit{cap, cap};
            setrlimit(RLIMIT_AS, &limit);
        }
        std::string error;
        const auto clip = engine::loadAudioClip(file, &error);
        _exit(clip || !error.empty() ? 0 : 3);
    }
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status)) << "loading the file killed the program (signal "
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a refused file came without a reason";
    EXPECT_LT(usage.ru_maxrss - residentBefore, 256 * 1024)
        << "peak resident kilobytes grew by " << usage.ru_maxrss - residentBefore;
}

}  // namespace
