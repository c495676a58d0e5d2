/*
 * Renders stereo test audio with an exactly known beat, and audio with none, from small
 * descriptions and seeds. referenceSet derives each song's settings by arithmetic on its index.
 * renderReference hands one song to a short-lived Song, which adds pads, bass and drums into one
 * Bus and then mixes that down to interleaved floats. Its parts turn beats into frames through the
 * same function, so they share one grid. renderNoBeat fills a Bus of its own without Song. The
 * sound depends on the order of random draws, so an inserted draw changes what follows.
 */
#include "synth/ReferenceSongs.h"

#include <cmath>
#include <cstdio>

#include "synth/Instruments.h"

namespace synth {
namespace {

constexpr int kBeatsPerBar = 4;

// Keeps a reference to the song, which must outlive it. Good for one render: notes add into bus_,
// so a second call would lay them over the first.
class Song {
  public:
    // Only whole beats count: 45 s at 93 BPM with no lead-in give floor(69.75) = 69. The extra
    // half second leaves room for tails.
    explicit Song(const ReferenceSong& s)
        : s_(s),
          rng_(s.seed),
          beats_(static_cast<int>(std::floor((s.seconds - s.firstBeat) * s.bpm / 60.0))),
          bus_(at(beats_) + secondsToFrames(0.5)) {}

    std::vector<float> render() {
        // Beats left after the last full bar get no new notes: 69 beats make 17 bars and one spare
        // beat.
        const int bars = beats_ / kBeatsPerBar;
        // A minor-key loop of four chords, the bass an octave under the pad.
        static constexpr std::array<int, 4> roots = {45, 41, 48, 43};
        for (int bar = 0; bar < bars; ++bar) {
            const int root = roots[static_cast<std::size_t>(bar % 4)];
            const double b0 = bar * kBeatsPerBar;
            // The pad is a minor triad: root 45 gives notes 69, 72 and 76. It lets go a tenth of a
            // beat early, so its release fades around the next chord's entry.
            padChord(bus_, at(b0), at(b0 + kBeatsPerBar - 0.1) - at(b0),
                     {root + 24, root + 27, root + 31}, 0.12);
            const bool intro = bar < s_.introBars;
            bassNote(bus_, at(b0), at(b0 + 0.9) - at(b0), root, 0.35);
            if (!intro) {
                bassNote(bus_, at(b0 + 2.5), at(b0 + 2.9) - at(b0 + 2.5), root + 7, 0.3);
                drums(bar, b0);
            }
        }
        std::vector<float> out(static_cast<std::size_t>(2 * bus_.frames()));
        Rng hiss(s_.seed ^ 0x5EED);
        // The music fades over half a second from the start of the last counted beat. The clamp
        // below holds it at zero afterwards; a negative gain would bring it back inverted.
        const std::int64_t fadeFrom = at(beats_ - 1);
        for (std::int64_t i = 0; i < bus_.frames(); ++i) {
            const auto k = static_cast<std::size_t>(i);
            double fade = 1.0;
            if (i > fadeFrom)
                fade =
                    std::max(0.0, 1.0 - static_cast<double>(i - fadeFrom) / secondsToFrames(0.5));
            // The hiss has its own generator, so it leaves the drums' draws alone. It is added
            // after the fade and tanh, so it runs at full level from the first frame to the last.
            const double n = s_.noise * hiss.noise();
            out[2 * k] = static_cast<float>(std::tanh(0.9 * fade * bus_.left[k]) + n);
            out[2 * k + 1] = static_cast<float>(std::tanh(0.9 * fade * bus_.right[k]) + n);
        }
        return out;
    }

  private:
    // Each position is worked out from the song's start, so rounding never builds up. At 120 BPM
    // with firstBeat 1.5, beat 2.5 falls at 2.75 s, frame 121275.
    std::int64_t at(double beat) const {
        return secondsToFrames(s_.firstBeat + beat * 60.0 / s_.bpm);
    }

