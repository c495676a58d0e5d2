// Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/: a few small, valid
// inputs of each kind (and a few broken ones), from which libFuzzer starts. Run it by hand when a
// format changes:  build/fuzz/fuzz_make_seeds fuzz/corpus

#include <sndfile.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzFiles.h"
#include "TinyWav.h"
#include "platform/engine/Log.h"
#include "platform/engine/SqliteStore.h"

namespace {

namespace fs = std::filesystem;

// The folder has to be made first, since opening a file for writing does not create one. A seed of
// the same name is overwritten, so a rerun refreshes the corpus in place.
void put(const fs::path& dir, const std::string& name, std::string_view bytes) {
    fs::create_directories(dir);
    fuzz::writeFile(dir / name, bytes);
}

// The keys are the ones the store target reads, writes or deletes, so its calls meet values that
// are already there.
void fillStore(engine::Store& store) {
    store.setInt("Stars", 42);
    store.setInt("unlock1", 1);
    store.setFloat("bestTime", 12.75f);
    store.setString("LastRewardTime", "2026-12-23T21:15:00.0000000+01:00");
}

void storeSeeds(const fs::path& out) {
    const fs::path work = fuzz::scratchDir();
    engine::Log log;
    log.setEcho(false);
    const fs::path file = work / "progress.db";
    {
        auto store = engine::SqliteStore::open(file, log);
        fillStore(*store);
        store->flush();
    }
    // Read only after the block above has ended the store's life, so the seed is the file as a
    // closed store leaves it.
    put(out, "valid-store", fuzz::readFile(file));
    {
        // Writes still in the WAL, as a crash of the game leaves them.
        auto store = engine::SqliteStore::open(file, log);
        store->setInt("Stars", 43);
        store->setInt("LastReward", 2);
        // Both files are read while the store is still open, because SQLite normally folds the WAL
        // into the database and deletes it when the last connection closes. The marker between
        // them must match the store target's byte for byte, or the whole seed is taken as the
        // database.
        put(out, "store-with-wal",
            fuzz::readFile(file) + "\n--wal--\n" + fuzz::readFile(file.string() + "-wal"));
    }
    fuzz::emptyScratchDir();
    sqlite3* db = nullptr;
    sqlite3_open((work / "other.db").c_str(), &db);
    sqlite3_exec(
        db, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1);",
        nullptr, nullptr, nullptr);
    // Closing comes before the read, so the seed is taken from a finished database.
    sqlite3_close(db);
    put(out, "another-programs-database", fuzz::readFile(work / "other.db"));
    put(out, "empty", "");
    put(out, "garbage", "these are not the bytes of a store");
    fuzz::emptyScratchDir();
}

// Encodes a sine wave by way of a scratch file and returns the file's bytes. The format comes from
// the info alone, as the file name has no extension. The scratch folder is emptied at the end, so
// a caller must keep nothing there across a call.
std::string encoded(int format, int rate, int channels, double seconds) {
    const fs::path file = fuzz::scratchDir() / "encoded";
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!sf) fuzz::broken(std::string("libsndfile cannot write: ") + sf_strerror(nullptr));
    const auto frames = static_cast<std::size_t>(rate * seconds);
    // Samples are interleaved, one for each channel of a frame: 0.02 seconds of stereo at 8000 is
    // 160 frames and 320 floats.
    std::vector<float> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.4f * static_cast<float>(std::sin(0.3 * static_cast<double>(i)));
    // This call counts frames, not samples; given the vector's size, it would read past the end
    // for stereo.
    sf_writef_float(sf, samples.data(), static_cast<sf_count_t>(frames));
    // Closing finishes the header and writes out what the encoder still holds, so it must come
    // before the file is read.
    sf_close(sf);
    std::string bytes = fuzz::readFile(file);
    fuzz::emptyScratchDir();
    return bytes;
}

// The audio target's first byte picks the extension: 0 .wav, 1 .ogg, 2 .flac, 3 .mp3.
void audioSeeds(const fs::path& out) {
    const std::string wav = fuzz::tinyWav(8000, 1, 0.05);
    // The zero byte is built by count, because the literal "\0" would convert to an empty string
    // and the target would take the R of RIFF as its choice.
    put(out, "wav-mono", std::string(1, '\0') + wav);
    put(out, "wav-stereo", std::string(1, '\0') + fuzz::tinyWav(8000, 2, 0.02));
    // The whole file is 844 bytes, so the cut keeps 422: a full header that promises 800 bytes of
    // samples with only 378 behind it.
    put(out, "wav-truncated", std::string(1, '\0') + wav.substr(0, wav.size() / 2));
    put(out, "ogg-vorbis",
        std::string(1, '\1') + encoded(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 8000, 1, 0.1));
    put(out, "flac",
        std::string(1, '\2') + encoded(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 8000, 1, 0.05));
    put(out, "wav-float",
        std::string(1, '\0') + encoded(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 8000, 2, 0.02));
    put(out, "not-audio", std::string(1, '\3') + "ID3 this is no audio at all");
}

// The text goes in with no leading byte, since the targets of these seeds read their whole input
// as the text.
void textSeeds(const fs::path& out, const std::vector<std::pair<std::string, std::string>>& seeds) {
    for (const auto& [name, text] : seeds)
        put(out, name, text);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    storeSeeds(out / "store_open");
    audioSeeds(out / "audio_file");
    textSeeds(out / "round_trip_time", {{"utc-plus-one", "2026-12-23T21:15:00.0000000+01:00"},
                                        {"negative-offset", "2024-02-29T23:59:59.9999999-09:30"},
                                        {"first-moment", "0001-01-01T00:00:00.0000000+00:00"},
                                        {"last-moment", "9999-12-31T23:59:59.9999999+00:00"},
                                        {"no-such-day", "2025-02-29T10:00:00.0000000+00:00"},
                                        {"short-fraction", "2026-12-23T21:15:00.00+01:00"},
                                        {"local-format", "23/12/2026 21:15:00"}});
    // The song target puts a tone.wav beside each record, so seeds naming it get past the lookup
    // of the clip, while missing.ogg is never there.
    textSeeds(out / "song_record",
              {{"full", R"({"name": "Neon Steps", "audio": "tone.wav", "BPM": 120, "stars": 1})"},
               {"defaults", R"({"audio": "tone.wav", "BPM": 90})"},
               {"bad-stars", R"({"audio": "tone.wav", "BPM": 200, "stars": -4})"},
               {"fraction-bpm", R"({"audio": "tone.wav", "BPM": 120.5})"},
               {"too-fast", R"({"audio": "tone.wav", "BPM": 2147483647})"},
               {"too-slow", R"({"audio": "tone.wav", "BPM": 1})"},
               {"missing-audio", R"({"audio": "missing.ogg", "BPM": 120})"},
               {"not-an-object", R"([1, 2, 3])"},
               {"broken-json", R"({"audio": "tone.wav", "BPM": )"}});
    return 0;
}
