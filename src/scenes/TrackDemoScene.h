#pragma once
// The body of the game scene: the player with its five characters, the camera rig that follows
// it, the managers, the platform pools, the run's objects (RunObjects), the world around the
// track (Scenery) and the main menu (MenuObjects). The game scene adds its interface and its
// songs; the headless demo, the benchmarks and the tests of the hop build it on a song of theirs.

#include "audio/Song.h"

namespace engine {
class Engine;
}

namespace scenes {

struct TrackDemoSettings {
    game::SongRef song;
    game::SongRef menuMusic;  // what the menu plays; none leaves the menu quiet
    int gameMode = 0;
    bool testBuild = false;  // GameManager's isTestApp
    int stillPoolSize = 10;
    int movingPoolSize = 6;
};

void buildTrackDemoScene(engine::Engine& engine, const TrackDemoSettings& settings);

// The demo song: 180 s at 120 BPM (a length-only clip until the bundled music is in).
game::SongRef demoSong();

}  // namespace scenes
