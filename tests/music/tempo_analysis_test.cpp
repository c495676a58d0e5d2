// The tempo analysis against songs whose tempo and first beat are known, sounds with no beat,
// and input that holds no song.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "music/TempoAnalysis.h"
#include "synth/Instruments.h"
#include "synth/ReferenceSongs.h"

namespace {

using synth::Groove;

struct KnownSong {
    const char* what;
    double bpm;
    double firstBeat;
    Groove groove;
    int introBars;
    double noise;
    // The reference set's songs are 45 s long and seeded by their number; the ones it once
    // missed are kept here as they were.
    double seconds = 30.0;
    std::uint64_t seed = 1;
};

class KnownSongs : public ::testing::TestWithParam<KnownSong> {};

TEST_P(KnownSongs, TempoWithinOnePercentAndFirstBeatWithin20Ms) {
    const KnownSong& k = GetParam();
    synth::ReferenceSong song;
    song.id = k.what;
    song.bpm = k.bpm;
    song.firstBeat = k.firstBeat;
    song.groove = k.groove;
    song.introBars = k.introBars;
    song.noise = k.noise;
    song.seconds = k.seconds;
    song.seed = k.seed;
    const std::vector<float> samples = synth::renderReference(song);
    const music::TempoResult r = music::analyseTempo(samples, 2, synth::kRate);
    ASSERT_TRUE(r.steady) << k.what << ": " << r.problem;
    // The track keeps this period for the whole song: 0.03 % is 54 ms over three minutes.
    EXPECT_NEAR(r.bpm, k.bpm, k.bpm * 0.0003) << k.what << ": the period would drift";
    EXPECT_DOUBLE_EQ(r.period, 60.0 / r.bpm);
    EXPECT_NEAR(r.firstBeat, k.firstBeat, 0.020) << k.what;
    EXPECT_NEAR(r.seconds, static_cast<double>(samples.size() / 2) / synth::kRate, 1e-9);
    EXPECT_GE(r.confidence, 0.75);
}

INSTANTIATE_TEST_SUITE_P(
    TempoAnalysis, KnownSongs,
    ::testing::Values(
        // The imported song of the sync test: a fractional tempo after a 1.3 s intro.
        KnownSong{"fractional after a silent intro", 123.7, 1.3, Groove::Straight, 2, 0.0},
        KnownSong{"slowest, swung", 60.4, 0.0, Groove::Swing, 0, 0.0},
        KnownSong{"fastest, in noise", 199.1, 2.75, Groove::FourOnTheFloor, 0, 0.06},
        KnownSong{"syncopated kick", 143.2, 0.5, Groove::Syncopated, 0, 0.02},
        KnownSong{"half-time bridge after a drumless intro", 100.9, 1.3, Groove::HalfTimeBridge, 4,
                  0.0},
        // Fast, with eight bars in every sixteen at half time that do not start where a
        // stretch of eight beats does: once read at half tempo.
        KnownSong{"fast, half-time bridge", 162.8, 2.583, Groove::HalfTimeBridge, 0, 0.0, 45.0,
                  0xBEA7 + 74},
        // Slow, the kick on the off-beats: eighths as strong as a backbeat, once read at double;
        // the kick and snare taking turns on the slow beats keep it there.
        KnownSong{"slow, syncopated kick", 81.1, 2.758, Groove::Syncopated, 0, 0.0, 45.0,
                  0xBEA7 + 86},
        // Loud noise: the beat's fold peaks beside a bin's edge; its first beat was once 25 ms
        // early.
        KnownSong{"syncopated kick in loud noise", 144.2, 2.374, Groove::Syncopated, 0, 0.06, 45.0,
                  0xBEA7 + 111},
        // A fast pulse in noise whose first estimates are off by more than a short stretch's
        // fold can tell: once 0.085 % off.
        KnownSong{"four on the floor in noise", 177.3, 0.904, Groove::FourOnTheFloor, 0, 0.02, 45.0,
                  0xBEA7 + 113}),
    [](const ::testing::TestParamInfo<KnownSong>& p) {
        std::string name = "case";
        name += static_cast<char>('0' + p.index);
        return name;
    });

TEST(TempoAnalysis, SoundsWithNoSteadyBeatAreRefusedNeverGivenATempo) {
    // Several seeds: a search that tries more periods gives noise more chances of a chance peak
    // that looks like a beat, and one seed alone can miss it.
    for (auto kind : {synth::NoBeat::Noise, synth::NoBeat::RandomClicks, synth::NoBeat::Speechlike})
        for (std::uint64_t seed : {1, 2, 3, 7}) {
            const std::vector<float> samples = synth::renderNoBeat(kind, 40.0, seed);
            const music::TempoResult r = music::analyseTempo(samples, 2, synth::kRate);
            EXPECT_FALSE(r.steady)
                << synth::noBeatName(kind) << " (seed " << seed << ") read as " << r.bpm << " BPM";
            EXPECT_EQ(r.problem, "no steady beat found") << synth::noBeatName(kind);
            EXPECT_EQ(r.bpm, 0.0) << synth::noBeatName(kind);
        }
}

TEST(TempoAnalysis, InputWithNoSongSaysWhy) {
    const std::vector<float> silence(2 * 44100 * 10, 0.0f);
    const std::vector<float> shortClip(2 * 44100 * 3, 0.25f);
    struct Case {
        const char* what;
        std::vector<float> samples;
        int channels;
        int rate;
        const char* problem;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, 2, 44100, "no audio"},
        {"no channels", shortClip, 0, 44100, "no audio"},
        {"no rate", shortClip, 2, 0, "no audio"},
        {"three seconds", shortClip, 2, 44100, "too short"},
        {"ten silent seconds", silence, 2, 44100, "silent"},
    };
    for (const Case& c : cases) {
        const music::TempoResult r = music::analyseTempo(c.samples, c.channels, c.rate);
        EXPECT_FALSE(r.steady) << c.what;
        EXPECT_EQ(r.problem, c.problem) << c.what;
    }
}

