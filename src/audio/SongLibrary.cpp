/*
 * Builds the song lists: JSON records from a folder under the asset directory and, for "Songs",
 * the player's own music files behind them. loadAll() reads a folder once and keeps its list in
 * process-wide state. Music files are analysed at once or by a job whose report pollImport()
 * merges later, and dropped files take the same two ways. Reports become records in songsFrom(),
 * JSON files in readRecord(). That state has no lock, so calls belong on one thread, and the
 * settings must be made before the first load.
 */
#include "audio/SongLibrary.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "audio/AssetLocation.h"
#include "music/ImportJob.h"
#include "music/SongImport.h"
#include "platform/engine/AudioLoader.h"
#include "platform/engine/Log.h"

namespace game {

namespace {

std::filesystem::path& assetDirSetting() {
    // A function-local static is built on first use, so the default folder is worked out only then
    // and does not depend on the order in which other globals start.
    static std::filesystem::path dir = defaultAssetDir();
    return dir;
}

struct MusicSources {
    std::vector<std::filesystem::path> folders;
    std::filesystem::path cacheFile;
    std::filesystem::path dropFolder;  // where dropped files are copied; empty: not copied
};

MusicSources& musicSources() {
    static MusicSources sources;
    return sources;
}

// Loaded lists by full folder path. Map nodes do not move, so a reference from loadAll() survives
// the loading of other folders; the vector behind it can still grow, which ends iterators into it.
std::map<std::filesystem::path, std::vector<SongRef>>& loadedFolders() {
    static std::map<std::filesystem::path, std::vector<SongRef>> folders;
    return folders;
}

// At most one job exists at a time; files dropped meanwhile queue in `waiting`. `changes` only
// rises, so a caller can compare it with the value it saw last.
struct BackgroundImport {
    bool on = false;
    std::unique_ptr<music::ImportJob> job;
    std::vector<std::filesystem::path> waiting;  // dropped while a job ran: the next job's
    std::uint32_t changes = 0;
};

BackgroundImport& background() {
    static BackgroundImport b;
    return b;
}

// Where a dropped file goes in `folder`: its own name, or with " (2)", " (3)" … before the
// extension when another file has it. Only the dropped file's last name part is used, so no
// name can reach outside the folder.
std::filesystem::path freeName(const std::filesystem::path& folder,
                               const std::filesystem::path& file) {
    const std::filesystem::path name = file.filename();
    // With "a.mp3" taken the result is "a (2).mp3". If the names up to " (999)" are all taken, the
    // last one is returned although it exists; copy_file() then fails instead of overwriting.
    std::filesystem::path target = folder / name;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(target, ec) && n < 1000; ++n)
        target = folder / (name.stem().string() + " (" + std::to_string(n) + ")" +
                           name.extension().string());
    return target;
}

// Each song is compared with the list as it grows, so two equal files within `added` also give one
// entry. Bundled records have an empty key and match nothing. The entries of `added` must not be
// null, which songsFrom() ensures.
void addSongs(std::vector<SongRef>& songs, std::vector<SongRef> added) {
    for (SongRef& song : added) {
        // One song per content: a dropped copy of a listed song adds nothing.
        const bool listed = std::any_of(songs.begin(), songs.end(), [&](const SongRef& s) {
            return s && !s->importKey.empty() && s->importKey == song->importKey;
        });
        if (!listed) songs.push_back(std::move(song));
    }
}

// A whole number from 0 to the largest 32-bit integer. The JSON parser keeps every non-negative
// integer as unsigned, so 120.5, "120", -3 and 1e12 all fall outside.
std::optional<std::int32_t> countValue(const nlohmann::json& value) {
    if (!value.is_number_unsigned()) return std::nullopt;
    const auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(n);
}

// Returns the null record itself, so readRecord() can report and give up in one statement.
SongRef skip(engine::Log& log, const std::filesystem::path& file, const std::string& why) {
    log.error("[SongLibrary] Skipped the song record \"" + file.string() + "\": " + why);
    return nullptr;
}

}  // namespace

