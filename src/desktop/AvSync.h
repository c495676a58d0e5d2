#pragma once
// How far the music drifts from the hops: a whole pass of a bundled song played by the bot,
// headless, with the song's play position read at every landing and compared with the time of
// the beat the player has reached. The window plays the same scenes; its sound device only
// changes who pulls the mixer, so this is the drift a player would hear on top of the device's
// own latency.

#include <cstdint>
#include <string>

namespace desktop {

struct AvSyncResult {
    std::string song;
    int bpm = 0;
    int landings = 0;
    int misses = 0;
    int passes = 0;           // "Start" platforms landed on after the first: music restarts
    double offsetMs = 0.0;    // play position minus beat time at the first landing
    double maxDriftMs = 0.0;  // largest |change of that difference| over the pass
    double endDriftMs = 0.0;  // the change at the last landing
    double meanDriftMs = 0.0;
    int worstLanding = 0;  // which landing (from 1) drifted most
};

// Plays `song` ("Neon Steps") with the bot for `seconds` of game time at `fps` frames a second.
// An empty song name: the first bundled song. Fails (returns false, `error` says why) when the
// song is missing or the run did not land.
bool measureAvSync(const std::string& song, int fps, double seconds, AvSyncResult* result,
                   std::string* error);

}  // namespace desktop
