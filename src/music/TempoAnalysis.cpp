#include "music/TempoAnalysis.h"

#include "platform/engine/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace music {
namespace {

constexpr double kPi = 3.14159265358979323846;
// About 2.9 ms frames: fine enough for a first beat within 20 ms, coarse enough to stay small.
constexpr double kFrameRate = 344.53125;  // 44100 / 128
constexpr double kMinSeconds = 6.0;       // a few beats even at 60 BPM
// The half-way point of a beat at least this strong against the beat (in the upper quartile of
// stretches of eight beats): the beat is twice as fast. An off-beat eighth reads 0.15 to 0.4
// against its beat and a backbeat 0.6 to 1 against the bar's; kicks pushed onto the off-beats of
// a slow song and half-time bridges in a fast one both read 0.5 to 0.6, where the octave is
// flagged as doubtful.
constexpr double kFasterRatio = 0.55;
// Kick and snare taking turns on a level's beats at least this clearly, and on the other level
// less than kNoBackbeat: that level is the beat, whatever its half-way points say. A backbeat
// reads 0.4 to 0.8 on its own level and 0.1 or less on the other; most music without one, or
// with drums in both places, reads within ±0.35 on both.
constexpr double kClearBackbeat = 0.4;
constexpr double kNoBackbeat = 0.2;
// How much sharper the beat's fold must be than folds a few per cent off its period. Songs with a
// steady beat read 0.78 and more (the reference songs 0.89), noise, random clicks and speech
// 0.58 at most.
constexpr double kSteadyThreshold = 0.75;

struct Envelope {
    std::vector<float> onset;   // onset strength per frame
    std::vector<float> energy;  // all bands' energy per frame, for where the music starts
    double frameSeconds = 0.0;  // the time one frame stands for
};

inline double level(float s) {
    return s;
}
inline double level(std::int16_t s) {
    return s / 32767.0;
}

// One pass over the samples: three bands' energy per frame, then their log rises.
template <typename Sample>
Envelope onsetEnvelope(std::span<const Sample> samples, int channels, int rate) {
    Envelope env;
    const auto block = static_cast<std::size_t>(std::max(1L, std::lround(rate / kFrameRate)));
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels) / block;
    env.frameSeconds = static_cast<double>(block) / rate;
    std::vector<float> bands(frames * 3);
    const double aLow = 1.0 - std::exp(-2.0 * kPi * 200.0 / rate);
    const double aHigh = 1.0 - std::exp(-2.0 * kPi * 2500.0 / rate);
    const double scale = 1.0 / channels;
    double low = 0.0, notHigh = 0.0;
    const Sample* p = samples.data();
    for (std::size_t f = 0; f < frames; ++f) {
        double eLow = 0.0, eMid = 0.0, eHigh = 0.0;
        for (std::size_t i = 0; i < block; ++i) {
            double m = 0.0;
            for (int c = 0; c < channels; ++c)
                m += level(*p++);
            m *= scale;
            low += aLow * (m - low);
            notHigh += aHigh * (m - notHigh);
            const double mid = notHigh - low, high = m - notHigh;
            eLow += low * low;
            eMid += mid * mid;
            eHigh += high * high;
        }
        // A damaged stretch (NaN or infinite samples) counts as silence, and the filters start
        // afresh after it instead of carrying it through the rest of the song.
        if (!std::isfinite(eLow + eMid + eHigh)) {
            eLow = eMid = eHigh = 0.0;
            low = notHigh = 0.0;
        }
        bands[3 * f] = static_cast<float>(eLow / block);
        bands[3 * f + 1] = static_cast<float>(eMid / block);
        bands[3 * f + 2] = static_cast<float>(eHigh / block);
    }
    // Each band against its own mean, so a quiet hat counts beside a loud kick; the floor at a
    // hundredth of the mean keeps the hiss of a quiet passage from reading as onsets.
    double mean[3] = {0.0, 0.0, 0.0};
    for (std::size_t f = 0; f < frames; ++f)
        for (int b = 0; b < 3; ++b)
            mean[b] += bands[3 * f + static_cast<std::size_t>(b)];
    double inverse[3];
    for (int b = 0; b < 3; ++b)
        inverse[b] = 1.0 / (0.01 * mean[b] / std::max<std::size_t>(frames, 1) + 1e-12);
    env.onset.assign(frames, 0.0f);
    env.energy.assign(frames, 0.0f);
    double previous[3] = {0.0, 0.0, 0.0};
    for (std::size_t f = 0; f < frames; ++f) {
        double rise = 0.0, energy = 0.0;
        for (int b = 0; b < 3; ++b) {
            const double e = bands[3 * f + static_cast<std::size_t>(b)];
            const double level = std::log1p(e * inverse[b]);
            if (f > 0) rise += std::max(0.0, level - previous[b]);
            previous[b] = level;
            energy += e;
        }
        env.onset[f] = static_cast<float>(rise);
        env.energy[f] = static_cast<float>(energy);
    }
    return env;
}

