// The spectrum read-out of a source: where a tone lands, how it is scaled, what the windows do,
// which output it reads, and what a silent source reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "Recorder.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrequencyAnalyser.h"
#include "platform/engine/Random.h"

namespace enginetest {
namespace {

using engine::AudioClip;
using engine::AudioClipRef;
using engine::AudioSource;
using engine::Engine;
using engine::FftWindow;
using engine::FrequencyAnalyser;

// One second of a cosine on each channel (a frequency of 0 is a constant).
AudioClipRef tones(std::vector<double> hz, float amplitude, int rate = 44100) {
    const std::size_t channels = hz.size();
    std::vector<float> s(static_cast<std::size_t>(rate) * channels);
    // Samples are interleaved: i / channels is the frame, which gives the time, and i % channels
    // picks the frequency. With two channels, samples 6 and 7 are both frame 3, left and right.
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i / channels) / rate;
        s[i] =
            amplitude * static_cast<float>(std::cos(2.0 * std::numbers::pi * hz[i % channels] * t));
    }
    return AudioClip::fromSamples("tone", rate, static_cast<int>(channels), std::move(s));
}

// Of equal largest bins the first is returned, so an all-zero spectrum gives 0, as an empty one
// does.
std::size_t peakOf(const std::vector<float>& bins) {
    return static_cast<std::size_t>(std::max_element(bins.begin(), bins.end()) - bins.begin());
}

// Largest bin at least `distance` bins from `peak`, relative to the peak.
float farthestLeakage(const std::vector<float>& bins, std::size_t peak, std::size_t distance) {
    // The lower side is tested as k + distance <= peak because peak - distance would wrap round in
    // unsigned arithmetic for a peak near bin 0. The result is a ratio, so the peak bin must not
    // be zero.
    float most = 0.0f;
    for (std::size_t k = 0; k < bins.size(); ++k)
        if (k + distance <= peak || k >= peak + distance) most = std::max(most, bins[k]);
    return most / bins[peak];
}

// Headless, as a run: the frames render the mixer in step with the clock.
class Spectrum : public ::testing::Test {
  protected:
    Spectrum() : e(quietOptions()) {}

    // The object belongs to the engine, so the returned reference holds until the object is
    // destroyed and a step removes it.
    AudioSource& playing(AudioClipRef clip) {
        AudioSource& s = e.createObject("Source").addComponent<AudioSource>();
        s.clip = std::move(clip);
        s.play();
        return s;
    }
    // Enough frames for the longest window, and less than the one-second clips last.
    void run(int frames = 25) {
        // 25 frames are about 0.42 seconds, or 18375 samples per channel at 44100 Hz, more than
        // the 16384 that 8192 bins take in. Two further runs of 5 still end before the clip does.
        for (int i = 0; i < frames; ++i)
            e.step(1.0f / 60.0f);
    }
    std::vector<float> read(const AudioSource& s, std::size_t bins,
                            FftWindow w = FftWindow::BlackmanHarris, int channel = 0) {
        // Magnitudes are not negative, so a bin left unwritten keeps its -1 and cannot pass for
        // silence.
        std::vector<float> out(bins, -1.0f);
        EXPECT_TRUE(s.getSpectrumData(out, channel, w));
        return out;
    }

    Engine e;
};

TEST_F(Spectrum, ATonePeaksInTheBinItsFrequencyMapsToAndBlackmanHarrisKeepsItThere) {
    // Bins are 44100 / 2048 = 21.53 Hz apart, so 1000 Hz falls at 46.4 and 5000 Hz at 232.2.
    // Neither sits on a bin centre, which is what makes the leakage worth measuring.
    for (const double hz : {1000.0, 5000.0}) {
        AudioSource& s = playing(tones({hz}, 0.5f));
        run();
        const std::size_t expected = FrequencyAnalyser::binOf(hz, 1024, 44100);
        EXPECT_EQ(expected, static_cast<std::size_t>(std::lround(hz / (44100.0 / 2048.0))));

        const std::vector<float> bh = read(s, 1024);
        ASSERT_EQ(peakOf(bh), expected) << hz << " Hz";
        EXPECT_LT(farthestLeakage(bh, expected, 5), 1e-4f)
            << hz << " Hz: five bins away and beyond, Blackman-Harris leaks below -80 dB";

        // No frame runs between the two reads, so both see the same samples and the window alone
        // accounts for the difference.
        const std::vector<float> rect = read(s, 1024, FftWindow::Rectangular);
        EXPECT_EQ(peakOf(rect), expected) << hz << " Hz";
        EXPECT_GT(farthestLeakage(rect, expected, 5), 1e-2f)
            << hz << " Hz: the same tone through no window spreads far";
        e.destroy(s.gameObject());
        // Removal waits for the end of a frame. A step of no length completes it without moving
        // the clock on.
        e.step(0.0f);
    }
}

