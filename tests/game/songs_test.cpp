#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <set>
#include <vector>

#include "audio/Song.h"
#include "audio/SongLibrary.h"
#include "engine/AudioFiles.h"
#include "platform/engine/Log.h"
#include "platform/engine/Store.h"

namespace {

using audiotest::ScratchDir;

// ---------------------------------------------------------------------------------------------
// Tempo from the decoded audio

struct Tempo {
    double bpm = 0.0;
    double firstBeat = 0.0;    // seconds: where the fitted beat grid starts
    double worstOffset = 0.0;  // seconds: the onset farthest from the fitted grid
    int beatsOnGrid = 0;       // beats whose onset was found
};

// The beat as the music plays it, found without the record: an onset strength from the rise of
// the low band's energy (kick drums live there), its strongest periodicity within one octave of
// tempos, then a straight line fitted through the onsets found near every beat of that period.
Tempo measureTempo(const engine::AudioClip& clip) {
    const auto channels = static_cast<std::size_t>(clip.channels);
    const std::size_t frames = clip.sampleCount() / channels;
    const double rate = clip.frequency;
    constexpr std::size_t kHop = 128;      // onset resolution: 2.9 ms at 44.1 kHz
    constexpr std::size_t kWindow = 1024;  // longer than a kick's period, so energy is smooth

    // Running sum of the squared low band (two one-pole filters at 400 Hz) of the mono mix.
    const double a = 1.0 - std::exp(-2.0 * M_PI * 400.0 / rate);
    std::vector<double> energy(frames + 1, 0.0);
    double y1 = 0.0, y2 = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        double mono = 0.0;
        for (std::size_t c = 0; c < channels; ++c)
            mono += clip.sample(i * channels + c);
        y1 += a * (mono / static_cast<double>(channels) - y1);
        y2 += a * (y1 - y2);
        energy[i + 1] = energy[i] + y2 * y2;
    }
    const std::size_t hops = frames / kHop;
    std::vector<double> onset(hops, 0.0);
    double previous = 0.0;
    for (std::size_t n = 0; n < hops; ++n) {
        const std::size_t end = (n + 1) * kHop, begin = end > kWindow ? end - kWindow : 0;
        const double level = std::sqrt((energy[end] - energy[begin]) / kWindow);
        onset[n] = std::max(0.0, level - previous);
        previous = level;
    }
    auto hopTime = [&](double n) { return (n + 0.5) * kHop / rate; };

    // 80 to 160 BPM is one octave: its strongest periodicity is the beat, not a multiple of it.
    const auto shortest = static_cast<std::size_t>(60.0 / 160.0 * rate / kHop);
    const auto longest = static_cast<std::size_t>(60.0 / 80.0 * rate / kHop) + 1;
    std::vector<double> acf(longest + 2, 0.0);
    for (std::size_t lag = shortest - 1; lag <= longest + 1; ++lag)
        for (std::size_t n = 0; n + lag < hops; ++n)
            acf[lag] += onset[n] * onset[n + lag];
    std::size_t best = shortest;
    for (std::size_t lag = shortest; lag <= longest; ++lag)
        if (acf[lag] > acf[best]) best = lag;
    const double curve = acf[best - 1] - 2.0 * acf[best] + acf[best + 1];
    const double peak = curve != 0.0 ? 0.5 * (acf[best - 1] - acf[best + 1]) / curve : 0.0;
    double period = (static_cast<double>(best) + peak) * kHop / rate;

    // Where the beats fall: the phase (within half a period of 0) that collects most onset.
    auto onsetAt = [&](double t) {
        const long n = std::lround(t * rate / kHop - 0.5);
        return n >= 0 && n < static_cast<long>(hops) ? onset[static_cast<std::size_t>(n)] : 0.0;
    };
    double start = 0.0, bestSum = -1.0;
    const long halfPeriodHops = std::lround(period / 2.0 * rate / kHop);
    for (long p = -halfPeriodHops; p < halfPeriodHops; ++p) {
        const double phase = static_cast<double>(p) * kHop / rate;
        double sum = 0.0;
        for (double t = phase < 0.0 ? phase + period : phase; t * rate < frames; t += period)
            sum += onsetAt(t);
        if (sum > bestSum) bestSum = sum, start = phase;
    }

