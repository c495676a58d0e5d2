#pragma once
// The headless demo: the track and the player on a 120 BPM song, driven by the autoplay bot for
// a number of frames at a fixed delta. Misses are revived after a second so the run goes on.

#include <cstdint>
#include <string>

namespace app {

struct DemoOptions {
    std::uint64_t seed = 1;
    std::int64_t frames = 3600;
    int fps = 60;
    int gameMode = 0;
};

struct DemoResult {
    std::int64_t frames = 0;
    int landings = 0;
    int perfect = 0;
    int misses = 0;
    int platformsInList = 0;
    float z = 0.0f;
    std::size_t errors = 0;
};

DemoResult runDemo(const DemoOptions& options);
std::string toJson(const DemoOptions& options, const DemoResult& result);

}  // namespace app