TEST_F(Spectrum, AToneOnABinCentreReadsItsAmplitudeThere) {
    struct Case {
        std::size_t bins;
        std::size_t k;
    };
    // Each tone has exactly k periods in the 2 * bins samples read. Bin 0 is a constant of 0.5 and
    // has to read 0.5 as well, not twice that.
    for (const Case c : {Case{64, 5}, Case{1024, 128}, Case{8192, 3000}, Case{1024, 0}}) {
        const double hz = FrequencyAnalyser::binFrequency(c.k, c.bins, 44100);
        AudioSource& s = playing(tones({hz}, 0.5f));
        run();
        for (const FftWindow w : {FftWindow::Rectangular, FftWindow::Hann, FftWindow::Blackman,
                                  FftWindow::BlackmanHarris}) {
            std::vector<float> out = read(s, c.bins, w);
            // One expected value serves all four windows, so each result has to be divided by the
            // sum of its own window's weights.
            EXPECT_NEAR(out[c.k], 0.5f, 2e-3f) << c.bins << " bins, bin " << c.k;
            if (w == FftWindow::Rectangular) {
                // The tone's own bin is cleared so that the maximum is taken over the rest. The
                // other windows spread even a centred tone into neighbouring bins, so this check
                // is for the rectangular one.
                out[c.k] = 0.0f;
                EXPECT_LT(*std::max_element(out.begin(), out.end()), 2e-3f)
                    << c.bins << " bins: a whole number of periods leaks nowhere";
            }
        }
        e.destroy(s.gameObject());
        e.step(0.0f);
    }
}

TEST_F(Spectrum, EachChannelReadsItsOwnSide) {
    AudioSource& s = playing(tones({1000.0, 5000.0}, 0.5f));
    run();
    // 1000 Hz on the left belongs in bin 46 and 5000 Hz on the right in 232. Swapped channels
    // would exchange the peaks.
    EXPECT_EQ(peakOf(read(s, 1024, FftWindow::BlackmanHarris, 0)), 46u);
    EXPECT_EQ(peakOf(read(s, 1024, FftWindow::BlackmanHarris, 1)), 232u);
}

TEST_F(Spectrum, BinsSpanTheMixersRateWhateverTheClipsRate) {
    struct Case {
        int clipRate;
        int mixerRate;
    };
    // Using the clip's rate by mistake would move the peak: the 22050 Hz clip would show it at bin
    // 93 instead of 46, and the second case at 46 instead of 43.
    for (const Case c : {Case{22050, 44100}, Case{44100, 48000}}) {
        Engine own(quietOptions());
        // The rate is set before the source is made and played, on an engine of its own, so each
        // case renders at one rate from start to end.
        own.mixer().setSampleRate(c.mixerRate);
        AudioSource& s = own.createObject("Source").addComponent<AudioSource>();
        s.clip = tones({1000.0}, 0.5f, c.clipRate);
        s.play();
        for (int i = 0; i < 25; ++i)
            own.step(1.0f / 60.0f);
        std::vector<float> out(1024);
        ASSERT_TRUE(s.getSpectrumData(out, 0, FftWindow::BlackmanHarris));
        EXPECT_EQ(peakOf(out), FrequencyAnalyser::binOf(1000.0, 1024, c.mixerRate))
            << c.clipRate << " Hz clip, " << c.mixerRate << " Hz out";
    }
}

