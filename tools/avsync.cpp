// Measures how far the music drifts from the hops over a whole pass of each bundled song and of
// "Off The Grid" (159.875 s at 120 BPM: not a whole number of beats, made in memory):
//   velmora_avsync [--fps N] [--seconds S] [SONG...]
//   velmora_avsync --window [--seconds S] [--stall-at S] [--goal-ms MS] [SONG...]
// One line per song: landings, the play position's offset at the first landing, and the largest,
// mean and final drift of that offset, in milliseconds; headless also the largest offset at any
// landing. Headless the frames are fixed; with
// --window the song plays through the sound device in a real window on the real clock (run it
// under Xvfb with SDL_AUDIODRIVER=dummy without a display or sound card), optionally held still
// for half a second at --stall-at seconds of game time. --goal-ms: exit 1 when a landing drifts
// further, a landing is missed, or the clock takes a second or more to come back after the stall
// (in the window a song off the goal is played once more first).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "audio/SongLibrary.h"
#include "desktop/AvSync.h"
#include "desktop/Desktop.h"
#include "platform/engine/Log.h"

namespace {

double songLength(const std::string& name) {
    if (name == desktop::kOffGridSong) return desktop::offGridSong()->length();
    engine::Log log;
    log.setEcho(false);
    for (const game::SongRef& s : game::SongLibrary::loadAll("Songs", log))
        if (s->name == name) return s->length();
    return 0.0;
}

bool measureInWindow(const std::string& name, double seconds, double stallAt,
                     desktop::AvSyncResult* r, std::string* error) {
    char dir[] = "/tmp/velmora-avsync-XXXXXX";
    if (!mkdtemp(dir)) {
        *error = "no temporary data directory";
        return false;
    }
    desktop::WindowAvSync sync;
    sync.song = name;
    sync.stallAt = stallAt;
    desktop::DesktopOptions o;
    o.dataDir = dir;
    o.quitAfter = seconds;
    o.avsync = &sync;
    const int status = desktop::run(o);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    if (status != 0) {
        *error = "the window ended with status " + std::to_string(status);
        return false;
    }
    if (!sync.deviceOpened) {
        *error = "no audio device opened (try SDL_AUDIODRIVER=dummy)";
        return false;
    }
    return desktop::summariseAvSync(sync.recording, sync.stallEnd, true, r, error);
}

}  // namespace

int main(int argc, char** argv) {
    int fps = 60;
    double seconds = 0.0;  // 0: the song's length and ten seconds more
    bool window = false;
    double stallAt = -1.0;
    double goalMs = -1.0;
    std::vector<std::string> songs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--fps" && i + 1 < argc) {
            fps = std::atoi(argv[++i]);
        } else if (a == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (a == "--window") {
            window = true;
        } else if (a == "--stall-at" && i + 1 < argc) {
            stallAt = std::atof(argv[++i]);
        } else if (a == "--goal-ms" && i + 1 < argc) {
            goalMs = std::atof(argv[++i]);
        } else {
            songs.push_back(a);
        }
    }
    if (fps < 1 || fps > 1000 || seconds < 0.0) {
        std::fprintf(stderr,
                     "usage: velmora_avsync [--fps 1..1000] [--seconds S] [SONG...]\n"
                     "       velmora_avsync --window [--seconds S] [--stall-at S] [--goal-ms MS] "
                     "[SONG...]\n");
        return 2;
    }
    if (songs.empty()) {
        engine::Log log;
        log.setEcho(false);
        for (const game::SongRef& s : game::SongLibrary::loadAll("Songs", log))
            songs.push_back(s->name);
        songs.push_back(desktop::kOffGridSong);
    }
    int status = 0;
    for (const std::string& name : songs) {
        const double length = seconds > 0.0 ? seconds : songLength(name) + 10.0;
        // In the window a loaded machine can starve the audio thread for a moment: a song off
        // the goal there is played once more, and fails only if it misses again.
        const int tries = window && goalMs >= 0.0 ? 2 : 1;
        for (int attempt = 1; attempt <= tries; ++attempt) {
            desktop::AvSyncResult r;
            std::string error;
            const bool measured = window ? measureInWindow(name, length, stallAt, &r, &error)
                                         : desktop::measureAvSync(name, fps, length, &r, &error);
            if (!measured) {
                std::fprintf(stderr, "velmora_avsync: %s: %s\n", name.c_str(), error.c_str());
                status = 1;
                break;
            }
            std::string how = window ? "window" : std::to_string(fps) + " fps";
            if (!window) {
                // Headless the mixer renders exactly each frame's audio, so the song itself is
                // within a frame of every landing's beat, not only steady.
                char text[64];
                std::snprintf(text, sizeof text, ", off the beat at most %.2f ms", r.maxOffsetMs);
                how += text;
            }
            if (stallAt >= 0.0 && window) {
                char text[64];
                std::snprintf(text, sizeof text, ", back %.2f s after a 0.5 s stall",
                              r.recoveredAfter);
                how += text;
            }
            std::printf(
                "%-14s %3d BPM  %4d landings  %d misses  %d new passes  offset %+7.2f ms  "
                "drift max %6.2f (landing %d)  mean %6.2f  end %+7.2f ms  (%s, %.0f s)\n",
                r.song.c_str(), r.bpm, r.landings, r.misses, r.passes, r.offsetMs, r.maxDriftMs,
                r.worstLanding, r.meanDriftMs, r.endDriftMs, how.c_str(), length);
            std::fflush(stdout);
            if (goalMs < 0.0) break;
            const bool stallMissed =
                window && stallAt >= 0.0 && (r.recoveredAfter < 0.0 || r.recoveredAfter >= 1.0);
            const double worstMs = window ? r.maxDriftMs : std::max(r.maxDriftMs, r.maxOffsetMs);
            if (worstMs <= goalMs && r.misses == 0 && !stallMissed) break;
            std::fprintf(stderr, "velmora_avsync: %s: off the goal of %.1f ms%s\n", name.c_str(),
                         goalMs, attempt < tries ? ": once more" : "");
            if (attempt == tries) status = 1;
        }
    }
    return status;
}
