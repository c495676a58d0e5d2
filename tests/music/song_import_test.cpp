// Songs a player brings, remembered by their content: the second start analyses nothing, a changed
// file is analysed again, a damaged cache is rebuilt, same bytes are one song, bad files are
// skipped with a message naming them, and any file name works.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/AudioFiles.h"
#include "music/SongFiles.h"
#include "music/SongImport.h"
#include "synth/Instruments.h"
#include "synth/ReferenceSongs.h"

namespace {

namespace fs = std::filesystem;
using audiotest::ScratchDir;

using musictest::writeSong;
using musictest::writeText;

// Exercises music::importSongs against a cache file that lives in a scratch directory beside the
// songs. Each Library::import call builds a new SongCache, loads it from disk and imports, so
// successive calls behave like successive program starts: only what reached the cache file carries
// over. The tests read the report's analysed count to tell a remembered song from one worked out
// again. The last two tests check the helpers displayable and songFilesIn without a Library.
struct Library {
    ScratchDir dir;
    fs::path cacheFile() const { return dir / music::kCacheFileName; }
    music::ImportReport import(const std::vector<fs::path>& files,
                               std::string* loadMessage = nullptr) {
        music::SongCache cache(cacheFile());
        cache.load(loadMessage);
        return music::importSongs(files, cache);
    }
};

TEST(SongImport, SecondStartAnalysesNothingAndKeepsTheExactBeat) {
    Library lib;
    const fs::path a = lib.dir / "a.wav", b = lib.dir / "b.wav";
    writeSong(a, 123.7, "Night Drive");
    writeSong(b, 96.3);
    const music::ImportReport first = lib.import({a, b});
    ASSERT_EQ(first.songs.size(), 2u);
    EXPECT_EQ(first.analysed, 2);
    EXPECT_TRUE(first.messages.empty());
    EXPECT_EQ(first.songs[0].name, "Night Drive");  // the tag
    EXPECT_EQ(first.songs[1].name, "b");            // no tag: the file's stem
    EXPECT_NEAR(first.songs[0].tempo.bpm, 123.7, 1.237);
    EXPECT_NEAR(first.songs[0].tempo.seconds, 12.0, 0.6);

    // Same files, new SongCache: zero analysed means both results came from the file the first
    // import left behind.
    const music::ImportReport second = lib.import({a, b});
    EXPECT_EQ(second.analysed, 0);
    ASSERT_EQ(second.songs.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(second.songs[i].name, first.songs[i].name);
        // EXPECT_EQ rather than a tolerance, so the doubles must come back from the cache file
        // exactly; a writer that rounded them to a few digits would fail here.
        EXPECT_EQ(second.songs[i].tempo.period, first.songs[i].tempo.period);  // to the bit
        EXPECT_EQ(second.songs[i].tempo.firstBeat, first.songs[i].tempo.firstBeat);
        EXPECT_EQ(second.songs[i].tempo.seconds, first.songs[i].tempo.seconds);
    }
}

TEST(SongImport, AChangedFileIsAnalysedAgain) {
    Library lib;
    const fs::path a = lib.dir / "a.wav";
    writeSong(a, 100.0);
    const music::ImportReport before = lib.import({a});
    // The path stays the same and only the bytes change, so a cache keyed by file name would
    // wrongly return the 100 BPM result.
    writeSong(a, 150.0);
    const music::ImportReport after = lib.import({a});
    EXPECT_EQ(after.analysed, 1);
    ASSERT_EQ(after.songs.size(), 1u);
    EXPECT_NE(after.songs[0].key, before.songs[0].key);
    EXPECT_NEAR(after.songs[0].tempo.bpm, 150.0, 1.5);
}

TEST(SongImport, TwoFilesWithTheSameBytesAreOneSong) {
    Library lib;
    const fs::path a = lib.dir / "a.wav", copy = lib.dir / "copy of a.wav";
    writeSong(a, 110.0);
    fs::copy_file(a, copy);
    const music::ImportReport r = lib.import({a, copy});
    // The key comes from the content, so the copy matches the first file: it adds no second song
    // and costs no second analysis.
    EXPECT_EQ(r.songs.size(), 1u);
    EXPECT_EQ(r.analysed, 1);
}

TEST(SongImport, ADamagedCacheIsRebuiltWithAMessage) {
    // The damage goes from text that does not parse, through JSON of the wrong shape, to a
    // well-formed entry whose bpm of 1e9 is out of range. The binary case passes its length, 10
    // (three escaped bytes and seven letters), because a string built from the bare literal would
    // end at the leading zero byte.
    const std::vector<std::pair<const char*, std::string>> damages = {
        {"not JSON", "{\"songs\": [ {\"key\": "},
        {"binary", std::string("\x00\xff\x13garbage", 10)},
        {"songs not a list", "{\"songs\": 3}"},
        {"a field of the wrong type",
         "{\"songs\": [{\"key\": \"k\", \"name\": 5, \"seconds\": 1, \"steady\": true, \"bpm\": "
         "120, \"period\": 0.5, \"firstBeat\": 0, \"confidence\": 1, \"octaveDoubt\": false, "
         "\"problem\": \"\"}]}"},
        {"a tempo out of range",
         "{\"songs\": [{\"key\": \"k\", \"name\": \"n\", \"seconds\": 1, \"steady\": true, "
         "\"bpm\": "
         "1e9, \"period\": 0.5, \"firstBeat\": 0, \"confidence\": 1, \"octaveDoubt\": false, "
         "\"problem\": \"\"}]}"},
    };
    for (const auto& [what, text] : damages) {
        Library lib;
        const fs::path a = lib.dir / "a.wav";
        writeSong(a, 128.0);
        // Written before the first import, so that import's load meets the damaged text.
        writeText(lib.cacheFile(), text);
        std::string message;
        const music::ImportReport r = lib.import({a}, &message);
        EXPECT_NE(message.find("is damaged"), std::string::npos) << what << ": " << message;
        EXPECT_EQ(r.analysed, 1) << what;
        ASSERT_EQ(r.songs.size(), 1u) << what;
        // The += appends to the whole file name instead of replacing its extension, so the damaged
        // file is expected beside the cache under its old name plus ".damaged".
        EXPECT_TRUE(fs::exists(fs::path(lib.cacheFile()) += ".damaged")) << what;
        // Rebuilt: the next start reads it without a word and analyses nothing.
        std::string again;
        EXPECT_EQ(lib.import({a}, &again).analysed, 0) << what;
        EXPECT_EQ(again, "") << what;
    }
}

TEST(SongImport, BadFilesAreSkippedWithOneMessageNamingThem) {
    Library lib;
    const fs::path good = lib.dir / "good.wav";
    writeSong(good, 140.0);
    const fs::path text = lib.dir / "notes.ogg", empty = lib.dir / "empty.wav",
                   silent = lib.dir / "silent.wav", missing = lib.dir / "gone.mp3";
    writeText(text, "these are words, not audio");
    writeText(empty, "");
    audiotest::Sine quiet;
    // Level zero still makes a well-formed WAV, so this file gets past decoding and is turned down
    // for its content, with "silent" rather than "skipped".
    quiet.level = 0.0;
    quiet.seconds = 10.0;
    ASSERT_TRUE(audiotest::writeSine(silent, SF_FORMAT_WAV | SF_FORMAT_PCM_16, quiet));
    // The good file sits second, so the import has to carry on both after a failure and up to the
    // last path.
    const music::ImportReport r = lib.import({text, good, empty, silent, missing});
    ASSERT_EQ(r.songs.size(), 1u);
    EXPECT_EQ(r.songs[0].name, "good");
    ASSERT_EQ(r.messages.size(), 4u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"notes.ogg", "skipped"},
        {"empty.wav", "skipped"},
        {"silent.wav", "silent"},
        {"gone.mp3", "cannot be opened"}};
    // Messages follow the order of the input with the good file left out, so input 2 (empty.wav)
    // is message 1.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NE(r.messages[i].find(expected[i].first), std::string::npos) << r.messages[i];
        EXPECT_NE(r.messages[i].find(expected[i].second), std::string::npos) << r.messages[i];
    }
}

