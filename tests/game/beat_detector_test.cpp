/*
 * Checks a beat detector that shares an object with an audio source, from its band averages and
 * tempo tracker up to long stretches of simulated play. The fixture steps the engine once so that
 * the detector can start; a test then either fills spectrum by hand and calls analyseSpectrum, or
 * plays a clip and steps the engine. Listeners on onSpectrum and onBeat count analysed frames and
 * beats. The detector's rings advance with analysed frames, not engine frames, so a test reads now
 * before a step to know which slot that step writes. The frame-rate and measurement runs build
 * their own engines and read the chosen period back from acVals.
 */
#include <gtest/gtest.h>

#include "engine/AudioFiles.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "audio/AudioProcessor.h"
#include "audio/Autoco.h"
#include "audio/SongLibrary.h"
#include "helpers/QuietEngine.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Camera.h"
#include "platform/engine/DeviceClock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"

namespace {

using engine::AudioClip;
using engine::AudioClipRef;

using audiotest::clickTrack;

// The frame count is truncated before it is doubled for the two channels, so the sample count
// stays even: 0.5 s at 44100 Hz gives 22050 frames and 44100 zero samples.
AudioClipRef silence(double seconds, int rate = 44100) {
    return AudioClip::fromSamples("silence", rate, 2,
                                  std::vector<float>(static_cast<std::size_t>(seconds * rate) * 2));
}

// The period a frame chose: the lag of the first strict peak of acVals (kept in reverse order).
int periodOf(const game::AudioProcessor& d) {
    // Starting at zero with a strict comparison means negative values and NaN never win, equal
    // peaks keep the shorter lag, and a frame with no positive value reports period 0.
    float peak = 0.0f;
    int period = 0;
    for (int i = 0; i < d.maxlag; ++i) {
        // Lag i sits at maxlag - 1 - i, so with 100 lags the value for lag 22 is at index 77.
        const float v = d.acVals[static_cast<std::size_t>(d.maxlag - 1 - i)];
        if (v > peak) {
            peak = v;
            period = i;
        }
    }
    return period;
}

// One object with the music's source and the detector, the way the game scene carries it.
class BeatDetector : public ::testing::Test {
  protected:
    // The raw pointers below refer to things created through this engine, so they are good only as
    // long as it lives and are never deleted here.
    engine::Engine e{testhelp::quietOptions()};
    engine::GameObject* object = nullptr;
    engine::AudioSource* source = nullptr;
    game::AudioProcessor* detector = nullptr;
    // Rises once per analysed frame, which can be several times or not at all within one engine
    // frame.
    int spectra = 0;
    int beats = 0;

