#pragma once
// The headless demo: the track and the player on a song (the bundled 120 BPM one unless told
// otherwise), driven by the autoplay bot for a number of frames at a fixed delta. Misses are
// revived after a second while the run rules offer a revive.

#include <cstdint>
#include <string>

namespace engine {
class Store;
}

namespace app {

struct DemoOptions {
    std::uint64_t seed = 1;
    std::int64_t frames = 3600;
    int fps = 60;
    int gameMode = 0;
    std::string song = "Neon Steps";  // a record of the "Songs" folder
    engine::Store* store = nullptr;   // null: a store that lives as long as the demo
};

struct DemoResult {
    std::int64_t frames = 0;
    int landings = 0;
    int perfect = 0;
    int misses = 0;
    int platformsInList = 0;
    float z = 0.0f;
    std::size_t errors = 0;
    std::string song;  // the song played
    int bpm = 0;
};

DemoResult runDemo(const DemoOptions& options);
std::string toJson(const DemoOptions& options, const DemoResult& result);

}  // namespace app
