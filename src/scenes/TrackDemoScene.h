#pragma once
// A scene with just the track and the player: the managers the hop needs, the player with one
// character, the camera riding along, and the platform pools. Used by the headless demo, the
// benchmarks and the tests of the hop.

#include "audio/Song.h"

namespace engine {
class Engine;
}

namespace scenes {

struct TrackDemoSettings {
    SongRef song;
    SongRef menuMusic;  // what the menu plays; none leaves the menu quiet
    int gameMode = 0;
    int stillPoolSize = 10;
    int movingPoolSize = 6;
};

void buildTrackDemoScene(engine::Engine& engine, const TrackDemoSettings& settings);

// The demo song: 180 s at 120 BPM (a length-only clip until the bundled music is in).
SongRef demoSong();

}  // namespace scenes
