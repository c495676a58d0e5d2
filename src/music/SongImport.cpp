/*
 * Turns a list of audio files into playable songs, analysing only content it has not met before.
 * importSongs hashes each file, looks the key up in the SongCache and, on a miss, decodes the
 * audio, analyses it, names it and stores the result. The cache must be loaded before the import
 * for earlier results to count; the import saves it once at the end if anything was added.
 * Problems with single files become messages in the report and do not stop the others.
 */
#include "music/SongImport.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>

#include "platform/engine/AudioLoader.h"

namespace music {
namespace {

using nlohmann::json;

// The title tag where the file has one (libsndfile reads them from WAV, OGG and FLAC).
std::string titleTag(const std::filesystem::path& file) {
    // libsndfile expects a zeroed info struct when opening for reading. A file it cannot open just
    // has no title, and the caller falls back on the file name.
    SF_INFO info{};
    SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
    if (!sf) return {};
    const char* title = sf_get_string(sf, SF_STR_TITLE);
    // Copied before sf_close, because the string belongs to the open handle.
    std::string text = title ? title : "";
    sf_close(sf);
    // Tags padded with spaces are common.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// Accepts integers as well as decimals. `out` may already be overwritten when this returns false,
// so callers must drop the whole entry.
bool readNumber(const json& entry, const char* name, double& out) {
    const auto it = entry.find(name);
    if (it == entry.end() || !it->is_number()) return false;
    out = it->get<double>();
    return std::isfinite(out);
}

bool readBool(const json& entry, const char* name, bool& out) {
    const auto it = entry.find(name);
    if (it == entry.end() || !it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

bool readString(const json& entry, const char* name, std::string& out) {
    const auto it = entry.find(name);
    if (it == entry.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// One cache entry, checked field by field; false on anything missing or out of its range.
bool readEntry(const json& entry, ImportedSong& song) {
    if (!entry.is_object()) return false;
    TempoResult& t = song.tempo;
    if (!readString(entry, "key", song.key) || song.key.empty() ||
        !readString(entry, "name", song.name) || !readNumber(entry, "seconds", t.seconds) ||
        !readBool(entry, "steady", t.steady) || !readNumber(entry, "bpm", t.bpm) ||
        !readNumber(entry, "period", t.period) || !readNumber(entry, "firstBeat", t.firstBeat) ||
        !readNumber(entry, "confidence", t.confidence) ||
        !readBool(entry, "octaveDoubt", t.octaveDoubt) || !readString(entry, "problem", t.problem))
        return false;
    if (t.seconds < 0.0 || t.firstBeat < 0.0 || t.confidence < 0.0 || t.confidence > 1.0)
        return false;
    // The analysis accepts tempos up to half a per cent outside the range; the one per cent of
    // slack here keeps such songs from marking the cache as damaged. Without a steady beat there
    // is no tempo to check.
    if (t.steady && (t.bpm < kMinBpm * 0.99 || t.bpm > kMaxBpm * 1.01 || t.period <= 0.0))
        return false;
    // Cleaned again on reading, since the file may have been edited since it was written.
    song.name = displayable(song.name);
    return true;
}

json writeEntry(const ImportedSong& s) {
    return json{{"key", s.key},
                {"name", s.name},
                {"seconds", s.tempo.seconds},
                {"steady", s.tempo.steady},
                {"bpm", s.tempo.bpm},
                {"period", s.tempo.period},
                {"firstBeat", s.tempo.firstBeat},
                {"confidence", s.tempo.confidence},
                {"octaveDoubt", s.tempo.octaveDoubt},
                {"problem", s.tempo.problem}};
}

// The reasons that leave no song at all; "no steady beat found" still makes one, to tap along to.
bool unplayable(const TempoResult& t) {
    // Compares the exact text, which is also stored in cache entries: rewording it would make
    // beatless songs already cached count as unplayable.
    return !t.steady && t.problem != "no steady beat found";
}

std::string quoted(const std::filesystem::path& file) {
    return "\"" + displayable(file.string()) + "\"";
}

}  // namespace

std::string contentKey(const std::filesystem::path& file, std::string* error) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        if (error) *error = "it cannot be opened";
        return {};
    }
    // An empty file never enters the inner loop, so its key is "0-cbf29ce484222325".
    std::uint64_t hash = 0xcbf29ce484222325ULL, size = 0;
    std::array<unsigned char, 1 << 16> buffer;
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
        for (std::size_t i = 0; i < n; ++i) {
            // XOR before multiply is the FNV-1a order; changing it would change the keys and miss
            // the songs already cached.
            hash ^= buffer[i];
            hash *= 0x100000001b3ULL;
        }
        size += n;
        // A short read means the end or an error; ferror below tells which.
        if (n < buffer.size()) break;
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        if (error) *error = "it cannot be read";
        return {};
    }
    // At most 20 digits, a dash, 16 hex digits and the terminator: 38 characters.
    char key[48];
    std::snprintf(key, sizeof key, "%llu-%016llx", static_cast<unsigned long long>(size),
                  static_cast<unsigned long long>(hash));
    return key;
}

std::string displayable(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
            ++i;
            continue;
        }
        // The length a lead byte announces, and the smallest code point that length may carry
        // (longer forms of smaller ones, surrogates and values beyond U+10FFFF are invalid).
        std::size_t len = 0;
        std::uint32_t cp = 0, least = 0;
        if ((c & 0xe0) == 0xc0)
            len = 2, cp = c & 0x1f, least = 0x80;
        else if ((c & 0xf0) == 0xe0)
            len = 3, cp = c & 0x0f, least = 0x800;
        else if ((c & 0xf8) == 0xf0)
            len = 4, cp = c & 0x07, least = 0x10000;
        // A stray continuation byte leaves the length at 0, and a sequence cut off by the end of
        // the text is refused before anything past it is read.
        bool ok = len > 0 && i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xc0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (p[i + k] & 0x3f);
        }
        // Bytes C3 A9 give (3 << 6) | 0x29 = 0xE9, which is at least 0x80 and is kept. C0 80 gives
        // 0, below 0x80, so it is refused and each of its two bytes becomes U+FFFD.
        ok = ok && cp >= least && cp <= 0x10ffff && (cp < 0xd800 || cp > 0xdfff);
        if (ok) {
            out.append(bytes.substr(i, len));
            i += len;
        } else {
            out += "\xef\xbf\xbd";  // U+FFFD for the one bad byte; the next starts afresh
            ++i;
        }
    }
    return out;
}