TEST_F(Spectrum, ItReadsAfterTheSourcesVolumeAndBeforeTheGroupLevel) {
    e.mixer().exposeParameter("Music Volume");
    AudioSource& s = playing(tones({1000.0}, 0.5f));
    s.outputGroup = *e.mixer().findGroup("Music Volume");
    run();
    // Bin 46 is where 1000 Hz lands with 1024 bins at 44100 Hz; its height is the reference for
    // both level changes below.
    const float full = read(s, 1024)[46];

    e.mixer().setFloat("Music Volume", -80.0f);  // the player turned the sound off
    // Five frames are 3675 samples, more than the 2048 read, so the window holds nothing from
    // before the change. At -80 dB the group passes a ten-thousandth of the level, and a read-out
    // taken after it would fall that far.
    run(5);
    // (Later windows hold the tone at another phase, which moves a bin by far less than 1e-4.)
    EXPECT_NEAR(read(s, 1024)[46], full, full * 1e-4f) << "the beat detector still hears it";

    s.volume = 0.5f;
    run(5);
    // The source's own volume does count: halving it halves the bin, with the group still turned
    // down.
    EXPECT_NEAR(read(s, 1024)[46], full * 0.5f, full * 1e-4f);
}

TEST_F(Spectrum, ASilentStoppedOrPausedSourceReadsZeros) {
    struct Case {
        const char* name;
        void (*make)(AudioSource&);
        bool atOnce;  // zeros without waiting for the tone to leave the window
    };
    // Stopping or pausing must silence the read-out at once, although the tone was sounding just
    // before. Volume, mute and a clip without samples change what is rendered from then on, so the
    // older sound has to move out of the window first.
    const Case cases[] = {
        {"never played", [](AudioSource& s) { s.stop(); }, true},
        {"stopped", [](AudioSource& s) { s.stop(); }, true},
        {"paused", [](AudioSource& s) { s.pause(); }, true},
        {"volume 0", [](AudioSource& s) { s.volume = 0.0f; }, false},
        {"muted", [](AudioSource& s) { s.mute = true; }, false},
        {"length only",
         [](AudioSource& s) {
             s.clip = AudioClip::lengthOnly("beat", 1.0f);
             s.play();
         },
         false},
    };
    auto zeros = [](const std::vector<float>& v) {
        // Compared with exactly 0, not with a tolerance: silence may leave no rounding residue in
        // any bin.
        return std::all_of(v.begin(), v.end(), [](float x) { return x == 0.0f; });
    };
    for (const Case& c : cases) {
        AudioSource& s = e.createObject(c.name).addComponent<AudioSource>();
        s.clip = tones({1000.0}, 0.5f);
        if (std::string(c.name) != "never played") s.play();
        // Three frames are 2205 samples, enough to fill the 2048 read here. Zeros found at once
        // after a stop or pause therefore do not come from a window that was still empty.
        run(3);
        c.make(s);
        if (c.atOnce) {
            EXPECT_TRUE(zeros(read(s, 1024))) << c.name << ", at once";
        }
        run();  // long enough for the tone to leave the window
        EXPECT_TRUE(zeros(read(s, 1024))) << c.name;
        e.destroy(s.gameObject());
        e.step(0.0f);
    }

    // This source has no clip of its own and play() is not called, so the one-shot is the sole
    // sound it can report.
    AudioSource& sfx = e.createObject("SFX").addComponent<AudioSource>();
    sfx.playOneShot(tones({1000.0}, 0.5f));
    run();
    EXPECT_EQ(peakOf(read(sfx, 1024)), 46u) << "a source with only a one-shot sounding is heard";
}

TEST_F(Spectrum, AfterALongSilenceTheToneReadsAsBefore) {
    AudioSource& s = playing(tones({1000.0}, 0.5f));
    // The runs add up to 90 frames, a second and a half, while the clip lasts one second. 1000 Hz
    // fits a whole number of periods into it, so the loop has no jump that would add other
    // frequencies.
    s.loop = true;
    run();
    const std::vector<float> before = read(s, 1024);
    s.volume = 0.0f;
    run(60);  // longer than the whole history
    const std::vector<float> silent = read(s, 1024);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](float v) { return v == 0.0f; }));
    s.volume = 1.0f;
    run(5);
    const std::vector<float> after = read(s, 1024);
    ASSERT_EQ(peakOf(after), 46u);
    // The tolerance is a fraction of the peak, not of each bin: bins far from the tone hold next
    // to nothing, and a relative check there would compare rounding noise.
    for (std::size_t k = 0; k < after.size(); ++k)
        ASSERT_NEAR(after[k], before[k], 1e-4f * before[46]) << "bin " << k;
}