    void drums(int bar, double b0) {
        const bool bridge = s_.groove == Groove::HalfTimeBridge && bar % 16 >= 8;
        // Where the off-beat hat falls within a beat: halfway, or two thirds through for swing.
        const double swing = s_.groove == Groove::Swing ? 2.0 / 3.0 : 0.5;
        for (int beat = 0; beat < kBeatsPerBar; ++beat) {
            const double b = b0 + beat;
            switch (s_.groove) {
                case Groove::Straight:
                case Groove::Swing:
                    if (beat % 2 == 0) kick(bus_, at(b), 0.9, rng_);
                    if (beat % 2 == 1) snare(bus_, at(b), 0.5, rng_);
                    break;
                case Groove::Syncopated:
                    // The kick pushes ahead of the beat; the snare keeps the backbeat.
                    if (beat == 0) kick(bus_, at(b), 0.9, rng_);
                    // With the next line, this puts the bar's kicks at beats 0, 1.75 and 2.5.
                    if (beat == 1) kick(bus_, at(b + 0.75), 0.7, rng_);
                    if (beat == 2) kick(bus_, at(b + 0.5), 0.8, rng_);
                    if (beat % 2 == 1) snare(bus_, at(b), 0.5, rng_);
                    break;
                case Groove::FourOnTheFloor:
                    kick(bus_, at(b), 0.9, rng_);
                    if (beat % 2 == 1) snare(bus_, at(b), 0.35, rng_);
                    hat(bus_, at(b + 0.5), 0.14, true, rng_);
                    break;
                case Groove::HalfTimeBridge:
                    // Eight bars of every sixteen feel half as fast: snare on the third beat only.
                    if (bridge) {
                        if (beat == 0) kick(bus_, at(b), 0.9, rng_);
                        if (beat == 2) snare(bus_, at(b), 0.5, rng_);
                    } else {
                        if (beat % 2 == 0) kick(bus_, at(b), 0.9, rng_);
                        if (beat % 2 == 1) snare(bus_, at(b), 0.5, rng_);
                    }
                    break;
            }
            // Four-on-the-floor already has its open hat on the off-beat.
            if (s_.groove != Groove::FourOnTheFloor) {
                hat(bus_, at(b), 0.08, false, rng_);
                hat(bus_, at(b + swing), 0.12, false, rng_);
            }
        }
        // Bars count from the start of the song, intro included, so a song with an intro of two or
        // four bars has its first crash at bar 8.
        if (bar % 8 == 0) crash(bus_, at(b0), 0.18, rng_);
    }

