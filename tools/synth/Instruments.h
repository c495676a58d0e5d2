#pragma once
// The synthesiser's building blocks: a seeded generator, oscillators, filters, a stereo bus and
// the instruments. Shared by the bundled songs (velmora_songsynth) and the tempo reference set
// (velmora_tempo_accuracy, the tests), so both sound alike and both keep their beats exact:
// every instrument starts its note on the frame it is given.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace synth {

inline constexpr int kRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------------------------
// Building blocks

// A small seeded generator (PCG32) for noise and for the melodies' choices.
class Rng {
  public:
    explicit Rng(std::uint64_t seed)
        : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    std::uint32_t next() {
        const std::uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
        const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rot = static_cast<std::uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }
    double uniform() { return next() / 4294967296.0; }  // [0, 1)
    double noise() { return 2.0 * uniform() - 1.0; }    // [-1, 1)
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

  private:
    std::uint64_t state_;
};

inline double midiHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// Band-limited saw and pulse (polyBLEP): clean enough for bass and leads, and cheap.
inline double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

class Oscillator {
  public:
    explicit Oscillator(double hz, double startPhase = 0.0)
        : phase_(startPhase), inc_(hz / kRate) {}
    void setHz(double hz) { inc_ = hz / kRate; }
    double saw() {
        const double v = 2.0 * phase_ - 1.0 - polyBlep(phase_, inc_);
        advance();
        return v;
    }
    double pulse(double width) {
        double v = phase_ < width ? 1.0 : -1.0;
        v += polyBlep(phase_, inc_);
        double shifted = phase_ + (1.0 - width);
        if (shifted >= 1.0) shifted -= 1.0;
        v -= polyBlep(shifted, inc_);
        advance();
        return v;
    }
    double triangle() {
        const double v = phase_ < 0.5 ? 4.0 * phase_ - 1.0 : 3.0 - 4.0 * phase_;
        advance();
        return v;
    }

  private:
    void advance() {
        phase_ += inc_;
        if (phase_ >= 1.0) phase_ -= 1.0;
    }
    double phase_;
    double inc_;
};

class LowPass {
  public:
    explicit LowPass(double hz) { setHz(hz); }
    void setHz(double hz) { a_ = 1.0 - std::exp(-2.0 * kPi * hz / kRate); }
    double operator()(double x) { return y_ += a_ * (x - y_); }

  private:
    double a_ = 1.0;
    double y_ = 0.0;
};

class HighPass {
  public:
    explicit HighPass(double hz) : low_(hz) {}
    double operator()(double x) { return x - low_(x); }

  private:
    LowPass low_;
};

// A stereo buffer the voices add into.
struct Bus {
    std::vector<float> left, right;
    explicit Bus(std::int64_t frames)
        : left(static_cast<std::size_t>(frames)), right(static_cast<std::size_t>(frames)) {}
    std::int64_t frames() const { return static_cast<std::int64_t>(left.size()); }
    void add(std::int64_t at, double value, double pan) {  // pan: -1 left .. 1 right
        if (at < 0 || at >= frames()) return;
        const double angle = (pan + 1.0) * 0.25 * kPi;
        left[static_cast<std::size_t>(at)] += static_cast<float>(value * std::cos(angle));
        right[static_cast<std::size_t>(at)] += static_cast<float>(value * std::sin(angle));
    }
};

inline std::int64_t secondsToFrames(double s) {
    return static_cast<std::int64_t>(std::llround(s * kRate));
}

// ---------------------------------------------------------------------------------------------
// Instruments: each renders one note into a bus, starting at a frame.

inline void kick(Bus& bus, std::int64_t at, double gain, Rng& rng) {
    // A sine falling from 170 Hz to 50 Hz, with a 3 ms click on top: its onset is the frame it
    // starts on.
    const std::int64_t n = secondsToFrames(0.45);
    for (std::int64_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double phase = 2.0 * kPi * (50.0 * t + 120.0 * 0.035 * (1.0 - std::exp(-t / 0.035)));
        const double body = std::sin(phase) * std::exp(-t / 0.16);
        const double click = t < 0.003 ? rng.noise() * std::exp(-t / 0.001) * 0.5 : 0.0;
        bus.add(at + i, gain * (body + click), 0.0);
    }
}