TEST_F(Spectrum, ABinCountOrChannelThatIsNotOneReadsZerosAndSaysSo) {
    AudioSource& s = playing(tones({1000.0}, 0.5f));
    run();
    struct Case {
        std::size_t bins;
        int channel;
    };
    // 100 is not a power of two, 32 and 16384 lie just outside the permitted range, and 0 gives an
    // empty output. Channels are 0 and 1, so 2 and -1 fail on either side.
    for (const Case c :
         {Case{100, 0}, Case{32, 0}, Case{16384, 0}, Case{0, 0}, Case{1024, 2}, Case{1024, -1}}) {
        // Cleared for each case, so the count of one below belongs to this call: a refused read
        // logs a single error.
        e.log().clear();
        // Filled with ones while a tone is sounding, so zeros afterwards show that the refused
        // call cleared the output itself. With 0 bins there is nothing to clear, and the return
        // value and the log carry the check.
        std::vector<float> out(c.bins, 1.0f);
        EXPECT_FALSE(s.getSpectrumData(out, c.channel, FftWindow::BlackmanHarris))
            << c.bins << " bins, channel " << c.channel;
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
        EXPECT_EQ(e.log().count(engine::LogLevel::Error), 1u);
    }
}

// The analyser against a direct DFT in double, over every bin count (odd and even powers of two
// take different stages) and signals that light every bin, a few bins, or one.
TEST(SpectrumTransform, MatchesADirectTransformAtEveryBinCount) {
    struct Signal {
        const char* name;
        double (*at)(std::size_t n, std::size_t size, engine::Random& noise);
    };
    // An impulse at 0 gives all bins the same height and one at 3 adds a phase turn from bin to
    // bin. The constant lies wholly in bin 0 and the alternating signal at half the rate. The
    // tones make 7.3 and 0.31 * size periods, which fall between bins.
    const Signal signals[] = {
        {"impulse at 0",
         [](std::size_t n, std::size_t, engine::Random&) { return n == 0 ? 1.0 : 0.0; }},
        {"impulse at 3",
         [](std::size_t n, std::size_t, engine::Random&) { return n == 3 ? 1.0 : 0.0; }},
        {"constant", [](std::size_t, std::size_t, engine::Random&) { return 0.25; }},
        {"alternating",
         [](std::size_t n, std::size_t, engine::Random&) { return n % 2 ? -0.5 : 0.5; }},
        {"tones off the bins",
         [](std::size_t n, std::size_t size, engine::Random&) {
             const double t = static_cast<double>(n) / static_cast<double>(size);
             return 0.5 * std::cos(2.0 * std::numbers::pi * 7.3 * t) +
                    0.25 *
                        std::sin(2.0 * std::numbers::pi * (0.31 * static_cast<double>(size)) * t +
                                 1.0);
         }},
        {"noise",
         [](std::size_t, std::size_t, engine::Random& noise) {
             return static_cast<double>(noise.range(-1.0f, 1.0f));
         }},
    };
    // One analyser serves all the sizes and windows in turn, so anything left over from an earlier
    // transform would spoil a later one.
    FrequencyAnalyser analyser;
    for (std::size_t bins = FrequencyAnalyser::kMinBins; bins <= FrequencyAnalyser::kMaxBins;
         bins *= 2) {
        const std::size_t size = 2 * bins;
        // e^(-2 pi i m / size), m < size, for the direct sums.
        std::vector<std::complex<double>> turn(size);
        for (std::size_t m = 0; m < size; ++m)
            turn[m] = std::polar(
                1.0, -2.0 * std::numbers::pi * static_cast<double>(m) / static_cast<double>(size));
        // Every bin up to 256 bins; beyond that about 64 spread over them (an odd stride, so
        // not only multiples of a power of two), the ends included.
        std::vector<std::size_t> checked;
        // A direct sum costs 2 * bins steps for each bin checked, hence the thinning. For 1024
        // bins the stride is 17, which gives 61 bins ending at 1020; the last one, 1023, is then
        // added by hand.
        for (std::size_t k = 0; k < bins; k += bins <= 256 ? 1 : bins / 64 + 1)
            checked.push_back(k);
        if (checked.back() != bins - 1) checked.push_back(bins - 1);
        for (const Signal& signal : signals) {
            for (const FftWindow w : {FftWindow::Rectangular, FftWindow::BlackmanHarris}) {
                // Seeded afresh for each combination, so the noise is the same on every run and a
                // failure can be repeated.
                engine::Random noise(7);
                // This is the analyser's own input buffer. The caller has to fill it with samples
                // already multiplied by the window before calling transform.
                const std::span<float> in = analyser.samples(bins);
                const std::span<const float> weights = analyser.weights(bins, w);
                ASSERT_EQ(in.size(), size);
                ASSERT_EQ(weights.size(), size);
                std::vector<double> x(size);
                double weightSum = 0.0;
                for (std::size_t n = 0; n < size; ++n) {
                    in[n] = static_cast<float>(signal.at(n, size, noise)) * weights[n];
                    // The copy is taken from the weighted float, not worked out again in double,
                    // so both transforms start from the same rounded input and differ only by
                    // their own arithmetic.
                    x[n] = in[n];
                    weightSum += weights[n];
                }
                std::vector<float> out(bins, -1.0f);
                ASSERT_TRUE(analyser.transform(out, w));

                std::vector<double> expected(checked.size());
                double largest = 0.0;
                for (std::size_t i = 0; i < checked.size(); ++i) {
                    const std::size_t k = checked[i];
                    std::complex<double> sum = 0.0;
                    for (std::size_t n = 0; n < size; ++n)
                        sum += x[n] * turn[(k * n) % size];
                    // The factor 2 gathers the half of a real tone that lies at the negative
                    // frequency; bin 0 has no such partner. A centred cosine of 0.5 sums to 0.25 *
                    // weightSum, which comes out as 0.5.
                    expected[i] = std::abs(sum) * (k == 0 ? 1.0 : 2.0) / weightSum;
                    largest = std::max(largest, expected[i]);
                }
                // Float rounding grows with the signal's whole energy, which may lie in a bin
                // not read (the alternating signal's is the dropped one at half the rate).
                double energy = 0.0;
                for (const double v : x)
                    energy += v * v;
                // For the alternating signal under the rectangular window all the bins read are
                // near zero, and a tolerance taken from them would vanish. With 64 bins the energy
                // is 128 * 0.25 = 32, so the second term is 2 * 5.66 / 128, about 0.088.
                const double scale = std::max(largest, 2.0 * std::sqrt(energy) / weightSum);
                for (std::size_t i = 0; i < checked.size(); ++i)
                    ASSERT_NEAR(out[checked[i]], expected[i], 1e-5 * scale)
                        << bins << " bins, " << signal.name << ", window " << static_cast<int>(w)
                        << ", bin " << checked[i];
            }
        }
    }
}