// The envelope folded at `period` seconds into `bins` bins of phase, over frames [from, to).
void fold(const Envelope& env, double period, std::size_t from, std::size_t to,
          std::vector<double>& profile) {
    const std::size_t bins = profile.size();
    std::fill(profile.begin(), profile.end(), 0.0);
    const double step = env.frameSeconds / period;
    double phase = std::fmod(static_cast<double>(from) * step, 1.0);
    for (std::size_t f = from; f < to; ++f) {
        const auto bin = std::min(bins - 1, static_cast<std::size_t>(phase * bins));
        profile[bin] += env.onset[f];
        phase += step;
        if (phase >= 1.0) phase -= 1.0;
    }
}

// The sum of three neighbouring bins around `bin` (wrapping): a peak a little blurred by the
// frames' own width.
double around(const std::vector<double>& profile, std::size_t bin) {
    const std::size_t n = profile.size();
    return profile[(bin + n - 1) % n] + profile[bin] + profile[(bin + 1) % n];
}

std::size_t peakBin(const std::vector<double>& profile) {
    std::size_t best = 0;
    double bestValue = -1.0;
    for (std::size_t b = 0; b < profile.size(); ++b) {
        const double v = around(profile, b);
        if (v > bestValue) {
            bestValue = v;
            best = b;
        }
    }
    return best;
}

std::size_t binsFor(double period, const Envelope& env) {
    return std::max<std::size_t>(8,
                                 static_cast<std::size_t>(std::lround(period / env.frameSeconds)));
}

// The period near `period` (relative uncertainty `spread`) whose fold is sharpest, searched over
// longer and longer stretches from the middle of the song; `sharpness`, if given, gets the peak
// of its fold over the whole song.
double refinePeriod(const Envelope& env, double period, double spread,
                    double* sharpness = nullptr) {
    const std::size_t frames = env.onset.size();
    std::vector<double> profile;
    for (double window = 16.0;; window *= 4.0) {
        const auto span = std::min(frames, static_cast<std::size_t>(window / env.frameSeconds));
        const std::size_t from = (frames - span) / 2, to = from + span;
        const double seconds = static_cast<double>(span) * env.frameSeconds;
        // Steps small enough that a step drifts a frame and a half over the stretch.
        const double step = 1.5 * env.frameSeconds / seconds;
        const int count = std::max(1, static_cast<int>(std::ceil(spread / step)));
        profile.assign(binsFor(period, env), 0.0);
        double best = period, bestScore = -1.0;
        for (int i = -count; i <= count; ++i) {
            const double candidate = period * (1.0 + step * i);
            fold(env, candidate, from, to, profile);
            const double score = around(profile, peakBin(profile));
            if (score > bestScore) {
                bestScore = score;
                best = candidate;
            }
        }
        period = best;
        // A short stretch's sharpest fold can sit a few steps off (its folds drift only a few
        // frames either side, and noise or a busy groove moves the peak that much): the next,
        // longer stretch looks five steps either way. With a step and a half it kept a fast
        // song in noise 0.085 % off, 0.15 s of drift over three minutes.
        spread = 5.0 * step;
        if (span == frames) {
            if (sharpness) *sharpness = bestScore;
            return period;
        }
    }
}