inline void snare(Bus& bus, std::int64_t at, double gain, Rng& rng) {
    const std::int64_t n = secondsToFrames(0.3);
    HighPass hp(900.0);
    LowPass lp(9000.0);
    for (std::int64_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double body = std::sin(2.0 * kPi * 185.0 * t) * std::exp(-t / 0.05) * 0.6;
        const double rattle = lp(hp(rng.noise())) * std::exp(-t / 0.09);
        bus.add(at + i, gain * (body + rattle), 0.05);
    }
}

inline void hat(Bus& bus, std::int64_t at, double gain, bool open, Rng& rng) {
    const double decay = open ? 0.16 : 0.028;
    const std::int64_t n = secondsToFrames(decay * 6.0);
    HighPass hp1(6500.0), hp2(6500.0);
    for (std::int64_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        bus.add(at + i, gain * hp2(hp1(rng.noise())) * std::exp(-t / decay), 0.3);
    }
}

inline void crash(Bus& bus, std::int64_t at, double gain, Rng& rng) {
    const std::int64_t n = secondsToFrames(2.0);
    HighPass hp(3500.0);
    LowPass lp(12000.0);
    for (std::int64_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double v = lp(hp(rng.noise())) * std::exp(-t / 0.45);
        bus.add(at + i, gain * v, (i & 1) ? -0.4 : 0.4);
    }
}

inline void bassNote(Bus& bus, std::int64_t at, std::int64_t length, int midi, double gain) {
    Oscillator saw(midiHz(midi));
    Oscillator sub(midiHz(midi - 12));
    LowPass lp(300.0);
    const std::int64_t release = secondsToFrames(0.02);
    for (std::int64_t i = 0; i < length + release; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The filter opens with each note and closes again: a plucked bass.
        lp.setHz(180.0 + 1400.0 * std::exp(-t / 0.06));
        const double attack = std::min(1.0, t / 0.004);
        const double tail =
            i < length ? 1.0 : 1.0 - static_cast<double>(i - length) / static_cast<double>(release);
        const double v = lp(0.6 * saw.saw() + 0.6 * sub.triangle());
        bus.add(at + i, gain * attack * tail * v, 0.0);
    }
}

inline void padChord(Bus& bus, std::int64_t at, std::int64_t length, const std::array<int, 3>& midi,
                     double gain) {
    // Two slightly detuned saws per chord tone, one on each side, through a soft filter.
    std::vector<Oscillator> left, right;
    for (int i = 0; i < 3; ++i) {
        left.emplace_back(midiHz(midi[static_cast<std::size_t>(i)] - 0.08), 0.13 * i);
        right.emplace_back(midiHz(midi[static_cast<std::size_t>(i)] + 0.08), 0.57 + 0.21 * i);
    }
    LowPass lpL(1400.0), lpR(1400.0);
    const std::int64_t attack = secondsToFrames(0.12);
    const std::int64_t release = secondsToFrames(0.25);
    for (std::int64_t i = 0; i < length + release; ++i) {
        double env = std::min(1.0, static_cast<double>(i) / static_cast<double>(attack));
        if (i >= length)
            env *= 1.0 - static_cast<double>(i - length) / static_cast<double>(release);
        double l = 0.0, r = 0.0;
        for (int k = 0; k < 3; ++k) {
            l += left[static_cast<std::size_t>(k)].saw();
            r += right[static_cast<std::size_t>(k)].saw();
        }
        bus.add(at + i, gain * env * lpL(l) / 3.0, -1.0);
        bus.add(at + i, gain * env * lpR(r) / 3.0, 1.0);
    }
}

inline void leadNote(Bus& bus, std::int64_t at, std::int64_t length, int midi, double gain) {
    Oscillator osc(midiHz(midi));
    LowPass lp(3200.0);
    const double hz = midiHz(midi);
    const std::int64_t release = secondsToFrames(0.06);
    for (std::int64_t i = 0; i < length + release; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Vibrato only on held notes, after they have sounded a while.
        const double vibrato = t > 0.18 ? 0.004 * std::sin(2.0 * kPi * 5.5 * t) : 0.0;
        osc.setHz(hz * (1.0 + vibrato));
        double env = std::min(1.0, t / 0.006) * (0.65 + 0.35 * std::exp(-t / 0.12));
        if (i >= length)
            env *= 1.0 - static_cast<double>(i - length) / static_cast<double>(release);
        bus.add(at + i, gain * env * lp(osc.pulse(0.35)), -0.15);
    }
}

}  // namespace synth