    // Fit the grid to the strongest onset near each beat; a small first stretch first, so a
    // period that is slightly off cannot drift out of the search windows later in the song.
    Tempo tempo;
    const long window = std::lround(period / 8.0 * rate / kHop);
    for (const int limit : {16, 64, 1 << 30}) {
        std::vector<double> beats, times, strengths;
        for (int k = 0; k < limit; ++k) {
            const double t = start + k * period;
            if (t * rate >= frames) break;
            if (t < 0.0) continue;
            const long centre = std::lround(t * rate / kHop - 0.5);
            long found = -1;
            double strength = 0.0;
            for (long n = std::max(0L, centre - window);
                 n <= centre + window && n < static_cast<long>(hops); ++n)
                if (onset[static_cast<std::size_t>(n)] > strength)
                    strength = onset[static_cast<std::size_t>(n)], found = n;
            if (found < 0) continue;
            beats.push_back(k);
            times.push_back(hopTime(static_cast<double>(found)));
            strengths.push_back(strength);
        }
        // Beats without a kick (a half-time break) hold only weak onsets: leave them out.
        std::vector<double> sorted = strengths;
        std::sort(sorted.begin(), sorted.end());
        const double floor = 0.5 * sorted[sorted.size() / 2];
        double sk = 0, st = 0, skk = 0, skt = 0;
        int m = 0;
        for (std::size_t i = 0; i < beats.size(); ++i) {
            if (strengths[i] < floor) continue;
            sk += beats[i], st += times[i], skk += beats[i] * beats[i], skt += beats[i] * times[i];
            ++m;
        }
        period = (m * skt - sk * st) / (m * skk - sk * sk);
        start = (st - period * sk) / m;
        tempo.beatsOnGrid = m;
        tempo.worstOffset = 0.0;
        for (std::size_t i = 0; i < beats.size(); ++i)
            if (strengths[i] >= floor)
                tempo.worstOffset =
                    std::max(tempo.worstOffset, std::fabs(times[i] - (start + period * beats[i])));
    }
    tempo.bpm = 60.0 / period;
    tempo.firstBeat = start;
    return tempo;
}

// ---------------------------------------------------------------------------------------------
// The bundled songs, as the build made them

class BundledSongs : public ::testing::Test {
  protected:
    engine::Log log;
    std::vector<game::SongRef> songs;

    void SetUp() override {
        log.setEcho(false);
        songs = game::SongLibrary::readFolder(VELMORA_BUILD_SONGS, log);
        // A record holds only its file's header until the song is about to play.
        for (const game::SongRef& s : songs)
            if (s) s->prepare(log);
    }
};

TEST_F(BundledSongs, EveryRecordLoadsAndDecodes) {
    ASSERT_EQ(songs.size(), 3u);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 0u);
    std::set<std::string> names;
    for (const game::SongRef& s : songs) {
        names.insert(s->name);
        EXPECT_EQ(s->stars, 1) << s->name;
        ASSERT_TRUE(s->song) << s->name;
        EXPECT_TRUE(s->song->hasSamples()) << s->name;
        EXPECT_EQ(s->song->frequency, 44100) << s->name;
        EXPECT_EQ(s->song->channels, 2) << s->name;
        EXPECT_GE(s->length(), 60.0f) << s->name;
        EXPECT_LE(s->length(), 180.0f) << s->name;
    }
    EXPECT_EQ(names.size(), songs.size()) << "names key the star records: they must differ";
}

TEST_F(BundledSongs, StatedTempoIsTheTempoTheMusicPlays) {
    std::set<int> tempos;
    for (const game::SongRef& s : songs) {
        ASSERT_TRUE(s->song) << s->name;
        const Tempo t = measureTempo(*s->song);
        std::cout << s->name << ": stated " << s->BPM << " BPM, measured " << t.bpm
                  << " BPM, first beat at " << t.firstBeat * 1000.0 << " ms, " << t.beatsOnGrid
                  << " of " << s->beatCount() << " beats on the grid within "
                  << t.worstOffset * 1000.0 << " ms\n";
        EXPECT_NEAR(t.bpm, s->BPM, 0.05) << s->name;
        // The first kick is at 0 (the onset measure lags by under a hop and a half).
        EXPECT_NEAR(t.firstBeat, 0.0, 0.005) << s->name;
        EXPECT_LT(t.worstOffset, 0.025) << s->name;
        EXPECT_GE(t.beatsOnGrid, s->beatCount() * 9 / 10) << s->name;
        // A whole number of beats, so every pass of the song ends on a beat.
        const double beats =
            static_cast<double>(s->song->sampleCount() / 2) * s->BPM / (60.0 * s->song->frequency);
        EXPECT_NEAR(beats, std::round(beats), 1e-6) << s->name;
        tempos.insert(s->BPM);
    }
    EXPECT_EQ(tempos.size(), songs.size()) << "each song at its own tempo";
}