struct Autocorrelation {
    std::vector<double> values;  // by lag, normalised by lag 0
    double frameSeconds = 0.0;

    double at(double lag) const {
        const auto i = static_cast<std::size_t>(lag);
        if (i + 1 >= values.size()) return 0.0;
        const double t = lag - static_cast<double>(i);
        return values[i] * (1.0 - t) + values[i + 1] * t;
    }
    // How well a pulse of `period` seconds explains the envelope: its first four multiples.
    double comb(double period) const {
        const double lag = period / frameSeconds;
        double sum = 0.0;
        int n = 0;
        for (int k = 1; k <= 4 && k * lag + 1 < static_cast<double>(values.size()); ++k, ++n)
            sum += at(k * lag);
        return n > 0 ? sum / n : 0.0;
    }
};

// At a quarter of the envelope's rate, lags up to four seconds.
Autocorrelation autocorrelation(const Envelope& env) {
    Autocorrelation acf;
    acf.frameSeconds = env.frameSeconds * 4.0;
    const std::size_t n = env.onset.size() / 4;
    std::vector<double> d(n);
    double mean = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        d[i] =
            env.onset[4 * i] + env.onset[4 * i + 1] + env.onset[4 * i + 2] + env.onset[4 * i + 3];
        mean += d[i];
    }
    mean /= std::max<std::size_t>(n, 1);
    for (double& v : d)
        v -= mean;
    const std::size_t lags = std::min(n, static_cast<std::size_t>(4.0 / acf.frameSeconds) + 2);
    std::vector<double> raw(lags, 0.0);
    for (std::size_t lag = 0; lag < lags; ++lag) {
        double sum = 0.0;
        for (std::size_t i = lag; i < n; ++i)
            sum += d[i] * d[i - lag];
        raw[lag] = sum;
    }
    // A little blur, so a peak between two lags is not lost between them.
    acf.values.assign(lags, 0.0);
    const double zero = raw.empty() || raw[0] <= 0.0 ? 1.0 : raw[0];
    for (std::size_t lag = 1; lag + 1 < lags; ++lag)
        acf.values[lag] = (0.25 * raw[lag - 1] + 0.5 * raw[lag] + 0.25 * raw[lag + 1]) / zero;
    return acf;
}

// The strongest local comb score within ±1 % of `bpm`.
double combNear(const Autocorrelation& acf, double bpm, double* where) {
    double best = -1e30;
    for (int i = -10; i <= 10; ++i) {
        const double candidate = bpm * (1.0 + 0.001 * i);
        const double v = acf.comb(60.0 / candidate);
        if (v > best) {
            best = v;
            if (where) *where = candidate;
        }
    }
    return best;
}

// The fastest regular pulse, in BPM (up to twice the top tempo): the best comb score, then
// the fastest of its multiples that explains the envelope nearly as well.
double fastestPulse(const Autocorrelation& acf) {
    double best = 0.0, bestScore = -1e30;
    for (double bpm = kMinBpm / 2.0; bpm <= kMaxBpm * 2.0; bpm *= 1.002) {
        const double v = acf.comb(60.0 / bpm);
        if (v > bestScore) {
            bestScore = v;
            best = bpm;
        }
    }
    if (bestScore <= 0.0) return 0.0;
    double fastest = best;
    for (int n = 2; n <= 4; ++n) {
        if (best * n > kMaxBpm * 2.0 * 1.01) break;
        double where = 0.0;
        if (combNear(acf, best * n, &where) >= 0.85 * bestScore) fastest = where;
    }
    return fastest;
}

