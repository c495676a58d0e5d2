#pragma once
// How far the music drifts from the hops: a whole pass of a bundled song played by the bot,
// headless, with the song's play position read at every landing and compared with the time of
// the beat the player has reached. The window plays the same scenes; its sound device only
// changes who pulls the mixer, so this is the drift a player would hear on top of the device's
// own latency.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/Song.h"

namespace engine {
class Engine;
}

namespace desktop {

struct AvSyncResult {
    std::string song;
    int bpm = 0;
    int landings = 0;
    int misses = 0;
    int passes = 0;            // "Start" platforms landed on after the first: music restarts
    double offsetMs = 0.0;     // play position minus beat time at the first landing
    double maxOffsetMs = 0.0;  // largest |play position minus beat time| at any landing
    double maxDriftMs = 0.0;   // largest |change of that difference| over the pass
    double endDriftMs = 0.0;   // the change at the last landing
    double meanDriftMs = 0.0;
    int worstLanding = 0;  // which landing (from 1) drifted most
    // With a stall: seconds of game time from its end to the first landing from which every
    // landing is within 5 ms again (-1: never); the drift figures above leave those out.
    double recoveredAfter = -1.0;
};

// What a measured run writes down: one sample a landing.
struct AvSyncSample {
    int beat;         // the platform the player has just landed on, counted from the run's start
    double music;     // the song's play position, seconds
    bool newPass;     // the landing restarted the music
    double gameTime;  // of the frame it was seen in
};

struct AvSyncRecording {
    game::SongRef song;
    std::vector<AvSyncSample> samples;
    int misses = 0;
};

// A song that is not a whole number of beats, for the measurement: 159.875 s of clicks on the
// beats of 120 BPM (319.75 beats), made in memory. Asked for by this name.
inline constexpr const char* kOffGridSong = "Off The Grid";
game::SongRef offGridSong();

// Registers as `sceneIndex` a scene that plays `song` (empty: the first bundled; or
// `kOffGridSong`) with the bot
// from its first frame and records every landing into `out`, which must outlive the scene.
// The song is read as heard at each landing's frame (engine::AudioSource::heardTime). False
// (`error` says why) when the song is missing.
bool registerAvSyncScene(engine::Engine& e, int sceneIndex, const std::string& song,
                         AvSyncRecording* out, std::string* error);

// The same for a song record made elsewhere (a song a player brought).
void registerAvSyncScene(engine::Engine& e, int sceneIndex, const game::SongRef& song,
                         AvSyncRecording* out);

// The figures of a recording. `stallEnd` >= 0: the game time a stall ended, whose recovery is
// measured and whose landings until then are left out of the drift. `atLandingMoment`: the song
// is read at the moment of each landing rather than at the frame it was seen in (for uneven
// frames), and each pass is measured from its own first landing. False when fewer than two landings
// were seen.
bool summariseAvSync(const AvSyncRecording& recording, double stallEnd, bool atLandingMoment,
                     AvSyncResult* result, std::string* error);

// Plays `song` ("Neon Steps") with the bot for `seconds` of game time at `fps` frames a second.
// An empty song name: the first bundled song. Fails (returns false, `error` says why) when the
// song is missing or the run did not land.
bool measureAvSync(const std::string& song, int fps, double seconds, AvSyncResult* result,
                   std::string* error);
bool measureAvSync(const game::SongRef& song, int fps, double seconds, AvSyncResult* result,
                   std::string* error);

// A measurement in the window (DesktopOptions::avsync): the song played with the bot through the
// sound device, the frame clock following it; optionally the game held still once for
// `stallSeconds` at `stallAt` seconds of game time, as a long hitch would.
struct WindowAvSync {
    std::string song;
    double stallAt = -1.0;
    double stallSeconds = 0.5;
    AvSyncRecording recording;
    double stallEnd = -1.0;  // set by the run: the game time the stall's half second reaches
    bool deviceOpened = false;
};

}  // namespace desktop
