// The transform is our own: a real transform of 2N samples done as a complex one of N points
// (even samples as the real parts, odd ones as the imaginary) and a last pass that separates the
// two. The complex transform is radix 4 (one radix-2 stage more when N is an odd power of two) on
// separate real and imaginary arrays, with each stage's twiddles laid out in a row, four
// butterflies at a time in the compiler's vector type. Its first stage, which needs no
// multiplications, reads the samples in bit-reversed order straight from the input, so there is
// no separate reordering pass. In float, and free of reordering: it repeats exactly.

#include "platform/engine/FrequencyAnalyser.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace engine {

namespace {

constexpr int kWindowCount = 4;

// Four floats as one vector: GCC and Clang give the operators, element by element.
using Lanes = float __attribute__((vector_size(16)));

Lanes load(const float* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store(float* p, Lanes v) {
    std::memcpy(p, &v, sizeof v);
}

Lanes reversed(Lanes v) {
    return __builtin_shufflevector(v, v, 3, 2, 1, 0);
}

// Square roots of four lanes; SSE's is correctly rounded, as std::sqrt is, so either way the
// same values.
Lanes root(Lanes v) {
#if defined(__SSE__)
    return _mm_sqrt_ps(v);
#else
    for (int i = 0; i < 4; ++i)
        v[i] = std::sqrt(v[i]);
    return v;
#endif
}

// Cosine-sum windows: w[n] = a0 - a1 cos(2 pi n / M) + a2 cos(4 pi n / M) - a3 cos(6 pi n / M),
// periodic (M is the transform size), which is the form that suits a DFT.
constexpr std::array<std::array<double, 4>, kWindowCount> kCosineTerms{{
    {1.0, 0.0, 0.0, 0.0},                  // rectangular
    {0.5, 0.5, 0.0, 0.0},                  // Hann
    {0.42, 0.5, 0.08, 0.0},                // Blackman
    {0.35875, 0.48829, 0.14128, 0.01168},  // Blackman-Harris, 4 terms: sidelobes at -92 dB
}};

// e^(-2 pi i j / len), rounded from double.
float twiddleRe(std::size_t j, std::size_t len) {
    return static_cast<float>(
        std::cos(-2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(len)));
}
float twiddleIm(std::size_t j, std::size_t len) {
    return static_cast<float>(
        std::sin(-2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(len)));
}

}  // namespace

struct FrequencyAnalyser::Plan {
    std::size_t bins = 0;              // N: points of the complex transform
    std::vector<float> input;          // 2N windowed samples
    std::vector<float> re, im;         // N: the complex transform's data
    std::vector<std::uint32_t> first;  // N/4: each index below N/4 with its bits reversed
    // Every stage after the first, in order: a radix-2 stage of length len holds e^(-2 pi i j /
    // len) for j < len/2 (real parts, then imaginary ones); a radix-4 stage holds the powers 1, 2
    // and 3 of it for j < len/4 (real parts, imaginary parts, for each power in turn).
    std::vector<float> twiddles;
    std::vector<float> splitRe, splitIm;  // e^(-2 pi i k / 2N), k < N: the last pass
    std::array<std::vector<float>, kWindowCount> windows;
    std::array<float, kWindowCount> windowSums{};