// The pulse's period read again off the autocorrelation, at the peak of its furthest multiple
// within reach: k periods out, a lag's error is a k-th as large against one period. The comb's
// pick can be half a per cent off (its lags are 11.6 ms, a fast pulse only a dozen of them).
double pulseFromFarPeak(const Autocorrelation& acf, double period) {
    const double lag = period / acf.frameSeconds;
    const double reach = static_cast<double>(acf.values.size()) - 3.0;
    const int k = static_cast<int>(std::floor(0.9 * reach / lag));
    if (k < 2) return period;
    const double centre = k * lag, window = std::max(1.0, 0.012 * centre);
    const auto from = static_cast<std::size_t>(std::max(1.0, std::floor(centre - window)));
    const auto to =
        std::min(acf.values.size() - 2, static_cast<std::size_t>(std::ceil(centre + window)));
    std::size_t best = from;
    for (std::size_t i = from; i <= to; ++i)
        if (acf.values[i] > acf.values[best]) best = i;
    if (best == from || best == to) return period;  // no peak inside: the comb's pick stands
    const double l = acf.values[best - 1], c = acf.values[best], r = acf.values[best + 1];
    const double d = l - 2.0 * c + r;
    const double offset = d < 0.0 ? std::clamp(0.5 * (l - r) / d, -0.5, 0.5) : 0.0;
    return (static_cast<double>(best) + offset) / k * acf.frameSeconds;
}

// Where the music starts: the first frame, smoothed over 20 ms, well above the song's floor.
double musicStart(const Envelope& env) {
    const std::size_t n = env.energy.size();
    std::vector<float> smooth(n);
    const std::size_t width = std::max<std::size_t>(1, std::lround(0.02 / env.frameSeconds));
    double sum = 0.0;
    for (std::size_t f = 0; f < n; ++f) {
        sum += env.energy[f];
        if (f >= width) sum -= env.energy[f - width];
        smooth[f] = static_cast<float>(sum / width);
    }
    std::vector<float> sorted(smooth);
    const auto at = [&](double q) {
        auto k = static_cast<std::size_t>(q * static_cast<double>(n - 1));
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(k),
                         sorted.end());
        return static_cast<double>(sorted[k]);
    };
    const double loud = at(0.99);
    const double floor = at(0.05);
    const double threshold = std::max(4.0 * floor, 1e-4 * loud);
    for (std::size_t f = 0; f < n; ++f)
        if (smooth[f] > threshold) return (static_cast<double>(f) + 1.0 - width) * env.frameSeconds;
    return 0.0;
}

// The kick and the snare, for the backbeat: a kick on one beat and a snare on the next, the
// mark of the beat in most music with drums. The onset bands above cannot tell them apart (a
// kick's click and the top of its sweep rise in the middle band as much as a snare does, on a
// log scale), so two sharper bands, on linear energy: below 110 Hz and around 2 kHz, each
// through two second-order filters. Over at most a minute from the middle of the song (some
// fifteen bars even at 60 BPM), at half the rate (pairs of frames averaged), so a long song
// costs no more than a short one.
struct Drums {
    std::vector<float> kick, snare;  // rises of each band's energy per frame
    double frameSeconds = 0.0;
    double start = 0.0;  // the song's time at the first frame
};