TEST(SpectrumHistory, TheLastFramesReadAcrossTheRingsEndWeightedAsTheyAreCopied) {
    constexpr std::size_t kRing = engine::kHistoryFrames;
    struct Case {
        std::size_t written;  // frames recorded before the read
        std::size_t read;
    };
    // The cases cover less written than is read, a window that stays inside the ring, windows that
    // cross its end, one that finishes exactly on it, and one that is a single frame short of
    // full.
    for (const Case c :
         {Case{100, 256}, Case{kRing - 100, 256}, Case{kRing + 100, 256},
          Case{3 * kRing, kRing / 2}, Case{kRing + 5, kRing / 2}, Case{kRing / 2 - 1, kRing / 2}}) {
        engine::SourceChannel channel;
        // Frame f holds f on the left and -f on the right, recorded in blocks as a mixer would.
        std::vector<float> block;
        for (std::size_t f = 0; f < c.written;) {
            // Blocks of 700 frames with a shorter last one, so writes also meet the ring's end in
            // the middle of a block.
            const std::size_t n = std::min<std::size_t>(700, c.written - f);
            block.clear();
            for (std::size_t i = 0; i < n; ++i) {
                block.push_back(static_cast<float>(f + i));
                block.push_back(-static_cast<float>(f + i));
            }
            channel.record(block.data(), n);
            f += n;
        }
        std::vector<float> weights(c.read);
        // No two weights are alike, so a weight applied to the wrong frame shows, above all where
        // the copy continues at the start of the ring.
        for (std::size_t i = 0; i < c.read; ++i)
            weights[i] = 1.0f / static_cast<float>(i + 3);
        for (const int side : {0, 1}) {
            std::vector<float> plain(c.read, 9.0f);
            std::vector<float> weighted(c.read, 9.0f);
            channel.recent(side, plain);
            channel.recent(side, weighted, weights);
            for (std::size_t i = 0; i < c.read; ++i) {
                // Frame f of the window, counted back from the last one written.
                const auto f = static_cast<std::int64_t>(c.written) -
                               static_cast<std::int64_t>(c.read) + static_cast<std::int64_t>(i);
                // Frames from before the first one written read as zero. With 100 written and 256
                // read, i = 0 is frame -156 and i = 156 is frame 0; f is signed because the
                // subtraction goes below zero.
                const float value =
                    f < 0 ? 0.0f : (side == 0 ? 1.0f : -1.0f) * static_cast<float>(f);
                ASSERT_EQ(plain[i], value)
                    << c.written << " written, " << c.read << " read, at " << i;
                // Exact equality holds because the expected value is the same single float
                // multiplication, and frame numbers of this size are exact in float.
                ASSERT_EQ(weighted[i], value * weights[i])
                    << c.written << " written, " << c.read << " read, at " << i;
            }
        }
    }
}

