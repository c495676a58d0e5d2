#pragma once
// The track demo scene for the benchmarks: the track and the player on the 120 BPM demo song,
// with a director that starts the run on the first frame and revives the player a second after
// a miss, and optionally the autoplay bot steering through pointer input.

#include <cstdint>
#include <memory>

#include "platform/engine/Engine.h"

namespace game {
class LevelGenerator;
class Player;
}  // namespace game

namespace bench {

struct DemoRunOptions {
    std::uint64_t seed = 1;
    bool autoplay = true;  // the bot drags the pointer; without it the benchmark steers by hand
};

class DemoRun {
  public:
    explicit DemoRun(const DemoRunOptions& options = {});
    ~DemoRun();
    DemoRun(const DemoRun&) = delete;
    DemoRun& operator=(const DemoRun&) = delete;

    engine::Engine& engine() { return *engine_; }
    game::Player& player() { return *player_; }
    game::LevelGenerator& level() { return *level_; }

    int landings() const { return landings_; }
    int misses() const { return misses_; }

    // Put the player at the end of its hop, above the centre of its target platform, so that
    // its next update is the landing.
    void placeAtLanding();

  private:
    std::unique_ptr<engine::Engine> engine_;
    game::Player* player_ = nullptr;
    game::LevelGenerator* level_ = nullptr;
    int landings_ = 0;
    int misses_ = 0;
};

}  // namespace bench