const std::filesystem::path& SongLibrary::assetDir() {
    return assetDirSetting();
}

void SongLibrary::setAssetDir(std::filesystem::path dir) {
    // Lists are kept by full path: those of the old directory stay in the map, and the next
    // loadAll() looks under the new one.
    assetDirSetting() = std::move(dir);
}

// The first call for a folder does the reading; later ones return the same list, even an empty
// one, until forgetLoaded(). In background mode the list first holds the bundled records alone,
// and the player's songs join it through pollImport().
const std::vector<SongRef>& SongLibrary::loadAll(std::string_view folder, engine::Log& log) {
    const std::filesystem::path path = assetDir() / folder;
    auto& folders = loadedFolders();
    auto it = folders.find(path);
    if (it == folders.end()) {
        std::vector<SongRef> songs = readFolder(path, log);
        const MusicSources& music = musicSources();
        if (folder == "Songs" && !music.folders.empty()) {
            if (background().on) {
                std::vector<std::filesystem::path> files = musicFiles(music.folders, log);
                // Without files no job starts, so importUnderWay() stays null and there is nothing
                // to poll.
                if (!files.empty())
                    background().job =
                        std::make_unique<music::ImportJob>(std::move(files), music.cacheFile);
            } else {
                for (SongRef& song : importFolders(music.folders, music.cacheFile, log))
                    songs.push_back(std::move(song));
            }
        }
        it = folders.emplace(path, std::move(songs)).first;
    }
    return it->second;
}

// Ends every reference loadAll() has returned, while records held through a SongRef live on. The
// change counter is not reset, so it never appears to go back.
void SongLibrary::forgetLoaded() {
    background().job.reset();
    background().waiting.clear();
    loadedFolders().clear();
}

void SongLibrary::setImportInBackground(bool on) {
    background().on = on;
}

const music::ImportJob* SongLibrary::importUnderWay() {
    return background().job.get();
}

// Nothing else moves a finished job's songs into the list, so this has to be called again and
// again while an import runs. It returns at once when there is no job or the job is still busy.
bool SongLibrary::pollImport(engine::Log& log) {
    BackgroundImport& b = background();
    if (!b.job || !b.job->finished()) return false;
    std::optional<music::ImportReport> report = b.job->take();
    // Dropped before the report is looked at, so a job that ended without one is not polled again.
    b.job.reset();
    if (!report) return false;
    addSongs(loadedFolders()[assetDir() / "Songs"], songsFrom(*report, log));
    // Counts merged reports, not new songs: it also rises when every song was listed already.
    ++b.changes;
    // All files dropped meanwhile go into one job, and the exchange leaves the queue empty for
    // later drops.
    if (!b.waiting.empty())
        b.job = std::make_unique<music::ImportJob>(std::exchange(b.waiting, {}),
                                                   musicSources().cacheFile);
    return true;
}

std::uint32_t SongLibrary::songsChanged() {
    return background().changes;
}

void SongLibrary::setMusicFolders(std::vector<std::filesystem::path> folders,
                                  std::filesystem::path cacheFile) {
    // The empty last member clears the drop folder, so dropped files are then imported from where
    // they lie. A "Songs" list already loaded does not change.
    musicSources() = MusicSources{std::move(folders), std::move(cacheFile), {}};
}

void SongLibrary::useMusic(const std::vector<std::string>& givenFolders,
                           const std::filesystem::path& dataDir) {
    std::vector<std::filesystem::path> folders(givenFolders.begin(), givenFolders.end());
    if (!dataDir.empty()) folders.push_back(dataDir / "Music");
    setMusicFolders(std::move(folders),
                    dataDir.empty() ? std::filesystem::path{} : dataDir / music::kCacheFileName);
    // Must follow setMusicFolders(), which clears it. The same folder is among those scanned
    // above, so a file copied there is found again on the next run.
    musicSources().dropFolder = dataDir.empty() ? std::filesystem::path{} : dataDir / "Music";
}

