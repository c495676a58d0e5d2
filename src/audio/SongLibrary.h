#pragma once
// The song records of a resource folder: one JSON file per song beside (or near) its audio file.
//
//   { "name": "Neon Steps", "audio": "neon_steps.ogg", "BPM": 120, "stars": 1 }
//
// "audio" is relative to the record's folder; "BPM" is a positive whole number; "name" defaults
// to the file's stem and "stars" to 1, a new record's value. A record that cannot be used is
// skipped with a message naming its file, and the game goes on with the others.

#include <filesystem>
#include <string_view>
#include <vector>

#include "audio/Song.h"

namespace engine {
class Log;
}

namespace game {

class SongLibrary {
  public:
    // The folder that holds the resource folders: VELMORA_ASSET_DIR (set by the build) until a
    // command-line option of the program gives another.
    static const std::filesystem::path& assetDir();
    static void setAssetDir(std::filesystem::path dir);

    // Every usable record of the resource folder `folder` ("Songs") under assetDir(), sorted by
    // file name. The folder is read once per run of the program (each audio file's header only:
    // a song is decoded when it is about to play, Song::prepare); later
    // calls (every scene load) give the same shared records, so a change of `stars` is seen
    // everywhere until the app ends, as the records themselves would be.
    static const std::vector<SongRef>& loadAll(std::string_view folder, engine::Log& log);

    // Reads every record of a folder afresh, sorted by file name.
    static std::vector<SongRef> readFolder(const std::filesystem::path& folder, engine::Log& log);
    // Reads one record; null (and a message naming the file) when it cannot be used.
    static SongRef readRecord(const std::filesystem::path& file, engine::Log& log);
};

}  // namespace game