    // The detector starts in the first frame; the source only plays when asked.
    void build(AudioClipRef clip, int bufferSize = 1024, bool withSource = true) {
        object = &e.createObject("Music");
        if (withSource) {
            // When withSource is false this is skipped and source stays null, so such a test must
            // not touch it. A null clip is allowed and leaves the detector waiting.
            source = &object->addComponent<engine::AudioSource>();
            source->clip = std::move(clip);
        }
        detector = &object->addComponent<game::AudioProcessor>();
        // Has to be set before the step below, because the detector checks the size and allocates
        // its arrays when it starts.
        detector->bufferSize = bufferSize;
        detector->onSpectrum.addListener([this](std::span<float>) { ++spectra; });
        detector->onBeat.addListener([this] { ++beats; });
        e.step(frame());
    }
    // About 23.2 ms, the time 1024 samples last at 44100 Hz, so at that rate one step plays the
    // audio of one analysis frame. It does not follow the clip's own rate.
    float frame() const { return 1024.0f / 44100.0f; }
};

// ---------------------------------------------------------------------------------------------
// The band layout and the frequency mapping

TEST_F(BeatDetector, StartTakesTheClipsRateAndGivesTheFiguresOf44100HzAnd1024Bins) {
    build(silence(2.0));
    ASSERT_TRUE(detector->running());
    EXPECT_EQ(detector->samplingRate, 44100);
    // 44100 / 1024 is exactly 43.06640625 in binary floating point, which is why an exact
    // comparison works.
    EXPECT_EQ(detector->getBandWidth(), 43.06640625f);
    EXPECT_EQ(detector->framePeriod, 1024.0f / 44100.0f);
    EXPECT_EQ(detector->alph, 10.0f);
    EXPECT_EQ(detector->previousLevels, std::vector<float>(12, 100.0f));
    EXPECT_EQ(detector->spectrum.size(), 1024u);
    // Scores and onsets run in a ring of 120 frames, while the tracker looks back over 100 lags;
    // the two lengths are separate.
    EXPECT_EQ(detector->scorefun.size(), 120u);
    EXPECT_EQ(detector->acVals.size(), 100u);
    EXPECT_EQ(detector->blipDelay, std::vector<std::int32_t>(16, 0));
    ASSERT_TRUE(detector->auco.has_value());
    EXPECT_EQ(detector->auco->del_length, 100);
    EXPECT_EQ(detector->auco->decay, 0.997f);
    EXPECT_EQ(detector->auco->woctavewidth, 43.06640625f);
}

TEST_F(BeatDetector, TheRateOfAnotherClipChangesTheFramePeriod) {
    build(silence(2.0, 22050));
    EXPECT_EQ(detector->samplingRate, 22050);
    // The same 1024 samples last twice as long at half the rate, about 46.4 ms, and each bin is
    // half as wide.
    EXPECT_EQ(detector->framePeriod, 1024.0f / 22050.0f);
    EXPECT_EQ(detector->getBandWidth(), 21.533203125f);
}

TEST_F(BeatDetector, TwelveOctaveBandsCoverTheirBinsAndShareTheirBoundaries) {
    build(silence(2.0));
    // First and last bin of each band, both included. Bin 256 therefore counts in band 10, which
    // has 129 bins, and in band 11, which has 257. Bins above 512 belong to no band and must leave
    // all twelve averages at zero.
    const int ranges[12][2] = {{0, 0},  {0, 0},   {0, 1},   {1, 2},    {2, 4},     {4, 8},
                               {8, 16}, {16, 32}, {32, 64}, {64, 128}, {128, 256}, {256, 512}};
    // One bin at a time: a band sees it exactly when the bin lies in its range, spread over the
    // band's bin count.
    std::vector<float> data(1024, 0.0f);
    for (int k = 0; k < 1024; ++k) {
        std::fill(data.begin(), data.end(), 0.0f);
        data[static_cast<std::size_t>(k)] = 1.0f;
        detector->computeAverages(data);
        for (int band = 0; band < 12; ++band) {
            const int a = ranges[band][0], b = ranges[band][1];
            // Only one bin is non-zero, so the band's sum is exactly 1 and a single division gives
            // the average; that permits ASSERT_EQ on floats.
            const float expected = k >= a && k <= b ? 1.0f / static_cast<float>(b - a + 1) : 0.0f;
            ASSERT_EQ(detector->averages[static_cast<std::size_t>(band)], expected)
                << "band " << band << ", bin " << k;
        }
    }
}

struct IndexCase {
    int rate;
    int bins;
    int freq;
    int index;
};

// Takes the fixture's engine and detector and adds the case as a parameter, so each case gets a
// freshly built detector.
class FreqToIndex : public BeatDetector, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(FreqToIndex, MapsAFrequencyToTheGamesBin) {
    const IndexCase c = GetParam();
    build(silence(0.5));
    // freqToIndex works from these two fields when it is called, so overwriting them after the
    // start tries other rates and sizes without a clip for each.
    detector->samplingRate = c.rate;
    detector->bufferSize = c.bins;
    EXPECT_EQ(detector->freqToIndex(c.freq), c.index);
}

// Indices run from 0 to half the bin count. At 44100 Hz the step from 511 to 512 lies at 22050 -
// 21.533 = 22028.467 Hz, so 22028 gives 511 and 22029 gives 512; 96000 is held at 512 and -40 at
// 0. In between, 1000 / 43.066 = 23.2 gives 23.
INSTANTIATE_TEST_SUITE_P(
    Edges, FreqToIndex,
    ::testing::Values(
        // 44100 Hz, 1024 bins: half a bin is 21.533 Hz.
        IndexCase{44100, 1024, 0, 0}, IndexCase{44100, 1024, -40, 0}, IndexCase{44100, 1024, 21, 0},
        IndexCase{44100, 1024, 22, 1}, IndexCase{44100, 1024, 1000, 23},
        IndexCase{44100, 1024, 11025, 256}, IndexCase{44100, 1024, 22028, 511},
        IndexCase{44100, 1024, 22029, 512}, IndexCase{44100, 1024, 22050, 512},
        IndexCase{44100, 1024, 96000, 512},
        // 8192 Hz, 64 bins: a bin is 128 Hz, so 64 + 128 k lies exactly between two bins and goes
        // to the even one (half away from zero would give 1, 2, 3 and 4).
        IndexCase{8192, 64, 63, 0}, IndexCase{8192, 64, 64, 0}, IndexCase{8192, 64, 192, 2},
        IndexCase{8192, 64, 320, 2}, IndexCase{8192, 64, 448, 4}, IndexCase{8192, 64, 4031, 31},
        IndexCase{8192, 64, 4032, 32}, IndexCase{8192, 64, 4033, 32}),
    [](const ::testing::TestParamInfo<IndexCase>& p) {
        // Test names may hold only letters, digits and underscores, so a minus sign is spelled
        // out: -40 becomes 44100Hz1024BinsMinus40.
        return std::to_string(p.param.rate) + "Hz" + std::to_string(p.param.bins) + "Bins" +
               (p.param.freq < 0 ? "Minus" + std::to_string(-p.param.freq)
                                 : std::to_string(p.param.freq));
    });

TEST_F(BeatDetector, ConstrainKeepsAValueWithinBothEnds) {
    build(silence(0.5));
    EXPECT_EQ(detector->constrain(-1.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(detector->constrain(0.25f, 0.0f, 1.0f), 0.25f);
    EXPECT_EQ(detector->constrain(1.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(detector->constrain(3.0f, 0.0f, 1.0f), 1.0f);
}

// ---------------------------------------------------------------------------------------------
// The tempo tracker

TEST(Autoco, TempoWeightsFavourLagsNear120BeatsPerMinute) {
    const float framePeriod = 1024.0f / 44100.0f;
    const game::Autoco auco(100, 0.997f, framePeriod, 43.06640625f);
    // A lag's tempo is 60 / (framePeriod * lag): lag 22 gives 60 / 0.5108 = 117.45, and lag 0
    // divides by zero, which is infinity in floating point.
    EXPECT_EQ(auco.bpms[0], std::numeric_limits<float>::infinity());
    // autoco multiplies by this weight, so lag 0, where every value is paired with itself, cannot
    // win as the period.
    EXPECT_EQ(auco.rweight[0], 0.0f);
    EXPECT_NEAR(auco.bpms[22], 117.45f, 0.01f);
    EXPECT_NEAR(auco.bpms[23], 112.35f, 0.01f);
    EXPECT_NEAR(auco.bpms[26], 99.38f, 0.01f);
    EXPECT_NEAR(auco.rweight[1], 0.9947f, 0.00005f);
    // Lag 0 is left out of the search. Lag 22 should win because its 117.45 beats a minute is 2.55
    // away from 120, while lag 21 at about 123.05 is 3.05 away.
    int largest = 1;
    for (std::size_t i = 1; i < 100; ++i) {
        EXPECT_GE(auco.rweight[i], auco.rweight[1]) << "lag " << i;
        EXPECT_LE(auco.rweight[i], 1.0f) << "lag " << i;
        if (auco.rweight[i] > auco.rweight[static_cast<std::size_t>(largest)])
            largest = static_cast<int>(i);
    }
    EXPECT_EQ(largest, 22);
    // A tracker that has been given no value reports infinity, not zero, so a caller cannot take
    // the result for a tempo without a check.
    EXPECT_EQ(auco.avgBpm(), std::numeric_limits<float>::infinity());
}

TEST(Autoco, ALeakyAutocorrelationOfTheLastValues) {
    game::Autoco auco(100, 0.997f, 1024.0f / 44100.0f, 43.06640625f);
    auco.newVal(2.0f);
    // Computed as a float difference on purpose: 1.0f - 0.997f need not have the same bits as
    // 0.003f, and the comparisons below are exact.
    const float leak = 1.0f - 0.997f;
    EXPECT_EQ(auco.outputs[0], leak * 4.0f);
    EXPECT_NEAR(auco.outputs[0], 0.012f, 1e-6f);
    // The ring starts out as zeros, so at every other lag the first value is multiplied by zero.
    for (std::size_t i = 1; i < 100; ++i)
        ASSERT_EQ(auco.outputs[i], 0.0f) << "lag " << i;
    EXPECT_EQ(auco.delays[0], 2.0f);
    EXPECT_EQ(auco.indx, 1);

    auco.newVal(3.0f);
    EXPECT_EQ(auco.delays[1], 3.0f);
    // Each update moves an output by leak towards the new product: 0.012 + 0.003 * (9 - 0.012) is
    // about 0.03896.
    EXPECT_EQ(auco.outputs[0], leak * 4.0f + leak * (9.0f - leak * 4.0f));
    EXPECT_EQ(auco.outputs[1], leak * 6.0f) << "lag 1 pairs the new value with the one before";
    EXPECT_EQ(auco.autoco(1), auco.rweight[1] * auco.outputs[1]);

    // Two values are already in, so these 98 zeros fill the ring of 100 and bring indx back to 0.
    // The next value then overwrites the oldest one, the 2.0 in slot 0.
    for (int i = 2; i < 100; ++i)
        auco.newVal(0.0f);
    EXPECT_EQ(auco.indx, 0) << "the ring wraps after del_length values";
    auco.newVal(5.0f);
    EXPECT_EQ(auco.delays[0], 5.0f);
    EXPECT_EQ(auco.indx, 1);
}

// ---------------------------------------------------------------------------------------------
// One analysed frame

struct OnsetCase {
    const char* name;
    float before;  // every bin of the first frame
    float band11;  // the average of band 11 in the second frame; the other bands keep `before`
    float onset;   // the second frame's onset strength
};

class Onset : public BeatDetector, public ::testing::WithParamInterface<OnsetCase> {};

TEST_P(Onset, IsTheRiseOfTheScaledLogLevels) {
    const OnsetCase c = GetParam();
    build(silence(0.5));
    std::fill(detector->spectrum.begin(), detector->spectrum.end(), c.before);
    // This frame only sets the previous levels; its own onset, in slot 0, is a fall from the
    // starting level of 100 and is not what the case measures.
    detector->analyseSpectrum();
    // Band 11 shares bin 256 with band 10: keep that one, so only band 11 changes.
    const float rest = (c.band11 * 257.0f - c.before) / 256.0f;
    // Solves for the 256 bins that band 11 does not share, given that bin 256 keeps its old value.
    // For TenfoldRise that is (0.01 * 257 - 0.001) / 256 = 0.010035, and the 257 bins then average
    // 0.01. For ToSilence the value is slightly negative, so that it cancels bin 256.
    std::fill(detector->spectrum.begin() + 257, detector->spectrum.begin() + 513, rest);
    detector->analyseSpectrum();
    EXPECT_NEAR(detector->onsets[1], c.onset, 1e-4f);
}

// A factor of ten moves a scaled level by 0.5, and as one band changes, its move is the whole
// onset. From 0.001, at level 2.5, down to silence at -2.5 gives -5. In BelowTheFloor both frames
// are held at the floor, so a hundredfold fall gives 0 where it would otherwise give -1.
INSTANTIATE_TEST_SUITE_P(Bands, Onset,
                         ::testing::Values(OnsetCase{"TenfoldRise", 0.001f, 0.01f, 0.5f},
                                           OnsetCase{"TenfoldFall", 0.01f, 0.001f, -0.5f},
                                           OnsetCase{"Steady", 0.001f, 0.001f, 0.0f},
                                           // A silent band reads -100: its scaled level is -2.5.
                                           OnsetCase{"ToSilence", 0.001f, 0.0f, -5.0f},
                                           OnsetCase{"BelowTheFloor", 1e-14f, 1e-16f, 0.0f}),
                         [](const ::testing::TestParamInfo<OnsetCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(BeatDetector, TheFirstFrameFallsFromTheStartingLevelOf100) {
    build(silence(0.5));
    std::fill(detector->spectrum.begin(), detector->spectrum.end(), 0.001f);
    detector->analyseSpectrum();
    // The onset sums all twelve bands, each falling from 100 to 2.5, which makes -1170. Floats are
    // coarser at that size, so the tolerance is wider than in the cases above.
    EXPECT_NEAR(detector->onsets[0], 12.0f * (2.5f - 100.0f), 1e-3f);
    // The frame's onset is also the value fed to the tempo tracker, so both rings hold the same
    // number.
    EXPECT_EQ(detector->auco->delays[0], detector->onsets[0]);
    EXPECT_EQ(detector->now, 1);
    EXPECT_EQ(detector->sinceLast, 1);
}

TEST_F(BeatDetector, OnSpectrumHandsListenersTheDetectorsOwnBands) {
    build(silence(0.5));
    std::vector<float> seen;
    // Comparing addresses shows that listeners get a view and not a copy. A listener that needs
    // the bands after the call must copy them, as seen does, since the next frame writes over
    // them.
    const float* where = nullptr;
    detector->onSpectrum.addListener([&](std::span<float> bands) {
        where = bands.data();
        seen.assign(bands.begin(), bands.end());
    });
    std::fill(detector->spectrum.begin(), detector->spectrum.end(), 0.5f);
    detector->analyseSpectrum();
    EXPECT_EQ(where, detector->averages.data());
    EXPECT_EQ(seen, std::vector<float>(12, 0.5f));
}

TEST_F(BeatDetector, InSilenceThePeriodStaysZeroAndNoBeatFires) {
    build(silence(0.5));
    // 300 frames go round the ring of 120 two and a half times, so slots that hold old scores are
    // covered as well as fresh ones.
    for (int i = 0; i < 300; ++i) {
        detector->analyseSpectrum();
        ASSERT_EQ(periodOf(*detector), 0) << "frame " << i;
    }
    EXPECT_EQ(beats, 0) << "the frame's own slot holds the lowest score, never the leader";
    // Unlike now, this count does not wrap at 120; it grows until a beat resets it.
    EXPECT_EQ(detector->sinceLast, 300);
}

// ---------------------------------------------------------------------------------------------
// Frames of play

TEST_F(BeatDetector, ClicksGiveBeatsAtLeastAQuarterPeriodApartAndScoresThatBottomAtZero) {
    build(clickTrack(120.0, 40.0));
    source->play();
    std::vector<std::int64_t> beatFrames;
    std::vector<int> periods;
    detector->onBeat.addListener([&] { beatFrames.push_back(e.clock().frameCount); });
    // The run stops two seconds short of the 40 s clip, so the source is still playing in every
    // step and each one must be analysed.
    const int frames = static_cast<int>(38.0 / frame());
    for (int f = 0; f < frames; ++f) {
        const int analysedBefore = spectra;
        // Read before the step, because the analysis moves now on to the next slot after writing
        // this one.
        const int slot = detector->now;
        const std::size_t beatsBefore = beatFrames.size();
        e.step(frame());
        ASSERT_EQ(spectra, analysedBefore + 1) << "every frame of play is analysed";
        periods.push_back(periodOf(*detector));
        // The scores are shifted each frame so that the lowest is exactly zero, which keeps them
        // from drifting up or down over a long song.
        ASSERT_EQ(*std::min_element(detector->scorefun.begin(), detector->scorefun.end()), 0.0f)
            << "frame " << f;
        const bool beat = beatFrames.size() > beatsBefore;
        ASSERT_EQ(detector->dobeat[static_cast<std::size_t>(slot)], beat ? 1.0f : 0.0f);
        if (beat) {
            EXPECT_EQ(detector->sinceLast, 0);
            EXPECT_EQ(detector->blipDelay[0], 1);
        }
    }
    ASSERT_GT(beatFrames.size(), 10u);
    const std::int64_t first = beatFrames.front() - 1;  // frameCount of the analysed frame 0 is 2
    for (std::size_t b = 1; b < beatFrames.size(); ++b) {
        const int period = periods[static_cast<std::size_t>(beatFrames[b] - 1 - first)];
        // period / 4 is an integer division: a period of 22 frames gives 5, so the next beat may
        // come 6 frames later at the earliest.
        EXPECT_GE(beatFrames[b] - beatFrames[b - 1], period / 4 + 1) << "beat " << b;
    }
}

// Everything a frame can change, bit for bit (acVals holds NaN for lags whose value is negative).
std::vector<std::uint32_t> bitsOf(const std::vector<float>& v) {
    // Floats are compared by their bits because NaN is unequal even to itself; an untouched acVals
    // would otherwise look changed.
    std::vector<std::uint32_t> bits;
    for (const float f : v)
        bits.push_back(std::bit_cast<std::uint32_t>(f));
    return bits;
}

// A copy of the detector's and tracker's state that can be compared as a whole. A field added to
// the detector is checked by the tests for idle frames only once it is copied here too.
struct History {
    int now, sinceLast, indx;
    std::vector<std::vector<std::uint32_t>> arrays;
    std::vector<std::int32_t> blipDelay;
    static History of(const game::AudioProcessor& d) {
        History h{d.now, d.sinceLast, d.auco->indx, {}, d.blipDelay};
        for (const auto* v : {&d.scorefun, &d.onsets, &d.dobeat, &d.previousLevels, &d.averages,
                              &d.acVals, &d.spectrum, &d.auco->outputs, &d.auco->delays})
            h.arrays.push_back(bitsOf(*v));
        return h;
    }
    // Compares member by member, which works because the arrays already hold bit patterns and not
    // floats.
    friend bool operator==(const History&, const History&) = default;
};

TEST_F(BeatDetector, AFrameWithTheSourceNotPlayingChangesNothing) {
    build(clickTrack(120.0, 20.0));
    // Taken after the step in build, so it does not matter whether that first frame counted
    // anything.
    const int idle = spectra;
    for (int i = 0; i < 20; ++i)
        e.step(frame());
    EXPECT_EQ(spectra, idle) << "nothing is analysed before the song plays";
    EXPECT_EQ(detector->now, 0);

    source->play();
    for (int i = 0; i < 200; ++i)
        e.step(frame());
    ASSERT_GT(spectra, 100);

    // The second pass relies on the first one leaving the source playing again.
    for (const char* how : {"paused", "stopped"}) {
        if (std::string(how) == "paused")
            source->pause();
        else
            source->stop();
        // Copied after the pause or stop and before any further step, so whatever the 50 idle
        // frames changed would show up.
        const History copy = History::of(*detector);
        const int analysed = spectra, fired = beats;
        for (int i = 0; i < 50; ++i)
            e.step(frame());
        SCOPED_TRACE(how);
        EXPECT_EQ(spectra, analysed);
        EXPECT_EQ(beats, fired);
        EXPECT_TRUE(History::of(*detector) == copy);
        // Enough to resume after a pause; a stopped source also needs the play call on the next
        // line.
        source->unPause();
        if (std::string(how) == "stopped") source->play();
        e.step(frame());
        EXPECT_EQ(spectra, analysed + 1) << "analysis goes on where it stood";
        // The slot follows straight on from the one before the break, with 119 going back to 0.
        // The idle frames leave no gap in the history.
        EXPECT_EQ(detector->now, (copy.now + 1) % 120);
    }
}

// ---------------------------------------------------------------------------------------------
// Any frame rate: the detector analyses once per framePeriod of the audio played

struct AtRate {
    int fps;
    int analysed = 0;             // analysis frames over the run
    double playedSeconds = 0.0;   // audio played over the run
    double beatsPerMinute = 0.0;  // beats fired from 10 s on, per minute of audio
    double periodSeconds = 0.0;   // the period chosen at the end, in seconds of audio
    // Starts far above any real gap so that the first pair of beats replaces it; with fewer than
    // two beats it keeps this value.
    double closestGap = 1e9;      // the closest two beats, in seconds of audio
    int framesWithoutAnalysis = 0;
    bool quietFramesChangedNothing = true;
};

AtRate playClicksAt(int fps, double seconds) {
    engine::Engine e(testhelp::quietOptions());
    engine::GameObject& o = e.createObject("Music");
    auto& source = o.addComponent<engine::AudioSource>();
    // One second longer than the run, so the source does not reach the clip's end and stop the
    // analysis early.
    source.clip = clickTrack(120.0, seconds + 1.0);
    auto& d = o.addComponent<game::AudioProcessor>();
    AtRate r;
    r.fps = fps;
    std::vector<double> beatsAt;  // the play position at each beat
    d.onSpectrum.addListener([&](std::span<float>) { ++r.analysed; });
    // Beats are timed by the position in the audio and not by engine frames, which makes runs at
    // different frame rates comparable.
    d.onBeat.addListener([&] { beatsAt.push_back(source.time()); });
    // Starts the detector without moving time on, so the run begins at the start of the clip.
    e.step(0.0f);
    source.play();
    const float dt = 1.0f / static_cast<float>(fps);
    const auto frames = static_cast<int>(seconds * fps);
    for (int f = 0; f < frames; ++f) {
        const int before = r.analysed;
        // A frame that analyses nothing leaves every field as it was (checked over one second).
        const bool check = f >= 2 * fps && f < 3 * fps;
        History h;
        if (check) h = History::of(d);
        e.step(dt);
        if (r.analysed == before) {
            ++r.framesWithoutAnalysis;
            // Only frames that ran no analysis are compared, since an analysed frame is expected
            // to change the state.
            if (check && !(History::of(d) == h)) r.quietFramesChangedNothing = false;
        }
    }
    r.playedSeconds = source.time();
    int late = 0;
    for (std::size_t b = 0; b < beatsAt.size(); ++b) {
        late += beatsAt[b] >= 10.0 ? 1 : 0;
        if (b > 0) r.closestGap = std::min(r.closestGap, beatsAt[b] - beatsAt[b - 1]);
    }
    // Leaves out the first 10 s, in which the tracker is still settling. A run of 40 s counts the
    // beats of the last 30 s, half a minute, so 60 beats read as 120 a minute. The run has to be
    // longer than 10 s, or the divisor is zero or negative.
    r.beatsPerMinute = late / ((r.playedSeconds - 10.0) / 60.0);
    r.periodSeconds = periodOf(d) * static_cast<double>(d.framePeriod);
    return r;
}

TEST(BeatDetectorFrameRate, TheSameBeatsAt30To300FramesASecond) {
    constexpr double kSeconds = 40.0;
    const double framePeriod = 1024.0 / 44100.0;
    std::vector<AtRate> runs;
    // The order matters: the check after the loop picks the 300 fps run by its index, 3.
    for (const int fps : {30, 60, 144, 300})
        runs.push_back(playClicksAt(fps, kSeconds));
    double lowest = 1e9, highest = 0.0;
    for (const AtRate& r : runs) {
        SCOPED_TRACE("at " + std::to_string(r.fps) + " frames a second");
        std::printf(
            "%3d fps: %d analysis frames over %.2f s, %.1f beats a minute, period %.3f s, "
            "closest beats %.3f s apart\n",
            r.fps, r.analysed, r.playedSeconds, r.beatsPerMinute, r.periodSeconds, r.closestGap);
        // One analysis frame per framePeriod of played audio, give or take the one at the start.
        EXPECT_NEAR(r.analysed, r.playedSeconds / framePeriod, 2.0);
        ASSERT_GT(r.periodSeconds, 0.0) << "a period was found";
        EXPECT_GE(r.closestGap, r.periodSeconds / 4.0) << "no burst of beats";
        EXPECT_TRUE(r.quietFramesChangedNothing);
        lowest = std::min(lowest, r.beatsPerMinute);
        highest = std::max(highest, r.beatsPerMinute);
    }
    // 40 s at 300 fps is 12000 engine frames for about 1723 analyses, so some 10000 frames pass
    // without one. At 30 fps a frame lasts 1.44 frame periods, so some frames have to analyse
    // twice.
    EXPECT_GT(runs[3].framesWithoutAnalysis, runs[3].analysed) << "at 300 fps most frames wait";
    EXPECT_GT(lowest, 0.0);
    EXPECT_LE(highest, lowest * 1.05) << "beats a minute within 5 % of each other";
}

TEST_F(BeatDetector, AHitchIsCaughtUpAndAJumpStartsAgainFromThePosition) {
    build(clickTrack(120.0, 10.0));
    source->play();
    for (int i = 0; i < 100; ++i)
        e.step(frame());
    // A third of a second in one frame (the longest a frame counts): its slots are all analysed.
    int before = spectra;
    e.step(1.0f / 3.0f);
    // Audio is played after the detector's update, so the long frame's audio is seen only in the
    // next step. A step of zero shows it without adding more; 0.3333 / 0.02322 makes about 14
    // analyses.
    e.step(0.0f);
    EXPECT_NEAR(spectra - before, (1.0 / 3.0) / frame(), 1.0);

    // Three seconds further in the clip at once: one analysis here, not 129 on one spectrum.
    before = spectra;
    // 3 s is about 129 frame periods. A jump in position must not be treated like the hitch above,
    // or all of them would be analysed from the same spectrum and flood the history.
    source->setTime(source->time() + 3.0f);
    e.step(0.0f);
    EXPECT_EQ(spectra, before + 1);
    e.step(frame());  // the frame's audio is played after the detector's update
    e.step(frame());
    EXPECT_EQ(spectra, before + 2) << "and the next a framePeriod later";
}

// ---------------------------------------------------------------------------------------------
// Scenes that cannot be analysed

TEST_F(BeatDetector, WaitsForAClipAndThenStartsWithItsRate) {
    build(nullptr);
    EXPECT_FALSE(detector->running());
    EXPECT_EQ(e.log().count(engine::LogLevel::Warning), 1u);
    for (int i = 0; i < 10; ++i)
        e.step(frame());
    EXPECT_EQ(e.log().count(engine::LogLevel::Warning), 1u) << "said once, not every frame";
    EXPECT_EQ(spectra, 0);

    // The warning is not final: the detector looks again each frame, and starting and analysing
    // the first spectrum both happen in the one step below.
    source->clip = clickTrack(120.0, 5.0, 48000);
    source->play();
    e.step(frame());
    EXPECT_TRUE(detector->running());
    EXPECT_EQ(detector->samplingRate, 48000);
    EXPECT_EQ(detector->framePeriod, 1024.0f / 48000.0f);
    EXPECT_EQ(spectra, 1);
}

TEST_F(BeatDetector, WithoutASourceOnItsObjectItStaysIdle) {
    build(nullptr, 1024, /*withSource=*/false);
    for (int i = 0; i < 10; ++i)
        e.step(frame());
    EXPECT_FALSE(detector->running());
    EXPECT_EQ(spectra, 0);
    EXPECT_EQ(e.log().count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(e.log().contains("has no audio source holding a clip"));
}

class BadBufferSize : public BeatDetector, public ::testing::WithParamInterface<int> {};

TEST_P(BadBufferSize, IsReportedOnceAndNothingIsAnalysed) {
    build(clickTrack(120.0, 5.0), GetParam());
    // With the source playing, the size is the only thing left that can keep the analysis from
    // running.
    source->play();
    for (int i = 0; i < 20; ++i)
        e.step(frame());
    EXPECT_FALSE(detector->running());
    EXPECT_EQ(spectra, 0);
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(e.log().contains("is not a spectrum size"));
}

// Zero, a negative size and a size that is no power of two are refused. So are 32 and 16384, which
// are powers of two but lie outside the accepted range.
INSTANTIATE_TEST_SUITE_P(Sizes, BadBufferSize, ::testing::Values(0, -1024, 1000, 32, 16384));

// ---------------------------------------------------------------------------------------------
// Operations bound in the scene

TEST_F(BeatDetector, TapTempoLogsTheMeanTimeBetweenTaps) {
    build(silence(0.5));
    // The cast to a reference throws if the engine runs on another clock, so the test fails here
    // and does not go on with real time. Ticks are 100 ns long, hence the division by 10000 for
    // milliseconds.
    auto& clock = dynamic_cast<engine::SimulatedDeviceClock&>(e.deviceClock());
    EXPECT_EQ(detector->lastT, clock.now().localTicks() / 10000) << "the start counts as a tap";

    clock.moveBy(engine::TimeSpan::fromSeconds(5.0));
    detector->tapTempo();  // the first tap measures from the start
    EXPECT_EQ(detector->diff, 5000);
    EXPECT_EQ(detector->entries, 1);
    EXPECT_EQ(detector->sum, 5000);
    EXPECT_EQ(detector->nowT, detector->lastT);
    EXPECT_TRUE(e.log().contains(engine::LogLevel::Info, "average = 5000"));

    clock.moveBy(engine::TimeSpan::fromSeconds(0.4995));
    detector->tapTempo();
    EXPECT_EQ(detector->diff, 499) << "milliseconds, truncated";
    EXPECT_EQ(detector->entries, 2);
    EXPECT_EQ(detector->sum, 5499);
    // The mean is (5000 + 499) / 2 = 2749.5, cut to 2749 by integer division.
    EXPECT_TRUE(e.log().contains("average = 2749")) << "whole milliseconds, rounded down";
}

TEST_F(BeatDetector, ChangeCameraColorGivesTheMainCameraARandomOpaqueColour) {
    build(silence(0.5));
    engine::GameObject& cam = e.createObject("Main Camera");
    cam.setTag("MainCamera");
    auto& camera = cam.addComponent<engine::Camera>();
    // Gives the same numbers as the engine's generator only while both share the seed and nothing
    // else has drawn from the engine's. A draw added to the start-up would break the comparison.
    engine::Random expected(1);  // the engine's generator, with nothing drawn from it yet
    detector->changeCameraColor();
    // Separate declarators are evaluated from left to right, so red is drawn first. Calls placed
    // inside the Vec4 parentheses would have no fixed order.
    const float r = expected.value(), g = expected.value(), b = expected.value();
    EXPECT_EQ(camera.clearColor, engine::Vec4(r, g, b, 1.0f));
    detector->changeCameraColor();
    EXPECT_NE(camera.clearColor, engine::Vec4(r, g, b, 1.0f));
    EXPECT_EQ(camera.clearColor.w, 1.0f);
}

TEST_F(BeatDetector, ChangeCameraColorWithoutAMainCameraChangesNothing) {
    build(silence(0.5));
    // This camera is left without the MainCamera tag, so a camera merely being in the scene is not
    // enough for it to be recoloured.
    engine::GameObject& cam = e.createObject("Side Camera");
    auto& camera = cam.addComponent<engine::Camera>();
    const engine::Vec4 before = camera.clearColor;
    detector->changeCameraColor();
    EXPECT_EQ(camera.clearColor, before);
}

// ---------------------------------------------------------------------------------------------
// Measurement: what the detector settles on for the bundled songs and a click track. It prints
// the figures; how close they come to the true tempo is not a pass or fail.

struct Settled {
    // Stays 0 when no frame of the second half found a period, and also when that was the most
    // frequent result.
    int period = 0;
    double beatsPerMinute = 0.0;
    double seconds = 0.0;
};

Settled listen(const AudioClipRef& clip, double maxSeconds) {
    engine::Engine e(testhelp::quietOptions());
    engine::GameObject& o = e.createObject("Music");
    auto& source = o.addComponent<engine::AudioSource>();
    source.clip = clip;
    auto& d = o.addComponent<game::AudioProcessor>();
    int beats = 0;
    d.onBeat.addListener([&] { ++beats; });
    // One engine frame per analysis frame: the frame period the detector assumes.
    e.step(0.0f);
    // Read after the first step, because framePeriod is worked out from the clip's rate when the
    // detector starts.
    const float dt = d.framePeriod;
    source.play();
    const double seconds = std::min<double>(clip->length(), maxSeconds);
    const int frames = static_cast<int>(seconds / dt);
    std::map<int, int> late;  // periods chosen in the second half
    for (int f = 0; f < frames; ++f) {
        e.step(dt);
        // Only the second half is tallied, so the periods tried while the tracker settles do not
        // sway the result.
        if (f >= frames / 2) ++late[periodOf(d)];
    }
    Settled s;
    int most = 0;
    // The map is ordered by period and the comparison is strict, so of two equally frequent
    // periods the shorter one is kept.
    for (const auto& [period, count] : late)
        if (count > most) {
            most = count;
            s.period = period;
        }
    s.seconds = frames * static_cast<double>(dt);
    // Counts the beats of the whole run, the settling time included, so it can differ from the
    // tempo of the chosen period.
    s.beatsPerMinute = beats / (s.seconds / 60.0);
    return s;
}

TEST(BeatDetectorMeasurement, TempoSettledOnForTheBundledSongsAndAClickTrack) {
    engine::Log log;
    log.setEcho(false);
    const std::vector<game::SongRef> songs =
        game::SongLibrary::readFolder(VELMORA_BUILD_SONGS, log);
    // The table is meant for exactly the three bundled songs; adding or removing one means
    // changing this number.
    ASSERT_EQ(songs.size(), 3u);
    const double framePeriod = 1024.0 / 44100.0;
    std::printf("%-14s %8s %7s %12s %14s %8s\n", "music", "true BPM", "period", "detected BPM",
                "beats/minute", "seconds");
    auto row = [&](const std::string& name, double bpm, const Settled& s) {
        // Whole lags allow only certain tempos: at 44100 Hz lag 22 reads 117.45 and lag 21 about
        // 123.05, so a true 120 cannot be shown exactly. Period 0 prints 0 to avoid dividing by
        // zero.
        const double detected = s.period > 0 ? 60.0 / (s.period * framePeriod) : 0.0;
        std::printf("%-14s %8.1f %7d %12.2f %14.1f %8.1f\n", name.c_str(), bpm, s.period, detected,
                    s.beatsPerMinute, s.seconds);
    };
    for (const game::SongRef& song : songs)
        row(song->name, song->BPM, listen(song->song, 600.0));
    row("clicks 120", 120.0, listen(clickTrack(120.0, 120.0), 120.0));
}

}  // namespace