class Biquad {
  public:
    static Biquad lowPass(double hz, double rate) {
        const double w = 2.0 * kPi * hz / rate, c = std::cos(w),
                     alpha = std::sin(w) / std::sqrt(2.0);
        return Biquad((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, -2.0 * c, 1.0 - alpha,
                      1.0 + alpha);
    }
    static Biquad bandPass(double hz, double q, double rate) {
        const double w = 2.0 * kPi * hz / rate, c = std::cos(w), alpha = std::sin(w) / (2.0 * q);
        return Biquad(alpha, 0.0, -alpha, -2.0 * c, 1.0 - alpha, 1.0 + alpha);
    }
    double operator()(double x) {
        const double y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

  private:
    Biquad(double b0, double b1, double b2, double a1, double a2, double a0)
        : b0_(b0 / a0), b1_(b1 / a0), b2_(b2 / a0), a1_(a1 / a0), a2_(a2 / a0) {}
    double b0_, b1_, b2_, a1_, a2_;
    double z1_ = 0.0, z2_ = 0.0;
};

template <typename Sample>
Drums drumBands(std::span<const Sample> samples, int channels, int rate) {
    Drums d;
    const auto ch = static_cast<std::size_t>(channels);
    const std::size_t total = samples.size() / ch;
    const auto most = static_cast<std::size_t>(60.0 * rate);
    const std::size_t first = total > most ? (total - most) / 2 : 0;
    const std::size_t count = std::min(total, most);
    const double half = rate / 2.0;
    const auto block = static_cast<std::size_t>(std::max(1L, std::lround(half / kFrameRate)));
    const std::size_t frames = count / 2 / block;
    d.frameSeconds = static_cast<double>(2 * block) / rate;
    d.start = static_cast<double>(first) / rate;
    Biquad k1 = Biquad::lowPass(110.0, half), k2 = Biquad::lowPass(110.0, half);
    Biquad s1 = Biquad::bandPass(2000.0, 0.7, half), s2 = Biquad::bandPass(2000.0, 0.7, half);
    std::vector<float> kick(frames), snare(frames);
    const Sample* p = samples.data() + first * ch;
    const double scale = 0.5 / channels;
    for (std::size_t f = 0; f < frames; ++f) {
        double ek = 0.0, es = 0.0;
        for (std::size_t i = 0; i < block; ++i) {
            double m = 0.0;
            for (std::size_t c = 0; c < 2 * ch; ++c)
                m += level(*p++);
            m *= scale;
            const double k = k2(k1(m)), sn = s2(s1(m));
            ek += k * k;
            es += sn * sn;
        }
        if (!std::isfinite(ek + es)) {  // a damaged stretch counts as silence
            ek = es = 0.0;
            k1 = k2 = Biquad::lowPass(110.0, half);
            s1 = s2 = Biquad::bandPass(2000.0, 0.7, half);
        }
        kick[f] = static_cast<float>(ek);
        snare[f] = static_cast<float>(es);
    }
    // Rises over three frames (about 17 ms): a drum's attack, not its whole note.
    d.kick.assign(frames, 0.0f);
    d.snare.assign(frames, 0.0f);
    for (std::size_t f = 3; f < frames; ++f) {
        d.kick[f] = std::max(0.0f, kick[f] - kick[f - 3]);
        d.snare[f] = std::max(0.0f, snare[f] - snare[f - 3]);
    }
    return d;
}

// How clearly kick and snare take turns on the beats of `beat` seconds whose first lies at
// `phase`: each band's share of its strength on the even beats against the odd ones (within
// ±15 ms), and the product with the sign turned, so 1 is a kick only on one and a snare only on
// the other, 0 is no pattern, and below 0 both fall on the same beats.
double backbeat(const Drums& d, double beat, double phase) {
    double k[2] = {0.0, 0.0}, s[2] = {0.0, 0.0};
    const double bar = 2.0 * beat;
    for (std::size_t f = 0; f < d.kick.size(); ++f) {
        const double t = d.start + static_cast<double>(f) * d.frameSeconds - phase;
        const double inBar = t - std::floor(t / bar) * bar;
        for (int side = 0; side < 2; ++side) {
            const double off = inBar - side * beat;
            if (std::abs(off) <= 0.015 || std::abs(off - bar) <= 0.015) {
                k[side] += d.kick[f];
                s[side] += d.snare[f];
            }
        }
    }
    const double kickSide = (k[0] - k[1]) / (k[0] + k[1] + 1e-30);
    const double snareSide = (s[0] - s[1]) / (s[0] + s[1] + 1e-30);
    return -kickSide * snareSide;
}

struct Grid {
    double phase = 0.0;      // seconds, within one period, of the beat
    double sharpness = 0.0;  // share of the onset strength near that phase, beyond chance
    double halfRatio = 0.0;  // strength half a period on, against the beat's
};

// `withHalves`: also measure how strong the half-way point of the beat is.
Grid gridAt(const Envelope& env, double period, bool withHalves) {
    Grid g;
    std::vector<double> profile(binsFor(period, env));
    fold(env, period, 0, env.onset.size(), profile);
    const std::size_t bins = profile.size();
    const std::size_t peak = peakBin(profile);
    double total = 0.0;
    for (double v : profile)
        total += v;
    if (total <= 0.0) return g;
    // The peak's centre: a parabola through the highest bin of the three and its neighbours.
    // The three-bin sum that found the peak may be centred beside that bin (a beat that falls
    // near a bin's edge), and a parabola through a bin that is not a maximum runs off by many
    // bins; so the top bin, and never more than half a bin either side of it.
    std::size_t top = peak;
    for (std::size_t side : {bins - 1, std::size_t{1}})
        if (profile[(peak + side) % bins] > profile[top]) top = (peak + side) % bins;
    const double l = profile[(top + bins - 1) % bins], c = profile[top],
                 r = profile[(top + 1) % bins];
    const double denominator = l - 2.0 * c + r;
    const double offset =
        denominator < 0.0 ? std::clamp(0.5 * (l - r) / denominator, -0.5, 0.5) : 0.0;
    g.phase = (static_cast<double>(top) + 0.5 + offset) / static_cast<double>(bins) * period;
    // ±10 ms around the beat: what it holds beyond the share a flat fold would put there.
    const auto reach = std::max<std::size_t>(1, std::lround(0.010 / env.frameSeconds));
    double near = 0.0;
    for (std::size_t k = 0; k <= 2 * reach; ++k)
        near += profile[(peak + bins - reach + k) % bins];
    const double chance = static_cast<double>(2 * reach + 1) / static_cast<double>(bins);
    g.sharpness = (near / total - chance) / (1.0 - chance);
    if (!withHalves) return g;
    // The half-way point per stretch of eight beats, and the upper quartile of those: a bridge
    // or a drumless intro that hides the half-way beat for a while does not decide the octave.
    // The stretches overlap (a new one every two beats): sections seldom start where a stretch
    // would, and stretches that each straddle a bridge's edge would hide it all the same.
    const auto stretch = static_cast<std::size_t>(8.0 * period / env.frameSeconds);
    const std::size_t hop = std::max<std::size_t>(1, stretch / 4);
    std::vector<double> ratios, part(bins);
    for (std::size_t from = 0; from + stretch <= env.onset.size(); from += hop) {
        fold(env, period, from, from + stretch, part);
        const double beat = around(part, peak);
        if (beat > 1e-9) ratios.push_back(around(part, (peak + bins / 2) % bins) / beat);
    }
    if (ratios.empty()) {
        g.halfRatio = around(profile, (peak + bins / 2) % bins) / around(profile, peak);
    } else {
        const auto q = static_cast<std::ptrdiff_t>(0.75 * static_cast<double>(ratios.size() - 1));
        std::nth_element(ratios.begin(), ratios.begin() + q, ratios.end());
        g.halfRatio = ratios[static_cast<std::size_t>(q)];
    }
    return g;
}

template <typename Sample>
TempoResult analyse(std::span<const Sample> samples, int channels, int rate) {
    TempoResult result;
    if (channels < 1 || rate < 1 || samples.size() < static_cast<std::size_t>(channels)) {
        result.problem = "no audio";
        return result;
    }
    result.seconds =
        static_cast<double>(samples.size() / static_cast<std::size_t>(channels)) / rate;
    if (result.seconds < kMinSeconds) {
        result.problem = "too short";
        return result;
    }
    const Envelope env = onsetEnvelope(samples, channels, rate);
    double loudest = 0.0;
    for (float e : env.energy)
        loudest = std::max(loudest, static_cast<double>(e));
    if (loudest < 1e-10) {  // below -100 dB: nothing but silence or dither
        result.problem = "silent";
        return result;
    }
    const Autocorrelation acf = autocorrelation(env);
    const double pulse = fastestPulse(acf);
    if (pulse <= 0.0) {
        result.problem = "no steady beat found";
        return result;
    }
    // The comb's pick and the far peak's reading, each searched ±0.4 %: the far peak is the
    // better one nearly always, but in loud noise it can land further off than the comb's pick;
    // the sharper of the two whole-song folds wins. (Searching wider from one of them instead
    // lets a sharper fold of a passage in another tempo win over the song's own.)
    double nearSharpness = 0.0, farSharpness = 0.0;
    const double nearPeriod = refinePeriod(env, 60.0 / pulse, 0.004, &nearSharpness);
    const double farPeriod =
        refinePeriod(env, pulseFromFarPeak(acf, 60.0 / pulse), 0.004, &farSharpness);
    const double pulsePeriod = farSharpness >= nearSharpness ? farPeriod : nearPeriod;
    // The beat: the slowest level of the pulse within the range, one level faster while the
    // half-way point of its bar is about as strong as the beat itself.
    double period = pulsePeriod;
    while (60.0 / period > kMaxBpm * 1.005)
        period *= 2.0;
    while (60.0 / period < kMinBpm * 0.995)
        period /= 2.0;
    while (60.0 / (period * 2.0) >= kMinBpm * 0.995)
        period *= 2.0;
    Grid grid = gridAt(env, period, true);
    const Drums drums = drumBands(samples, channels, rate);
    while (60.0 / (period / 2.0) <= kMaxBpm * 1.005) {
        // A clear backbeat on one level and none on the other decides (the phase of the frame's
        // start, as the first beat below takes it).
        const double slowBack = backbeat(drums, period, grid.phase - 0.5 * env.frameSeconds);
        const double fastBack = backbeat(
            drums, period / 2.0, gridAt(env, period / 2.0, false).phase - 0.5 * env.frameSeconds);
        if (slowBack >= kClearBackbeat && fastBack < kNoBackbeat) {
            result.octaveDoubt = false;
            break;
        }
        if (fastBack >= kClearBackbeat && slowBack < kNoBackbeat) {
            result.octaveDoubt = false;
            period /= 2.0;
            grid = gridAt(env, period, true);
            continue;
        }
        if (grid.halfRatio < kFasterRatio) {
            result.octaveDoubt = grid.halfRatio > kFasterRatio - 0.08;
            break;
        }
        result.octaveDoubt = grid.halfRatio < kFasterRatio + 0.08;
        period /= 2.0;
        grid = gridAt(env, period, true);
    }
    // How sharp the beat's fold is against folds a few per cent off its period, where a steady
    // beat smears out and a chance peak (speech, noise) stays as it was.
    double detuned = 0.0;
    for (double off : {-0.063, -0.041, -0.027, 0.029, 0.043, 0.067})
        detuned += std::max(0.0, gridAt(env, period * (1.0 + off), false).sharpness) / 6.0;
    const double contrast =
        grid.sharpness > 0.0 ? std::max(0.0, 1.0 - detuned / grid.sharpness) : 0.0;
    result.confidence = contrast;
    if (60.0 / period < kMinBpm * 0.995 || 60.0 / period > kMaxBpm * 1.005 ||
        contrast < kSteadyThreshold) {
        result.problem = "no steady beat found";
        return result;
    }
    result.steady = true;
    result.period = period;
    result.bpm = 60.0 / period;
    // A frame's onset is where its rise begins: the start of the frame, about.
    const double phase = grid.phase - 0.5 * env.frameSeconds;
    // The first beat on that grid at or after the start of the music, or a little before it
    // (the start is found on a rise of energy, a moment after the note's own start).
    const double start = musicStart(env);
    const double k = std::ceil((start - phase - 0.25 * period) / period);
    result.firstBeat = phase + k * period;
    // A beat a few milliseconds before the file starts is the file's start.
    if (result.firstBeat < 0.0)
        result.firstBeat = result.firstBeat > -0.03 ? 0.0 : result.firstBeat + period;
    return result;
}

}  // namespace

TempoResult analyseTempo(std::span<const float> samples, int channels, int rate) {
    return analyse(samples, channels, rate);
}

TempoResult analyseTempo(std::span<const std::int16_t> samples, int channels, int rate) {
    return analyse(samples, channels, rate);
}

TempoResult analyseTempo(const engine::AudioClip& clip) {
    if (clip.samples.empty())
        return analyse(std::span<const std::int16_t>(clip.pcm16), clip.channels, clip.frequency);
    return analyse(std::span<const float>(clip.samples), clip.channels, clip.frequency);
}

}  // namespace music