    // Declaration order matters: beats_ is needed to size bus_, and at() reads s_, so bus_ must
    // come after both.
    const ReferenceSong& s_;
    Rng rng_;
    int beats_;
    Bus bus_;
};

}  // namespace

const char* grooveName(Groove groove) {
    switch (groove) {
        case Groove::Straight:
            return "straight";
        case Groove::Syncopated:
            return "syncopated";
        case Groove::Swing:
            return "swing";
        case Groove::FourOnTheFloor:
            return "four-on-the-floor";
        case Groove::HalfTimeBridge:
            return "half-time bridge";
    }
    return "?";
}

// variant must not be negative, or the remainders below turn negative too.
std::vector<ReferenceSong> referenceSet(int variant) {
    std::vector<ReferenceSong> set;
    constexpr int kCount = 120;
    for (int i = 0; i < kCount; ++i) {
        ReferenceSong s;
        // Another variant walks on from where the one before it stopped, so its tempos, first
        // beats and seeds are all new and its grooves fall on other songs.
        const int n = i + kCount * variant;
        // Tempos spread over the range by a golden-ratio walk, to a tenth of a BPM, ends included.
        const double u = n == 0 ? 0.0 : n == 1 ? 1.0 : std::fmod(n * 0.6180339887498949, 1.0);
        // For n = 2 the walk gives u = 0.236, hence 93.0 BPM.
        s.bpm = std::round((60.0 + 140.0 * u) * 10.0) / 10.0;
        s.firstBeat =
            n % 6 == 0 ? 0.0 : std::round(std::fmod(n * 0.7548776662, 1.0) * 3000.0) / 1000.0;
        // 120 is a multiple of 5, so n % 5 would give every variant the same grooves; adding
        // variant shifts them. The cast relies on Groove having five values in their present
        // order.
        s.groove = static_cast<Groove>((i + variant) % 5);
        // The first test wins: i + variant = 10 passes both and gets 2 bars.
        s.introBars = (i + variant) % 3 == 1 ? 2 : (i + variant) % 7 == 3 ? 4 : 0;
        s.noise = (i + variant) % 4 == 1 ? 0.02 : (i + variant) % 4 == 3 ? 0.06 : 0.0;
        s.seconds = 45.0;
        s.seed = 0xBEA7 + static_cast<std::uint64_t>(n);
        char id[64];
        if (variant == 0)
            std::snprintf(id, sizeof id, "ref%03d", i);
        else
            std::snprintf(id, sizeof id, "v%d-%03d", variant, i);
        s.id = id;
        set.push_back(s);
    }
    return set;
}

std::vector<float> renderReference(const ReferenceSong& song) {
    return Song(song).render();
}

const char* noBeatName(NoBeat kind) {
    switch (kind) {
        case NoBeat::Noise:
            return "white noise";
        case NoBeat::RandomClicks:
            return "random clicks";
        case NoBeat::Speechlike:
            return "speech-like bursts";
    }
    return "?";
}

std::vector<float> renderNoBeat(NoBeat kind, double seconds, std::uint64_t seed) {
    Rng rng(seed);
    Bus bus(secondsToFrames(seconds));
    if (kind == NoBeat::Noise) {
        for (std::int64_t i = 0; i < bus.frames(); ++i)
            bus.add(i, 0.3 * rng.noise(), 0.0);
    } else if (kind == NoBeat::RandomClicks) {
        // Gaps drawn from an exponential distribution: no period at all.
        for (double t = 0.0; t < seconds; t += -0.35 * std::log(1.0 - rng.uniform()) + 0.02) {
            // The hits draw from the same generator as the gaps. A gap draw of 0.5 gives about
            // 0.26 s, and 1 - uniform() is never zero, so the logarithm stays finite.
            if (rng.below(2))
                kick(bus, secondsToFrames(t), 0.8, rng);
            else
                snare(bus, secondsToFrames(t), 0.5, rng);
        }
    } else {
        double t = 0.0;
        while (t < seconds) {
            const int syllables = 3 + rng.below(12);
            for (int k = 0; k < syllables && t < seconds; ++k) {
                const double length = 0.08 + 0.2 * rng.uniform();
                const double pitch = 110.0 + 90.0 * rng.uniform();
                const std::int64_t from = secondsToFrames(t), n = secondsToFrames(length);
                LowPass formant(900.0 + 1500.0 * rng.uniform());
                for (std::int64_t i = 0; i < n; ++i) {
                    const double u = static_cast<double>(i) / static_cast<double>(n);
                    const double voice =
                        std::sin(2.0 * kPi * pitch * i / kRate) + 0.3 * rng.noise();
                    // The half-sine envelope swells from zero and sinks back, so a syllable has no
                    // sharp onset. Bus::add drops whatever runs past the end.
                    bus.add(from + i, 0.4 * std::sin(kPi * u) * formant(voice), 0.0);
                }
                t += length + 0.03 + 0.2 * rng.uniform();
            }
            t += 0.3 + 0.9 * rng.uniform();  // a breath between phrases
        }
    }
    std::vector<float> out(static_cast<std::size_t>(2 * bus.frames()));
    for (std::int64_t i = 0; i < bus.frames(); ++i) {
        out[static_cast<std::size_t>(2 * i)] = bus.left[static_cast<std::size_t>(i)];
        out[static_cast<std::size_t>(2 * i + 1)] = bus.right[static_cast<std::size_t>(i)];
    }
    return out;
}

}  // namespace synth