TEST(SongImport, AnyFileNameWorksAndIsShownSafely) {
    Library lib;
    const fs::path odd = lib.dir / std::string("my \"best\" song \xff\xfe\x01.wav");
    writeSong(odd, 118.0);
    const music::ImportReport r = lib.import({odd});
    ASSERT_EQ(r.songs.size(), 1u);
    // With no title tag the name is the file's stem: 0xff and 0xfe each become U+FFFD, and the
    // control byte 0x01 becomes '?'.
    EXPECT_EQ(r.songs[0].name, "my \"best\" song \xef\xbf\xbd\xef\xbf\xbd?");
    EXPECT_EQ(lib.import({odd}).analysed, 0);  // and its name survives the cache
}

TEST(SongImport, DisplayableKeepsValidUtf8AndReplacesTheRest) {
    // Well-formed sequences of two, three and four bytes pass unchanged. In a malformed one each
    // byte is replaced separately, so the three-byte surrogate yields three U+FFFD, and the 'x'
    // after the four bad bytes is kept. A control character such as tab becomes a plain '?'.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"caf\xc3\xa9 \xe2\x99\xab \xf0\x9f\x8e\xb5", "caf\xc3\xa9 \xe2\x99\xab \xf0\x9f\x8e\xb5"},
        {"tab\there", "tab?here"},
        {"\xc3", "\xef\xbf\xbd"},                                  // cut short
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                  // an overlong '/'
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate
        {"\xf4\x90\x80\x80x", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdx"},  // > U+10FFFF
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(music::displayable(in), out) << in;
}

TEST(SongImport, SongFilesInAFolderAreTheAudioOnesInNameOrder) {
    ScratchDir dir;
    // The contents are a single letter, so files are chosen by extension alone, whatever its case.
    // They are created out of order because directory iteration promises none.
    for (const char* name : {"b.OGG", "a.wav", "c.flac", "d.mp3", "notes.txt", "cover.jpg"})
        writeText(dir / name, "x");
    // A directory with an audio extension must not be listed as a song.
    fs::create_directories(dir / "sub.wav");
    std::vector<std::string> names;
    for (const fs::path& f : music::songFilesIn(dir.path()))
        names.push_back(f.filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"a.wav", "b.OGG", "c.flac", "d.mp3"}));
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(music::songFilesIn(dir / "no such folder").empty());
}

}  // namespace