void SongLibrary::addDroppedFile(const std::filesystem::path& file, engine::Log& log) {
    // Built piece by piece: GCC 12 warns falsely (-Wrestrict) on "\"" + string.
    std::string shown = "\"";
    shown += music::displayable(file.string());
    shown += '"';
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || !music::isSongFile(file)) {
        log.warning("[SongLibrary] The dropped " + shown +
                    " is not a song file (WAV, OGG Vorbis, FLAC or MP3): nothing imported");
        return;
    }
    std::string error;
    // The key comes from the content, so a renamed copy of a listed song is recognised before
    // anything is written to the drop folder. A file still inside a running job is not listed yet;
    // addSongs() catches that case when the report arrives.
    const std::string key = music::contentKey(file, &error);
    if (key.empty()) {
        log.error("[SongLibrary] The dropped " + shown + " cannot be imported: " + error);
        return;
    }
    std::vector<SongRef>& songs = loadedFolders()[assetDir() / "Songs"];
    for (const SongRef& s : songs)
        if (s && s->importKey == key) {
            log.info("[SongLibrary] The dropped " + shown + " is \"" + s->name +
                     "\", listed already");
            return;
        }
    std::filesystem::path source = file;
    const std::filesystem::path& folder = musicSources().dropFolder;
    if (!folder.empty()) {
        // An error here is tested together with the copy's: freeName() uses an error code of its
        // own and leaves this one as it is.
        std::filesystem::create_directories(folder, ec);
        const std::filesystem::path target = freeName(folder, file);
        if (ec || !std::filesystem::copy_file(file, target, ec) || ec) {
            log.error("[SongLibrary] The dropped " + shown + " could not be copied into \"" +
                      music::displayable(folder.string()) + "\": " + ec.message());
            return;
        }
        log.info("[SongLibrary] The dropped " + shown + " is copied to \"" +
                 music::displayable(target.string()) + "\"");
        // From here on the copy is the song's file, so the player may move or delete the original.
        source = target;
    }
    BackgroundImport& b = background();
    // Without background mode the analysis runs inside this call, and the song is listed when it
    // returns.
    if (!b.on) {
        music::SongCache cache(musicSources().cacheFile);
        cache.load(nullptr);
        addSongs(songs, songsFrom(music::importSongs({source}, cache), log));
        ++b.changes;
        return;
    }
    if (b.job) {
        b.waiting.push_back(std::move(source));
        return;
    }
    b.job = std::make_unique<music::ImportJob>(std::vector<std::filesystem::path>{source},
                                               musicSources().cacheFile);
}

// The waiting form of the import: it returns only when all files have been analysed or taken from
// the cache.
std::vector<SongRef> SongLibrary::importFolders(const std::vector<std::filesystem::path>& folders,
                                                const std::filesystem::path& cacheFile,
                                                engine::Log& log) {
    const std::vector<std::filesystem::path> files = musicFiles(folders, log);
    music::SongCache cache(cacheFile);
    std::string message;
    cache.load(&message);
    if (!message.empty()) log.warning("[SongLibrary] " + message);
    return songsFrom(music::importSongs(files, cache), log);
}

std::vector<std::filesystem::path> SongLibrary::musicFiles(
    const std::vector<std::filesystem::path>& folders, engine::Log& log) {
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::path& folder : folders) {
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) {
            log.warning("[SongLibrary] The music folder \"" + music::displayable(folder.string()) +
                        "\" does not exist: no songs from it");
            // A missing folder costs only its own songs; the other folders are still searched.
            continue;
        }
        for (std::filesystem::path& file : music::songFilesIn(folder))
            files.push_back(std::move(file));
    }
    return files;
}