TEST_F(BundledSongs, SoundFromTheFirstSample) {
    for (const game::SongRef& s : songs) {
        ASSERT_TRUE(s->song) << s->name;
        float loudest = 0.0f;  // the first 3 ms: the attack of the first kick
        for (std::size_t i = 0; i < 2 * 132; ++i)
            loudest = std::max(loudest, std::fabs(s->song->sample(i)));
        EXPECT_GT(loudest, 0.2f) << s->name;
    }
}

// The measure itself must tell tempos apart and find a grid that does not start at 0.
TEST(TempoMeasure, FindsTheTempoAndStartOfAClickTrack) {
    struct Case {
        double bpm;
        double offset;
    };
    for (const Case c : {Case{97.0, 0.0}, Case{120.0, 0.125}, Case{151.0, 0.05}}) {
        const int rate = 22050;
        std::vector<float> samples(static_cast<std::size_t>(rate * 40), 0.0f);
        for (double t = c.offset; t < 40.0 - 0.2; t += 60.0 / c.bpm) {
            const auto at = static_cast<std::size_t>(std::lround(t * rate));
            for (std::size_t i = 0; i < 2000; ++i)
                samples[at + i] += static_cast<float>(std::sin(2.0 * M_PI * 80.0 * i / rate) *
                                                      std::exp(-static_cast<double>(i) / 600.0));
        }
        const auto clip = engine::AudioClip::fromSamples("click", rate, 1, samples);
        const Tempo t = measureTempo(*clip);
        EXPECT_NEAR(t.bpm, c.bpm, 0.05) << c.bpm;
        EXPECT_NEAR(t.firstBeat, c.offset, 0.005) << c.bpm;
    }
}

// ---------------------------------------------------------------------------------------------
// Song records

class SongRecords : public ::testing::Test {
  protected:
    ScratchDir dir;
    engine::Log log;