    // The complex transform of the input's even/odd pairs into re/im.
    void complexTransform();
};

bool FrequencyAnalyser::validBinCount(std::size_t bins) {
    return bins >= kMinBins && bins <= kMaxBins && (bins & (bins - 1)) == 0;
}

double FrequencyAnalyser::binFrequency(std::size_t k, std::size_t bins, int sampleRate) {
    return static_cast<double>(k) * sampleRate / (2.0 * static_cast<double>(bins));
}

std::size_t FrequencyAnalyser::binOf(double hz, std::size_t bins, int sampleRate) {
    if (bins == 0 || sampleRate <= 0 || !(hz > 0.0)) return 0;
    const double k = std::round(hz * 2.0 * static_cast<double>(bins) / sampleRate);
    return std::min(static_cast<std::size_t>(k), bins - 1);
}

FrequencyAnalyser::FrequencyAnalyser() = default;
FrequencyAnalyser::~FrequencyAnalyser() = default;

FrequencyAnalyser::Plan* FrequencyAnalyser::plan(std::size_t bins) {
    if (!validBinCount(bins)) return nullptr;
    const auto slot = static_cast<std::size_t>(std::countr_zero(bins) - std::countr_zero(kMinBins));
    if (plans_[slot]) return plans_[slot].get();

    auto p = std::make_unique<Plan>();
    const std::size_t size = 2 * bins;
    p->bins = bins;
    p->input.assign(size, 0.0f);
    p->re.assign(bins, 0.0f);
    p->im.assign(bins, 0.0f);
    // The first stage pairs group g with the input pairs s, s + N/4, s + N/2 and s + 3N/4, where
    // s is g with its bits (of N/4) reversed.
    const std::size_t quarter = bins / 4;
    const int bits = std::countr_zero(quarter);
    p->first.resize(quarter);
    for (std::size_t g = 0; g < quarter; ++g) {
        std::uint32_t r = 0;
        for (int b = 0; b < bits; ++b)
            r |= static_cast<std::uint32_t>((g >> b) & 1u) << (bits - 1 - b);
        p->first[g] = r;
    }
    std::size_t len = 4;
    if (std::countr_zero(bins) % 2 == 1) {
        len = 8;
        for (std::size_t j = 0; j < 4; ++j)
            p->twiddles.push_back(twiddleRe(j, len));
        for (std::size_t j = 0; j < 4; ++j)
            p->twiddles.push_back(twiddleIm(j, len));
    }
    for (len *= 4; len <= bins; len *= 4)
        for (std::size_t power = 1; power <= 3; ++power) {
            for (std::size_t j = 0; j < len / 4; ++j)
                p->twiddles.push_back(twiddleRe(power * j, len));
            for (std::size_t j = 0; j < len / 4; ++j)
                p->twiddles.push_back(twiddleIm(power * j, len));
        }
    p->splitRe.resize(bins);
    p->splitIm.resize(bins);
    for (std::size_t k = 0; k < bins; ++k) {
        p->splitRe[k] = twiddleRe(k, size);
        p->splitIm[k] = twiddleIm(k, size);
    }
    for (int w = 0; w < kWindowCount; ++w) {
        const auto& a = kCosineTerms[static_cast<std::size_t>(w)];
        auto& window = p->windows[static_cast<std::size_t>(w)];
        window.resize(size);
        double sum = 0.0;
        for (std::size_t n = 0; n < size; ++n) {
            const double x =
                2.0 * std::numbers::pi * static_cast<double>(n) / static_cast<double>(size);
            const double v =
                a[0] - a[1] * std::cos(x) + a[2] * std::cos(2.0 * x) - a[3] * std::cos(3.0 * x);
            window[n] = static_cast<float>(v);
            sum += window[n];
        }
        p->windowSums[static_cast<std::size_t>(w)] = static_cast<float>(sum);
    }
    plans_[slot] = std::move(p);
    return plans_[slot].get();
}

std::span<float> FrequencyAnalyser::samples(std::size_t bins) {
    Plan* p = plan(bins);
    if (!p) return {};
    return p->input;
}

std::span<const float> FrequencyAnalyser::weights(std::size_t bins, FftWindow window) {
    Plan* p = plan(bins);
    const auto w = static_cast<std::size_t>(window);
    if (!p || w >= kWindowCount) return {};
    return p->windows[w];
}

bool FrequencyAnalyser::transform(std::span<float> out, FftWindow window) {
    Plan* p = validBinCount(out.size()) ? plan(out.size()) : nullptr;
    const auto w = static_cast<std::size_t>(window);
    if (!p || w >= kWindowCount) {
        std::fill(out.begin(), out.end(), 0.0f);
        return false;
    }
    p->complexTransform();
    // Z = E + i O, where E and O are the transforms of the even and odd samples; the real
    // transform is X[k] = E[k] + e^(-2 pi i k / 2N) O[k], with E[k] = (Z[k] + conj Z[N-k]) / 2
    // and O[k] = (Z[k] - conj Z[N-k]) / 2i.
    const std::size_t n = p->bins;
    const float scale = 2.0f / p->windowSums[w];
    const float* re = p->re.data();
    const float* im = p->im.data();
    const float* cr = p->splitRe.data();
    const float* ci = p->splitIm.data();
    // Bins 0 to 3 one at a time (bin 0 pairs with itself), then four at a time: bins k..k+3
    // pair with N-k..N-k-3, read as a vector and reversed.
    float* mag = out.data();
    for (std::size_t k = 0; k < 4; ++k) {
        const std::size_t m = k == 0 ? 0 : n - k;
        const float er = 0.5f * (re[k] + re[m]);
        const float ei = 0.5f * (im[k] - im[m]);
        const float orr = 0.5f * (im[k] + im[m]);
        const float oi = -0.5f * (re[k] - re[m]);
        const float xr = er + (cr[k] * orr - ci[k] * oi);
        const float xi = ei + (cr[k] * oi + ci[k] * orr);
        mag[k] = std::sqrt(xr * xr + xi * xi) * scale;
    }
    const Lanes half = {0.5f, 0.5f, 0.5f, 0.5f};
    const Lanes scales = {scale, scale, scale, scale};
    for (std::size_t k = 4; k < n; k += 4) {
        const Lanes rk = load(re + k);
        const Lanes ik = load(im + k);
        const Lanes rm = reversed(load(re + n - k - 3));
        const Lanes imm = reversed(load(im + n - k - 3));
        const Lanes er = half * (rk + rm);
        const Lanes ei = half * (ik - imm);
        const Lanes orr = half * (ik + imm);
        const Lanes oi = -half * (rk - rm);
        const Lanes c = load(cr + k);
        const Lanes d = load(ci + k);
        const Lanes xr = er + (c * orr - d * oi);
        const Lanes xi = ei + (c * oi + d * orr);
        store(mag + k, root(xr * xr + xi * xi) * scales);
    }
    out[0] *= 0.5f;
    return true;
}

void FrequencyAnalyser::Plan::complexTransform() {
    const std::size_t n = bins;
    const std::size_t quarter = n / 4;
    const float* __restrict x = input.data();
    float* __restrict xr = re.data();
    float* __restrict xi = im.data();
    // Length 4, twiddles 1 and -i: group g takes the pairs u0..u3 = z[s + t N/4], where s is g
    // bit-reversed (and so g is s bit-reversed), and leaves their 4-point transform at
    // 4g..4g+3, the order a decimation in time wants. Four groups at a time, by s: their pairs
    // lie side by side in the input, and a 4 x 4 transpose turns the four transforms into the
    // four rows to store.
    const auto deinterleave = [](const float* z, Lanes& r, Lanes& i) {
        const Lanes a = load(z);
        const Lanes b = load(z + 4);
        r = __builtin_shufflevector(a, b, 0, 2, 4, 6);
        i = __builtin_shufflevector(a, b, 1, 3, 5, 7);
    };
    const auto transpose = [](Lanes& a, Lanes& b, Lanes& c, Lanes& d) {
        const Lanes ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
        const Lanes ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
        const Lanes cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
        const Lanes cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
        a = __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5);
        b = __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7);
        c = __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5);
        d = __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7);
    };
    for (std::size_t s = 0; s < quarter; s += 4) {
        Lanes u0r, u0i, u1r, u1i, u2r, u2i, u3r, u3i;
        deinterleave(x + 2 * s, u0r, u0i);
        deinterleave(x + 2 * (s + quarter), u1r, u1i);
        deinterleave(x + 2 * (s + 2 * quarter), u2r, u2i);
        deinterleave(x + 2 * (s + 3 * quarter), u3r, u3i);
        const Lanes t0r = u0r + u2r, t0i = u0i + u2i;
        const Lanes t1r = u0r - u2r, t1i = u0i - u2i;
        const Lanes t2r = u1r + u3r, t2i = u1i + u3i;
        const Lanes t3r = u1r - u3r, t3i = u1i - u3i;
        // t3 times -i is (t3i, -t3r).
        Lanes y0r = t0r + t2r, y1r = t1r + t3i, y2r = t0r - t2r, y3r = t1r - t3i;
        Lanes y0i = t0i + t2i, y1i = t1i - t3r, y2i = t0i - t2i, y3i = t1i + t3r;
        transpose(y0r, y1r, y2r, y3r);
        transpose(y0i, y1i, y2i, y3i);
        const std::size_t g0 = 4 * first[s], g1 = 4 * first[s + 1];
        const std::size_t g2 = 4 * first[s + 2], g3 = 4 * first[s + 3];
        store(xr + g0, y0r);
        store(xi + g0, y0i);
        store(xr + g1, y1r);
        store(xi + g1, y1i);
        store(xr + g2, y2r);
        store(xi + g2, y2i);
        store(xr + g3, y3r);
        store(xi + g3, y3i);
    }
    const float* w = twiddles.data();
    std::size_t len = 4;
    if (std::countr_zero(n) % 2 == 1) {
        // One radix-2 stage of length 8: A + W^j B and A - W^j B.
        len = 8;
        const Lanes wr = load(w);
        const Lanes wi = load(w + 4);
        for (std::size_t base = 0; base < n; base += 8) {
            const Lanes br = load(xr + base + 4), bi = load(xi + base + 4);
            const Lanes tr = br * wr - bi * wi;
            const Lanes ti = br * wi + bi * wr;
            const Lanes ar = load(xr + base), ai = load(xi + base);
            store(xr + base + 4, ar - tr);
            store(xi + base + 4, ai - ti);
            store(xr + base, ar + tr);
            store(xi + base, ai + ti);
        }
        w += 8;
    }
    // Radix 4 of length len: the quarters q0..q3 hold the transforms of the samples 0, 2, 1 and
    // 3 mod 4 of the block; with a = q0, b = W^j q2, c = W^2j q1, d = W^3j q3, the outputs j,
    // j + len/4, j + len/2 and j + 3len/4 are a+b+c+d, a-ib-c+id, a-b+c-d and a+ib-c-id.
    for (len *= 4; len <= n; len *= 4) {
        const std::size_t q = len / 4;
        const float* w1r = w;
        const float* w1i = w + q;
        const float* w2r = w + 2 * q;
        const float* w2i = w + 3 * q;
        const float* w3r = w + 4 * q;
        const float* w3i = w + 5 * q;
        for (std::size_t base = 0; base < n; base += len) {
            float* r0 = xr + base;
            float* i0 = xi + base;
            float* r1 = r0 + q;
            float* i1 = i0 + q;
            float* r2 = r1 + q;
            float* i2 = i1 + q;
            float* r3 = r2 + q;
            float* i3 = i2 + q;
            for (std::size_t j = 0; j < q; j += 4) {
                const Lanes ar = load(r0 + j), ai = load(i0 + j);
                const Lanes pr = load(r2 + j), pi = load(i2 + j);
                const Lanes br = pr * load(w1r + j) - pi * load(w1i + j);
                const Lanes bi = pr * load(w1i + j) + pi * load(w1r + j);
                const Lanes sr = load(r1 + j), si = load(i1 + j);
                const Lanes cr = sr * load(w2r + j) - si * load(w2i + j);
                const Lanes ci = sr * load(w2i + j) + si * load(w2r + j);
                const Lanes ur = load(r3 + j), ui = load(i3 + j);
                const Lanes dr = ur * load(w3r + j) - ui * load(w3i + j);
                const Lanes di = ur * load(w3i + j) + ui * load(w3r + j);
                const Lanes t0r = ar + cr, t0i = ai + ci;
                const Lanes t1r = ar - cr, t1i = ai - ci;
                const Lanes t2r = br + dr, t2i = bi + di;
                const Lanes t3r = br - dr, t3i = bi - di;
                store(r0 + j, t0r + t2r);
                store(i0 + j, t0i + t2i);
                store(r2 + j, t0r - t2r);
                store(i2 + j, t0i - t2i);
                store(r1 + j, t1r + t3i);
                store(i1 + j, t1i - t3r);
                store(r3 + j, t1r - t3i);
                store(i3 + j, t1i + t3r);
            }
        }
        w += 6 * q;
    }
}

}  // namespace engine