TEST(SpectrumBins, CentreFrequenciesAndTheNearestBin) {
    EXPECT_DOUBLE_EQ(FrequencyAnalyser::binFrequency(46, 1024, 44100), 990.52734375);
    EXPECT_DOUBLE_EQ(FrequencyAnalyser::binFrequency(1, 1024, 44100), 44100.0 / 2048.0);
    EXPECT_DOUBLE_EQ(FrequencyAnalyser::binFrequency(0, 64, 48000), 0.0);
    struct Case {
        double hz;
        std::size_t bins;
        int rate;
        std::size_t bin;
    };
    // 10 Hz is 0.46 of a bin and rounds to 0, while 11 Hz is 0.51 and rounds to 1. 22050 Hz would
    // be bin 1024, one past the end, so it is held at 1023; negative frequencies are held at 0.
    for (const Case c :
         {Case{1000.0, 1024, 44100, 46}, Case{5000.0, 1024, 44100, 232}, Case{0.0, 1024, 44100, 0},
          Case{-5.0, 1024, 44100, 0}, Case{10.0, 1024, 44100, 0}, Case{11.0, 1024, 44100, 1},
          Case{22050.0, 1024, 44100, 1023}, Case{1e6, 64, 44100, 63},
          Case{1000.0, 1024, 48000, 43}}) {
        EXPECT_EQ(FrequencyAnalyser::binOf(c.hz, c.bins, c.rate), c.bin) << c.hz << " Hz";
    }
    // The largest count has the narrowest bins, 2.69 Hz, which makes it the hardest for the way
    // there and back. The step of 97 samples the range without testing all 8192.
    for (std::size_t k = 0; k < 8192; k += 97)
        EXPECT_EQ(
            FrequencyAnalyser::binOf(FrequencyAnalyser::binFrequency(k, 8192, 44100), 8192, 44100),
            k);
    for (const std::size_t n : {64u, 128u, 1024u, 8192u})
        EXPECT_TRUE(FrequencyAnalyser::validBinCount(n));
    // 63 and 65 sit on either side of the smallest valid count, and 1000 is within the range but
    // not a power of two.
    for (const std::size_t n : {0u, 32u, 63u, 65u, 1000u, 16384u})
        EXPECT_FALSE(FrequencyAnalyser::validBinCount(n));
}

}  // namespace
}  // namespace enginetest