    void SetUp() override {
        log.setEcho(false);
        audiotest::Sine tone;
        tone.rate = 8000;
        tone.channels = 1;
        tone.seconds = 3.0;
        ASSERT_TRUE(audiotest::writeSine(dir / "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, tone));
        tone.seconds = 0.25;
        ASSERT_TRUE(audiotest::writeSine(dir / "blip.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, tone));
        audiotest::writeText(dir / "notes.ogg", "not audio at all\n");
        audiotest::cutFile(dir / "tone.wav", dir / "cut.wav", 0.5);
    }

    void record(const std::string& fileName, const std::string& json) {
        audiotest::writeText(dir / fileName, json);
    }

    // Whether some error line names this file and says this.
    bool reported(const std::string& fileName, const std::string& reason) const {
        for (const engine::LogLine& line : log.lines())
            if (line.level == engine::LogLevel::Error &&
                line.text.find((dir / fileName).string()) != std::string::npos &&
                line.text.find(reason) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(SongRecords, GoodRecordsLoadInFileNameOrderWithTheirValues) {
    // Written in reverse order: the folder's listing order must not matter.
    record("zebra.json", R"({"audio": "tone.wav", "BPM": 90})");
    record("apple.json", R"({"name": "Apple Pie", "audio": "tone.wav", "BPM": 120, "stars": 7})");
    record("readme.txt", "not a record");
    const std::vector<game::SongRef> songs = game::SongLibrary::readFolder(dir.path(), log);
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs[0]->name, "Apple Pie");
    EXPECT_EQ(songs[0]->BPM, 120);
    EXPECT_EQ(songs[0]->stars, 7);
    EXPECT_NEAR(songs[0]->length(), 3.0f, 1e-4f);
    EXPECT_EQ(songs[1]->name, "zebra") << "no name: the file's";
    EXPECT_EQ(songs[1]->BPM, 90);
    EXPECT_EQ(songs[1]->stars, 1) << "no stars: a new record's 1";
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
}

struct BadRecord {
    const char* fileName;
    const char* json;
    const char* reason;
};

const BadRecord kBadRecords[] = {
    {"broken.json", R"({"name": "Broken", "audio": "tone.wav", "BPM": 120,)", "not valid JSON"},
    {"list.json", R"([1, 2, 3])", "not a JSON object"},
    {"no_bpm.json", R"({"audio": "tone.wav"})", "no \"BPM\""},
    {"zero_bpm.json", R"({"audio": "tone.wav", "BPM": 0})", "not a positive whole number"},
    {"negative_bpm.json", R"({"audio": "tone.wav", "BPM": -120})", "not a positive whole number"},
    {"fraction_bpm.json", R"({"audio": "tone.wav", "BPM": 120.5})", "not a positive whole number"},
    {"text_bpm.json", R"({"audio": "tone.wav", "BPM": "120"})", "not a positive whole number"},
    {"huge_bpm.json", R"({"audio": "tone.wav", "BPM": 3000000000})", "not a positive whole number"},
    {"no_audio.json", R"({"BPM": 120})", "names no audio file"},
    {"missing_audio.json", R"({"audio": "nowhere.ogg", "BPM": 120})", "does not exist"},
    {"cut_audio.json", R"({"audio": "cut.wav", "BPM": 120})", "truncated"},
    {"text_audio.json", R"({"audio": "notes.ogg", "BPM": 120})", "is not audio"},
    {"absolute_audio.json", R"({"audio": "/tmp/tone.wav", "BPM": 120})", "relative"},
    {"short_song.json", R"({"audio": "blip.wav", "BPM": 120})", "shorter than one beat"},
    {"nameless.json", R"({"name": 5, "audio": "tone.wav", "BPM": 120})", "\"name\""},
};

TEST_F(SongRecords, EachBadRecordIsSkippedWithItsFileNamedAndTheOthersLoad) {
    record("good.json", R"({"name": "Good", "audio": "tone.wav", "BPM": 100})");
    for (const BadRecord& bad : kBadRecords)
        record(bad.fileName, bad.json);
    const std::vector<game::SongRef> songs = game::SongLibrary::readFolder(dir.path(), log);
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0]->name, "Good");
    for (const BadRecord& bad : kBadRecords)
        EXPECT_TRUE(reported(bad.fileName, bad.reason))
            << bad.fileName << " should say " << bad.reason;
    EXPECT_EQ(log.count(engine::LogLevel::Error), std::size(kBadRecords));
}

TEST_F(SongRecords, BadStarsFallBackToANewRecordsValueWithAWarning) {
    record("song.json", R"({"audio": "tone.wav", "BPM": 120, "stars": -4})");
    const std::vector<game::SongRef> songs = game::SongLibrary::readFolder(dir.path(), log);
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0]->stars, 1);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, (dir / "song.json").string()));
}

TEST_F(SongRecords, AMissingOrEmptyFolderIsReportedAndGivesNoSongs) {
    EXPECT_TRUE(game::SongLibrary::readFolder(dir / "Nothing", log).empty());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, (dir / "Nothing").string()));
    std::filesystem::create_directory(dir / "Empty");
    EXPECT_TRUE(game::SongLibrary::readFolder(dir / "Empty", log).empty());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "holds no usable song record"));
}

// A record reads only its file's header: the song is decoded when it is about to play, with the
// length and beats the header gave.
TEST_F(SongRecords, ASongIsDecodedOnlyWhenItIsAboutToPlay) {
    record("song.json", R"({"audio": "tone.wav", "BPM": 120})");
    const game::SongRef song = game::SongLibrary::readRecord(dir / "song.json", log);
    ASSERT_TRUE(song);
    ASSERT_TRUE(song->song);
    EXPECT_FALSE(song->song->hasSamples());
    EXPECT_EQ(song->song->frameCount(), 24000u);
    const float length = song->length();
    EXPECT_NEAR(length, 3.0f, 1e-6f);
    EXPECT_EQ(song->beatCount(), 6);

    EXPECT_TRUE(song->prepare(log));
    ASSERT_TRUE(song->song->hasSamples());
    EXPECT_EQ(song->song->frameCount(), 24000u);
    EXPECT_EQ(song->length(), length);
    EXPECT_EQ(song->beatCount(), 6);
    const engine::AudioClipRef decoded = song->song;
    EXPECT_TRUE(song->prepare(log));
    EXPECT_EQ(song->song, decoded) << "decoded once";
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
}