TEST(TempoAnalysis, ADamagedStretchOfSamplesLosesOnlyThatStretch) {
    synth::ReferenceSong song;
    song.bpm = 112.4;
    song.firstBeat = 0.6;
    song.seconds = 30.0;
    std::vector<float> samples = synth::renderReference(song);
    // Two seconds of NaN and infinities in the middle.
    for (std::size_t i = 2 * 44100 * 14; i < 2 * 44100 * 16; ++i)
        samples[i] = i % 3 == 0 ? std::nanf("") : (i % 3 == 1 ? INFINITY : -INFINITY);
    const music::TempoResult r = music::analyseTempo(samples, 2, synth::kRate);
    ASSERT_TRUE(r.steady) << r.problem;
    EXPECT_NEAR(r.bpm, 112.4, 1.124);
    EXPECT_NEAR(r.firstBeat, 0.6, 0.020);
    EXPECT_TRUE(std::isfinite(r.confidence));
}

TEST(TempoAnalysis, MonoAndOtherRatesGiveTheSameBeat) {
    synth::ReferenceSong song;
    song.bpm = 131.3;
    song.firstBeat = 0.8;
    song.seconds = 30.0;
    const std::vector<float> stereo = synth::renderReference(song);
    // The left channel alone, and every other frame of it as a 22050 Hz file.
    std::vector<float> mono, half;
    for (std::size_t i = 0; i < stereo.size(); i += 2) {
        mono.push_back(stereo[i]);
        if (i % 4 == 0) half.push_back(stereo[i]);
    }
    for (const auto& [samples, rate] : {std::pair{&mono, 44100}, std::pair{&half, 22050}}) {
        const music::TempoResult r = music::analyseTempo(*samples, 1, rate);
        ASSERT_TRUE(r.steady) << rate << ": " << r.problem;
        EXPECT_NEAR(r.bpm, 131.3, 1.313) << rate;
        EXPECT_NEAR(r.firstBeat, 0.8, 0.020) << rate;
    }
}

}  // namespace
