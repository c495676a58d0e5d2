// `velmora --analyse`: one JSON line per file with the tempo, or the reason there is none, and an
// exit status that says whether every file got a tempo.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/AudioFiles.h"
#include "music/AnalyseCommand.h"
#include "music/SongFiles.h"

namespace {

namespace fs = std::filesystem;

// Runs music::analyseFiles over files written to a scratch directory and checks both the returned
// status and the text it streams out. lines() splits that text into one JSON object per line, in
// output order, so entry i is compared with the i-th path passed in. Parsing into ordered_json
// keeps the keys as printed, where plain nlohmann::json would sort them and hide a changed order.
std::vector<nlohmann::ordered_json> lines(const std::string& text) {
    std::vector<nlohmann::ordered_json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(
            nlohmann::ordered_json::parse(line));  // throws, failing the test, on bad JSON
    return out;
}

TEST(AnalyseCommand, OneLinePerFileWithTheIssuesKeysInOrder) {
    audiotest::ScratchDir dir;
    const fs::path a = dir / "a.wav", b = dir / "b.wav";
    musictest::writeSong(a, 123.7);
    musictest::writeSong(b, 87.5);
    std::ostringstream out;
    EXPECT_EQ(music::analyseFiles({a, b}, out), 0);
    const auto got = lines(out.str());
    ASSERT_EQ(got.size(), 2u);
    const std::vector<std::string> keys = {"file",    "bpm",        "firstBeat",
                                           "seconds", "confidence", "analysisSeconds"};
    for (std::size_t i = 0; i < 2; ++i) {
        std::vector<std::string> order;
        for (auto it = got[i].begin(); it != got[i].end(); ++it)
            order.push_back(it.key());
        EXPECT_EQ(order, keys);
    }
    EXPECT_EQ(got[0]["file"], a.string());
    // One percent either way: 1.237 for 123.7 BPM, 0.875 for 87.5.
    EXPECT_NEAR(got[0]["bpm"].get<double>(), 123.7, 1.237);
    EXPECT_NEAR(got[1]["bpm"].get<double>(), 87.5, 0.875);
    // writeSong puts the first beat at 0.4 s and makes the song 12 s long unless told otherwise.
    EXPECT_NEAR(got[0]["firstBeat"].get<double>(), 0.4, 0.02);
    EXPECT_NEAR(got[0]["seconds"].get<double>(), 12.0, 0.6);
    EXPECT_GT(got[0]["analysisSeconds"].get<double>(), 0.0);
}

TEST(AnalyseCommand, FilesWithNoTempoSayWhyAndTheStatusIsOne) {
    audiotest::ScratchDir dir;
    const fs::path good = dir / "good.wav", text = dir / "words.ogg", missing = dir / "gone.wav";
    const fs::path noise = dir / "noise.wav";
    musictest::writeSong(good, 140.0);
    musictest::writeText(text, "not audio at all");
    audiotest::Sine tone;
    tone.seconds = 10.0;  // a steady tone: no onsets, no beat
    ASSERT_TRUE(audiotest::writeSine(noise, SF_FORMAT_WAV | SF_FORMAT_PCM_16, tone));
    std::ostringstream out;
    // One good file among four does not rescue the status, and each failing file still gets its
    // own line in its own place.
    EXPECT_EQ(music::analyseFiles({good, text, noise, missing}, out), 1);
    const auto got = lines(out.str());
    ASSERT_EQ(got.size(), 4u);
    EXPECT_TRUE(got[0]["bpm"].is_number());
    // A file that cannot be decoded has "error" and no "bpm" key, while the readable tone below
    // has "bpm" present but null, with a "problem".
    EXPECT_TRUE(got[1].contains("error"));
    EXPECT_FALSE(got[1].contains("bpm"));
    EXPECT_TRUE(got[2]["bpm"].is_null());
    EXPECT_EQ(got[2]["problem"], "no steady beat found");
    EXPECT_NE(got[3]["error"].get<std::string>().find("gone.wav"), std::string::npos);
}

TEST(AnalyseCommand, AnyFileNameGivesValidJsonAndNoFilesIsAUsageError) {
    audiotest::ScratchDir dir;
    const fs::path odd = dir / std::string("say \"hi\"\\ \xff.wav");
    musictest::writeSong(odd, 101.0);
    std::ostringstream out;
    EXPECT_EQ(music::analyseFiles({odd}, out), 0);
    const auto got = lines(out.str());
    ASSERT_EQ(got.size(), 1u);
    // The byte 0xff never occurs in UTF-8, so it comes out as U+FFFD (ef bf bd), while the quotes
    // and backslash survive the JSON round trip.
    EXPECT_EQ(got[0]["file"], (dir / "say \"hi\"\\ \xef\xbf\xbd.wav").string());
    std::ostringstream none;
    EXPECT_EQ(music::analyseFiles({}, none), 2);
    EXPECT_EQ(none.str(), "");
}

}  // namespace
