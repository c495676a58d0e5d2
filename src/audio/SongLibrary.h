#pragma once
// The song records of a resource folder: one JSON file per song beside (or near) its audio file.
//
//   { "name": "Neon Steps", "audio": "neon_steps.ogg", "BPM": 120, "stars": 1 }
//
// "audio" is relative to the record's folder; "BPM" is a positive whole number; "name" defaults
// to the file's stem and "stars" to 1, a new record's value. A record that cannot be used is
// skipped with a message naming its file, and the game goes on with the others.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "audio/Song.h"

namespace engine {
class Log;
}

namespace music {
class ImportJob;
struct ImportReport;
}  // namespace music

namespace game {

class SongLibrary {
  public:
    // The folder that holds the resource folders: the installed share/velmora beside the
    // program, else VELMORA_ASSET_DIR (set by the build), until a command-line option of the
    // program gives another (AssetLocation.h).
    static const std::filesystem::path& assetDir();
    static void setAssetDir(std::filesystem::path dir);

    // Every usable record of the resource folder `folder` ("Songs") under assetDir(), sorted by
    // file name. The folder is read once per run of the program (each audio file's header only:
    // a song is decoded when it is about to play, Song::prepare); later
    // calls (every scene load) give the same shared records, so a change of `stars` is seen
    // everywhere until the app ends, as the records themselves would be.
    static const std::vector<SongRef>& loadAll(std::string_view folder, engine::Log& log);
    // The window imports off the game thread: with this on, the first load of "Songs" gives the
    // bundled records at once and starts the import of the music folders on a thread of its own
    // (music::ImportJob); pollImport, each frame, adds its songs once it is done.
    static void setImportInBackground(bool on);
    // The background import under way, null when none is: its progress for the window's bar.
    static const music::ImportJob* importUnderWay();
    // Adds the songs of a finished background import to "Songs"; true on the call that did.
    static bool pollImport(engine::Log& log);
    // Counts the changes of the "Songs" list after its first load, for holders of a copy.
    static std::uint32_t songsChanged();

    // A song file dropped onto the window: copied into the data directory's "Music" (under its
    // own file name, " (2)" and on added when another file has that name), so it stays for the
    // next start, then imported — off the game thread when imports are — and added to "Songs".
    // Without a data directory it is imported where it lies, for this run. A file that is not a
    // song file, cannot be copied, or whose song is listed already is said and changes nothing.
    static void addDroppedFile(const std::filesystem::path& file, engine::Log& log);

    // Forgets what was loaded: the next load reads the folders afresh, as the next start of the
    // program does (records already handed out stay with their holders).
    static void forgetLoaded();

    // Songs a player brought: the audio files of `folders` (the data directory's "Music",
    // --music DIR) are imported through the cache in `cacheFile` (empty: kept in memory only)
    // when "Songs" is first loaded, and each with a steady beat joins its records, after the
    // bundled ones, keeping its exact beat. Set before the first load.
    static void setMusicFolders(std::vector<std::filesystem::path> folders,
                                std::filesystem::path cacheFile);
    // What both front ends set: the folders given with --music, then `dataDir`'s "Music", with the
    // cache in `dataDir` (no data directory: only the given folders, the cache in memory).
    static void useMusic(const std::vector<std::string>& givenFolders,
                         const std::filesystem::path& dataDir);
    // The records of the songs in `folders`, imported as above; files that cannot be used are
    // skipped with a message naming them.
    static std::vector<SongRef> importFolders(const std::vector<std::filesystem::path>& folders,
                                              const std::filesystem::path& cacheFile,
                                              engine::Log& log);

    // Keeps an imported song's tempo as the player set it (halved, doubled or tapped) in the
    // import's cache, beside its analysis, so the next start reads it back. False, with a
    // message, when the cache cannot be written; nothing to do for a bundled record or a cache
    // in memory.
    static bool rememberTempo(const Song& song, engine::Log& log);

    // The audio files of `folders`, each folder's in name order (a folder that is not there is
    // said and passed over).
    static std::vector<std::filesystem::path> musicFiles(
        const std::vector<std::filesystem::path>& folders, engine::Log& log);
    // The records of an import's songs (its messages logged), each with only its header read.
    static std::vector<SongRef> songsFrom(const music::ImportReport& report, engine::Log& log);

    // Reads every record of a folder afresh, sorted by file name.
    static std::vector<SongRef> readFolder(const std::filesystem::path& folder, engine::Log& log);
    // Reads one record; null (and a message naming the file) when it cannot be used.
    static SongRef readRecord(const std::filesystem::path& file, engine::Log& log);
};

}  // namespace game