void SongCache::load(std::string* message) {
    songs_.clear();
    std::error_code ec;
    // An empty path does not exist either, which is how a memory-only cache ends here.
    if (!std::filesystem::exists(file_, ec)) return;
    std::ifstream in(file_, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // With exceptions off, a syntax error gives a discarded value instead of throwing.
    const json doc = json::parse(text, nullptr, false);
    // The order matters: indexing a const object by a missing key is undefined, so `contains` has
    // to come before the lookup.
    bool damaged = doc.is_discarded() || !doc.is_object() || !doc.contains("songs") ||
                   !doc["songs"].is_array();
    // Entries gather in a separate map, so a bad one late in the file leaves no half-loaded cache
    // behind.
    std::map<std::string, ImportedSong> read;
    if (!damaged) {
        for (const json& entry : doc["songs"]) {
            ImportedSong song;
            if (!readEntry(entry, song)) {
                damaged = true;
                break;
            }
            read[song.key] = song;
        }
    }
    if (!damaged) {
        songs_ = std::move(read);
        return;
    }
    std::filesystem::path aside = file_;
    aside += ".damaged";
    // If the rename fails, the damaged file stays in place until a later save replaces it.
    std::filesystem::rename(file_, aside, ec);
    if (message)
        *message = "the music cache " + quoted(file_) + " is damaged" +
                   (ec ? " and cannot be moved aside (" + ec.message() + ")"
                       : "; set aside as " + quoted(aside)) +
                   ": every song is analysed again";
}

bool SongCache::save(std::string* error) const {
    if (file_.empty()) return true;  // kept in memory only
    json songs = json::array();
    for (const auto& [key, song] : songs_)
        songs.push_back(writeEntry(song));
    const std::string text =
        json{{"version", 1}, {"songs", songs}}.dump(1, ' ', false, json::error_handler_t::replace);
    std::filesystem::path part = file_;
    part += ".part";
    std::error_code ec;
    // The result is not checked here: if the folder is really missing, opening the stream below
    // fails and reports it.
    std::filesystem::create_directories(file_.parent_path(), ec);
    {
        // The block's end closes the stream before the rename.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text << '\n';
        out.flush();
        if (!out) {
            if (error) *error = "the music cache " + quoted(part) + " cannot be written";
            std::filesystem::remove(part, ec);
            return false;
        }
    }
    std::filesystem::rename(part, file_, ec);
    if (ec) {
        // The message is built before the remove, which overwrites `ec`.
        if (error)
            *error = "the music cache " + quoted(file_) + " cannot be replaced: " + ec.message();
        std::filesystem::remove(part, ec);
        return false;
    }
    return true;
}

// The pointer leads into the map: adding other songs leaves it valid, while load() invalidates it.
const ImportedSong* SongCache::find(const std::string& key) const {
    const auto it = songs_.find(key);
    return it == songs_.end() ? nullptr : &it->second;
}

ImportReport importSongs(const std::vector<std::filesystem::path>& files, SongCache& cache) {
    return importSongs(files, cache, nullptr, nullptr);
}

ImportReport importSongs(
    const std::vector<std::filesystem::path>& files, SongCache& cache,
    const std::function<void(std::size_t, const std::filesystem::path&)>& onFile,
    const std::atomic<bool>* stop) {
    ImportReport report;
    std::set<std::string> seen;
    bool changed = false;
    for (std::size_t index = 0; index < files.size(); ++index) {
        // Stopping only leaves the loop, so songs analysed so far are still saved and reported.
        if (stop && stop->load(std::memory_order_relaxed)) break;
        const std::filesystem::path& file = files[index];
        // Called before any check, so skipped and duplicate files count towards the progress too.
        if (onFile) onFile(index, file);
        std::string error;
        const std::string key = contentKey(file, &error);
        if (key.empty()) {
            report.messages.push_back("song " + quoted(file) + " skipped: " + error);
            continue;
        }
        // The key is recorded before decoding, so a second copy of a file that fails to decode
        // adds no second message.
        if (!seen.insert(key).second) continue;  // the same bytes as a file already taken
        ImportedSong song;
        if (const ImportedSong* known = cache.find(key)) {
            song = *known;
        } else {
            const engine::AudioClipRef clip = engine::loadAudioClip(file, &error);
            // A decoding failure is not cached, so the file is tried again at the next import.
            if (!clip) {
                report.messages.push_back("song " + quoted(file) + " skipped: " + error);
                continue;
            }
            song.key = key;
            song.tempo = analyseTempo(*clip);
            const std::string title = titleTag(file);
            // The name is stored under the content key, so an untitled file renamed later keeps
            // its first name while it is in the cache.
            song.name = displayable(title.empty() ? file.stem().string() : title);
            // Stored before the playability check: a silent or too short file is remembered as
            // well, and later imports skip it without decoding.
            cache.put(song);
            changed = true;
            ++report.analysed;
        }
        // Set for cached songs too, since the cache does not store paths.
        song.file = file;
        if (unplayable(song.tempo)) {
            report.messages.push_back("song " + quoted(file) + " skipped: " + song.tempo.problem);
            continue;
        }
        report.songs.push_back(song);
    }
    std::string error;
    if (changed && !cache.save(&error)) report.messages.push_back(error);
    return report;
}

bool isSongFile(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // tolower is undefined for negative values, hence the unsigned char parameter.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".wav" || ext == ".ogg" || ext == ".oga" || ext == ".flac" || ext == ".mp3";
}

std::vector<std::filesystem::path> songFilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // The error-code forms do not throw: a missing folder ends the loop at once, and a failed step
    // ends it with the files found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        // An entry whose type cannot be read is passed over; the increment then sets `ec` afresh.
        if (it->is_regular_file(ec) && isSongFile(it->path())) files.push_back(it->path());
    }
    // Directory order is unspecified. Sorting also settles which of two identical files the import
    // takes: the first by name.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace music