// The file went bad between the menu reading its header and the song's turn to play: one error
// naming the song, then the song stays silent with its length, and asking again reports nothing.
struct LaterFailureCase {
    const char* label;
    void (*spoil)(const std::filesystem::path& file);
};

class SongFileFailsLater : public SongRecords,
                           public ::testing::WithParamInterface<LaterFailureCase> {};

TEST_P(SongFileFailsLater, IsReportedOnceAndTheSongStaysSilent) {
    audiotest::Sine tone;
    tone.rate = 8000;
    tone.channels = 1;
    tone.seconds = 3.0;
    ASSERT_TRUE(audiotest::writeSine(dir / "tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, tone));
    record("song.json", R"({"name": "Fragile", "audio": "tone.flac", "BPM": 120})");
    const game::SongRef song = game::SongLibrary::readRecord(dir / "song.json", log);
    ASSERT_TRUE(song);
    const float length = song->length();

    GetParam().spoil(dir / "tone.flac");
    EXPECT_FALSE(song->prepare(log));
    EXPECT_FALSE(song->prepare(log));
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(reported("tone.flac", "")) << "the file is named";
    ASSERT_TRUE(song->song);
    EXPECT_FALSE(song->song->hasSamples());
    EXPECT_EQ(song->length(), length);
    EXPECT_EQ(song->beatCount(), 6);
}

INSTANTIATE_TEST_SUITE_P(
    Spoils, SongFileFailsLater,
    ::testing::Values(LaterFailureCase{"Removed",
                                       [](const std::filesystem::path& f) {
                                           std::filesystem::remove(f);
                                       }},
                      LaterFailureCase{"CutShort",
                                       [](const std::filesystem::path& f) {
                                           const auto whole = f.string() + ".whole";
                                           std::filesystem::rename(f, whole);
                                           audiotest::cutFile(whole, f, 0.5);
                                       }},
                      LaterFailureCase{"Garbled",
                                       [](const std::filesystem::path& f) {
                                           audiotest::writeText(f, "fLaC but nothing after it\n");
                                       }}),
    [](const ::testing::TestParamInfo<LaterFailureCase>& p) { return std::string(p.param.label); });

TEST_F(SongRecords, LoadingAResourceFolderAgainGivesTheSameSharedRecords) {
    std::filesystem::create_directory(dir / "Songs");
    std::filesystem::copy_file(dir / "tone.wav", dir / "Songs" / "tone.wav");
    record("Songs/one.json", R"({"audio": "tone.wav", "BPM": 120})");
    record("Songs/bad.json", R"({"audio": "tone.wav"})");
    const std::filesystem::path before = game::SongLibrary::assetDir();
    game::SongLibrary::setAssetDir(dir.path());

    const std::vector<game::SongRef> first = game::SongLibrary::loadAll("Songs", log);
    ASSERT_EQ(first.size(), 1u);
    first[0]->stars = 12;  // a run's record, seen by every later holder
    const std::size_t errors = log.count(engine::LogLevel::Error);
    const std::vector<game::SongRef> again = game::SongLibrary::loadAll("Songs", log);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], first[0]);
    EXPECT_EQ(again[0]->stars, 12);
    EXPECT_EQ(log.count(engine::LogLevel::Error), errors) << "read once: reported once";

    game::SongLibrary::setAssetDir(before);
}

// Any positive whole number is a valid tempo in a record; the beat count must not overflow.
TEST(SongBeats, AnAbsurdTempoSaturatesTheBeatCountInsteadOfOverflowing) {
    game::Song song;
    song.name = "Hummingbird";
    song.song = engine::AudioClip::lengthOnly("hum", 96.0f);
    song.BPM = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(song.beatCount(), std::numeric_limits<std::int32_t>::max());
    EXPECT_TRUE(song.isPlayable());
    song.BPM = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(song.beatCount(), 0);
    EXPECT_FALSE(song.isPlayable());
}

TEST(SongSaveData, WritesStarsUnderTheNameFollowedByStars) {
    engine::MemoryStore store;
    store.setInt("Stars", 40);
    game::Song song;
    song.name = "Neon Steps";
    song.stars = 9;
    song.SaveData(store);
    EXPECT_EQ(store.getInt("Neon StepsStars", -1), 9);
    EXPECT_EQ(store.getInt("Stars"), 40) << "the star balance is another key";
    song.stars = 11;
    song.SaveData(store);
    EXPECT_EQ(store.getInt("Neon StepsStars", -1), 11);
}

}  // namespace
