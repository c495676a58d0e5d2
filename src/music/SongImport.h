#pragma once
// Songs a player brings, remembered: each file's analysis is kept in the data directory, keyed by
// a hash of the file's bytes, with the song's name and length, so the next start analyses nothing,
// a changed file is analysed again and two files with the same bytes are one song.
//
// The cache is one JSON file ("music_cache.json"). A damaged one is set aside (renamed with
// ".damaged") and rebuilt, with a message; it is written whole to a temporary file and renamed
// into place, so a crash mid-write leaves the previous cache.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "music/TempoAnalysis.h"

namespace music {

inline constexpr const char* kCacheFileName = "music_cache.json";

struct ImportedSong {
    std::string key;             // the content hash, as in the cache
    std::filesystem::path file;  // where it was found this time
    std::string name;            // the title tag, else the file's stem; always valid UTF-8
    TempoResult tempo;           // seconds is the song's length
};

// "<size>-<hash>": the byte count and a 64-bit FNV-1a hash of the bytes. Empty (and `error`) when
// the file cannot be read.
std::string contentKey(const std::filesystem::path& file, std::string* error);

// Text safe to show and to store: invalid UTF-8 bytes become U+FFFD, control characters '?'.
std::string displayable(std::string_view bytes);

class SongCache {
  public:
    // An empty path: a cache in memory only, never read or written.
    explicit SongCache(std::filesystem::path file) : file_(std::move(file)) {}

    // Reads the cache. A missing file is an empty cache; a damaged one is set aside and
    // reported in `message`, and the cache starts empty.
    void load(std::string* message);
    // Writes it whole. False and `error` when it cannot be written.
    bool save(std::string* error) const;

    const ImportedSong* find(const std::string& key) const;
    void put(const ImportedSong& song) { songs_[song.key] = song; }
    std::size_t size() const { return songs_.size(); }

  private:
    std::filesystem::path file_;
    std::map<std::string, ImportedSong> songs_;
};

struct ImportReport {
    std::vector<ImportedSong> songs;    // one per distinct content, in the order found
    std::vector<std::string> messages;  // one per file skipped, naming it and the reason
    int analysed = 0;                   // how many had to be decoded and analysed
};

// Every file is hashed; one known to the cache is taken from it, any other decoded, analysed and
// added. Unreadable, undecodable, empty, silent or too long files are skipped with a message; a
// second file with the same bytes as an earlier one adds nothing. The cache is saved when it
// changed (a failure to save is one more message).
ImportReport importSongs(const std::vector<std::filesystem::path>& files, SongCache& cache);
// The same, telling `onFile` (when given) before each file which one it is (from 0) — the
// progress of an import running off the game thread — and stopping before the next file once
// `stop` (when given) reads true.
ImportReport importSongs(
    const std::vector<std::filesystem::path>& files, SongCache& cache,
    const std::function<void(std::size_t, const std::filesystem::path&)>& onFile,
    const std::atomic<bool>* stop);

// A file the import takes, by its extension (any case): .wav, .ogg, .oga, .flac, .mp3.
bool isSongFile(const std::filesystem::path& file);

// The audio files of a folder (not its subfolders), in name order; none when it does not exist.
std::vector<std::filesystem::path> songFilesIn(const std::filesystem::path& folder);

}  // namespace music