// Makes one record per imported song, in the report's order. A file whose header cannot be read is
// left out. Unlike readRecord() it does not ask isPlayable(), since a song without a steady beat
// has to be listed for its tempo to be tapped.
std::vector<SongRef> SongLibrary::songsFrom(const music::ImportReport& report, engine::Log& log) {
    for (const std::string& m : report.messages)
        log.error("[SongLibrary] " + m);
    std::vector<SongRef> songs;
    for (const music::ImportedSong& imported : report.songs) {
        // Built piece by piece: GCC 12 warns falsely (-Wrestrict) on "\"" + string.
        std::string shown = "\"";
        shown += music::displayable(imported.file.string());
        shown += '"';
        if (!imported.tempo.steady)
            log.warning("[SongLibrary] Song " + shown + ": " + imported.tempo.problem +
                        "; its tempo can be tapped along in the menu");
        // Only the header now, as for the bundled records: the song is decoded when it is about
        // to play (Song::prepare), so a folder of songs takes no memory until one plays.
        std::string error;
        engine::AudioClipRef clip = engine::probeAudioFile(imported.file, &error);
        if (!clip) {
            log.error("[SongLibrary] Song " + shown + " skipped: " + error);
            continue;
        }
        auto song = std::make_shared<Song>();
        song->name = imported.name;
        song->importKey = imported.key;
        song->octaveDoubt = imported.tempo.octaveDoubt;
        // Listed without a tempo, never a made-up one: the menu offers to tap it.
        song->noSteadyBeat = !imported.tempo.steady;
        // A tempo of 123.7 gives a BPM of 124, while beatPeriod keeps about 0.48504 s, which the
        // beat times use. Without a steady beat all three stay 0.
        if (imported.tempo.steady) {
            song->BPM = static_cast<std::int32_t>(std::lround(imported.tempo.bpm));
            song->beatPeriod = imported.tempo.period;
            song->firstBeat = imported.tempo.firstBeat;
        }
        song->audioFile = imported.file;
        song->song = std::move(clip);
        songs.push_back(std::move(song));
    }
    return songs;
}

bool SongLibrary::rememberTempo(const Song& song, engine::Log& log) {
    const std::filesystem::path& file = musicSources().cacheFile;
    // A bundled record, a run without a cache file and a song without an exact beat have nothing
    // to store, which counts as success.
    if (song.importKey.empty() || file.empty() || !song.exactBeat()) return true;
    music::SongCache cache(file);
    std::string message;
    cache.load(&message);
    if (!message.empty()) log.warning("[SongLibrary] " + message);
    const music::ImportedSong* known = cache.find(song.importKey);
    if (!known) {
        log.warning("[SongLibrary] Song \"" + music::displayable(song.name) +
                    "\" is not in the music cache any more; its new tempo lasts this run only");
        return false;
    }
    // Works on a copy of the entry, so whatever is not set below keeps its cached value.
    music::ImportedSong changed = *known;
    changed.tempo.steady = true;
    changed.tempo.problem.clear();
    changed.tempo.period = song.beatPeriod;
    // Taken from the period and not from the song's rounded BPM: 0.485 s gives 123.71, not 124.
    changed.tempo.bpm = 60.0 / song.beatPeriod;
    changed.tempo.firstBeat = song.firstBeat;
    cache.put(changed);
    std::string error;
    if (!cache.save(&error)) {
        log.error("[SongLibrary] The tempo of \"" + music::displayable(song.name) +
                  "\" could not be kept: " + error);
        return false;
    }
    return true;
}

