// Measures how far the music drifts from the hops over a whole pass of each bundled song:
//   velmora_avsync [--fps N] [--seconds S] [SONG...]
// One line per song: landings, the play position's offset at the first landing, and the largest,
// mean and final drift of that offset, in milliseconds.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/SongLibrary.h"
#include "desktop/AvSync.h"
#include "platform/engine/Log.h"

int main(int argc, char** argv) {
    int fps = 60;
    double seconds = 0.0;  // 0: the song's length and ten seconds more
    std::vector<std::string> songs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--fps" && i + 1 < argc) {
            fps = std::atoi(argv[++i]);
        } else if (a == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else {
            songs.push_back(a);
        }
    }
    if (fps < 1 || fps > 1000 || seconds < 0.0) {
        std::fprintf(stderr, "usage: velmora_avsync [--fps 1..1000] [--seconds S] [SONG...]\n");
        return 2;
    }
    if (songs.empty()) {
        engine::Log log;
        log.setEcho(false);
        for (const SongRef& s : SongLibrary::loadAll("Songs", log))
            songs.push_back(s->name);
    }
    int status = 0;
    for (const std::string& name : songs) {
        double length = seconds;
        if (length == 0.0) {
            engine::Log log;
            log.setEcho(false);
            for (const SongRef& s : SongLibrary::loadAll("Songs", log))
                if (s->name == name) length = s->length() + 10.0;
        }
        desktop::AvSyncResult r;
        std::string error;
        if (!desktop::measureAvSync(name, fps, length, &r, &error)) {
            std::fprintf(stderr, "velmora_avsync: %s: %s\n", name.c_str(), error.c_str());
            status = 1;
            continue;
        }
        std::printf(
            "%-14s %3d BPM  %4d landings  %d misses  %d new passes  offset %+7.2f ms  "
            "drift max %6.2f (landing %d)  mean %6.2f  end %+7.2f ms  (%d fps, %.0f s)\n",
            r.song.c_str(), r.bpm, r.landings, r.misses, r.passes, r.offsetMs, r.maxDriftMs,
            r.worstLanding, r.meanDriftMs, r.endDriftMs, fps, length);
    }
    return status;
}