std::vector<SongRef> SongLibrary::readFolder(const std::filesystem::path& folder,
                                             engine::Log& log) {
    std::vector<SongRef> songs;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        log.error("[SongLibrary] The song folder \"" + folder.string() +
                  "\" does not exist: there are no songs");
        return songs;
    }
    std::vector<std::filesystem::path> records;
    // The error-code forms do not throw. A failure ends the loop, and the records found up to then
    // are still used.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        // Separate from `ec`, which the loop condition tests: one entry whose type cannot be read
        // is passed over without ending the search.
        std::error_code typeError;
        if (it->path().extension() == ".json" && it->is_regular_file(typeError))
            records.push_back(it->path());
    }
    if (ec)
        log.error("[SongLibrary] The song folder \"" + folder.string() +
                  "\" could not be read to the end: " + ec.message());
    // Directory order depends on the filesystem; the menu's order must not.
    std::sort(records.begin(), records.end(),
              [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    // A record that fails gives null and has already been logged, so one bad file does not affect
    // the others.
    for (const std::filesystem::path& file : records)
        if (SongRef song = readRecord(file, log)) songs.push_back(std::move(song));
    if (songs.empty())
        log.error("[SongLibrary] The song folder \"" + folder.string() +
                  "\" holds no usable song record");
    return songs;
}

// Checks the fields one by one and gives up at the first that makes the song unusable. "BPM" and
// "audio" are required; "name" and "stars" have defaults. A record that comes back non-null has a
// clip and at least one beat.
SongRef SongLibrary::readRecord(const std::filesystem::path& file, engine::Log& log) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return skip(log, file, "it cannot be opened");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return skip(log, file, "it cannot be read");

    nlohmann::json record;
    try {
        record = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        return skip(log, file, std::string("it is not valid JSON (") + e.what() + ")");
    }
    if (!record.is_object()) return skip(log, file, "it is not a JSON object");

    auto song = std::make_shared<Song>();

    // The default name: "sunrise.json" without a "name" is listed as "sunrise". A "name" that is
    // present but empty or not a text rejects the record instead.
    song->name = file.stem().string();
    if (const auto name = record.find("name"); name != record.end()) {
        if (!name->is_string() || name->get_ref<const std::string&>().empty())
            return skip(log, file, "\"name\" must be a non-empty text");
        song->name = name->get<std::string>();
    }

    const auto bpm = record.find("BPM");
    if (bpm == record.end()) return skip(log, file, "it has no \"BPM\"");
    const std::optional<std::int32_t> tempo = countValue(*bpm);
    if (!tempo || *tempo == 0)
        return skip(log, file, "\"BPM\" is " + bpm->dump() + ", not a positive whole number");
    song->BPM = *tempo;

    if (const auto stars = record.find("stars"); stars != record.end()) {
        // 0 is accepted here, unlike for the tempo. A bad value only warns, and the record keeps
        // the 1 it was made with.
        if (const std::optional<std::int32_t> count = countValue(*stars)) {
            song->stars = *count;
        } else {
            log.warning("[SongLibrary] The song record \"" + file.string() + "\" has \"stars\": " +
                        stars->dump() + ", not a whole number of stars; using 1");
        }
    }

    const auto audio = record.find("audio");
    if (audio == record.end() || !audio->is_string() ||
        audio->get_ref<const std::string&>().empty())
        return skip(log, file, "it names no audio file (\"audio\")");
    const std::filesystem::path audioPath(audio->get<std::string>());
    // Joining an absolute path with `/` would discard the record's folder, so it has to be refused
    // before the join below.
    if (audioPath.is_absolute())
        return skip(log, file, "its audio file must be given relative to the record");
    std::string error;
    // Only the header now: the song is decoded when it is about to play.
    song->audioFile = file.parent_path() / audioPath;
    song->song = engine::probeAudioFile(song->audioFile, &error);
    if (!song->song) return skip(log, file, error);

    std::string why;
    // Comes last because it needs both tempo and clip length: a 0.4 s clip at 120 BPM holds 0.8
    // beats, which truncates to 0 and is refused.
    if (!song->isPlayable(&why)) return skip(log, file, why);
    return song;
}

}  // namespace game
