// The transform is our own: a real transform of 2N samples done as a complex one of N points
// (even samples as the real parts, odd ones as the imaginary) and a last pass that separates the
// two. The complex transform is radix 2 on separate real and imaginary arrays, with each stage's
// twiddles laid out in a row, so the compiler can do four or eight butterflies at a time; the
// first two stages need no multiplications and are done as one. In float, like the library it
// replaced (KissFFT, 2.5 times slower at 1024 bins), and free of reordering: it repeats exactly.

#include "platform/engine/FrequencyAnalyser.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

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

// Cosine-sum windows: w[n] = a0 - a1 cos(2 pi n / M) + a2 cos(4 pi n / M) - a3 cos(6 pi n / M),
// periodic (M is the transform size), which is the form that suits a DFT.
constexpr std::array<std::array<double, 4>, kWindowCount> kCosineTerms{{
    {1.0, 0.0, 0.0, 0.0},                  // rectangular
    {0.5, 0.5, 0.0, 0.0},                  // Hann
    {0.42, 0.5, 0.08, 0.0},                // Blackman
    {0.35875, 0.48829, 0.14128, 0.01168},  // Blackman-Harris, 4 terms: sidelobes at -92 dB
}};

}  // namespace

struct FrequencyAnalyser::Plan {
    std::size_t bins = 0;                 // N: points of the complex transform
    std::vector<float> input;             // 2N samples
    std::vector<float> re, im;            // N: the complex transform's data
    std::vector<std::uint32_t> order;     // N: bit-reversed index of each even/odd sample pair
    std::vector<float> stageRe, stageIm;  // e^(-2 pi i j / len) of every stage from len 8 on
    std::vector<float> splitRe, splitIm;  // e^(-2 pi i k / 2N), k < N: the last pass
    std::array<std::vector<float>, kWindowCount> windows;
    std::array<float, kWindowCount> windowSums{};

    // The complex transform of re/im (already in bit-reversed order), in place.
    void complexTransform();
};

bool FrequencyAnalyser::validBinCount(std::size_t bins) {
    return bins >= kMinBins && bins <= kMaxBins && std::has_single_bit(bins);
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
    p->order.resize(bins);
    const int bits = std::countr_zero(bins);
    for (std::size_t n = 0; n < bins; ++n) {
        std::uint32_t r = 0;
        for (int b = 0; b < bits; ++b)
            r |= static_cast<std::uint32_t>((n >> b) & 1u) << (bits - 1 - b);
        p->order[n] = r;
    }
    for (std::size_t len = 8; len <= bins; len *= 2)
        for (std::size_t j = 0; j < len / 2; ++j) {
            const double x =
                -2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(len);
            p->stageRe.push_back(static_cast<float>(std::cos(x)));
            p->stageIm.push_back(static_cast<float>(std::sin(x)));
        }
    p->splitRe.resize(bins);
    p->splitIm.resize(bins);
    for (std::size_t k = 0; k < bins; ++k) {
        const double x =
            -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(size);
        p->splitRe[k] = static_cast<float>(std::cos(x));
        p->splitIm[k] = static_cast<float>(std::sin(x));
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

bool FrequencyAnalyser::transform(std::span<float> out, FftWindow window) {
    Plan* p = validBinCount(out.size()) ? plan(out.size()) : nullptr;
    const auto w = static_cast<std::size_t>(window);
    if (!p || w >= kWindowCount) {
        std::fill(out.begin(), out.end(), 0.0f);
        return false;
    }
    // Windowed on the way into bit-reversed order: even samples real, odd ones imaginary.
    const float* in = p->input.data();
    const float* shape = p->windows[w].data();
    const std::size_t n = p->bins;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t at = p->order[i];
        p->re[at] = in[2 * i] * shape[2 * i];
        p->im[at] = in[2 * i + 1] * shape[2 * i + 1];
    }
    p->complexTransform();
    // Z = E + i O, where E and O are the transforms of the even and odd samples; the real
    // transform is X[k] = E[k] + e^(-2 pi i k / 2N) O[k], with E[k] = (Z[k] + conj Z[N-k]) / 2
    // and O[k] = (Z[k] - conj Z[N-k]) / 2i.
    const float scale = 2.0f / p->windowSums[w];
    const float* re = p->re.data();
    const float* im = p->im.data();
    const float* cr = p->splitRe.data();
    const float* ci = p->splitIm.data();
    // Bins 0 to 3 one at a time (bin 0 pairs with itself), then four at a time: bins k..k+3
    // pair with N-k..N-k-3, read as a vector and reversed. Squared magnitudes first, then roots.
    float* mag = out.data();
    const auto bin = [&](std::size_t k) {
        const std::size_t m = k == 0 ? 0 : n - k;
        const float er = 0.5f * (re[k] + re[m]);
        const float ei = 0.5f * (im[k] - im[m]);
        const float orr = 0.5f * (im[k] + im[m]);
        const float oi = -0.5f * (re[k] - re[m]);
        const float xr = er + (cr[k] * orr - ci[k] * oi);
        const float xi = ei + (cr[k] * oi + ci[k] * orr);
        mag[k] = xr * xr + xi * xi;
    };
    for (std::size_t k = 0; k < 4; ++k)
        bin(k);
    const Lanes half = {0.5f, 0.5f, 0.5f, 0.5f};
    for (std::size_t k = 4; k < n; k += 4) {
        const Lanes rk = load(re + k);
        const Lanes ik = load(im + k);
        const Lanes rm =
            __builtin_shufflevector(load(re + n - k - 3), load(re + n - k - 3), 3, 2, 1, 0);
        const Lanes im2 =
            __builtin_shufflevector(load(im + n - k - 3), load(im + n - k - 3), 3, 2, 1, 0);
        const Lanes er = half * (rk + rm);
        const Lanes ei = half * (ik - im2);
        const Lanes orr = half * (ik + im2);
        const Lanes oi = -half * (rk - rm);
        const Lanes c = load(cr + k);
        const Lanes d = load(ci + k);
        const Lanes xr = er + (c * orr - d * oi);
        const Lanes xi = ei + (c * oi + d * orr);
        store(mag + k, xr * xr + xi * xi);
    }
    for (std::size_t k = 0; k < n; ++k)
        mag[k] = std::sqrt(mag[k]) * scale;
    out[0] *= 0.5f;
    return true;
}

void FrequencyAnalyser::Plan::complexTransform() {
    const std::size_t n = bins;
    float* __restrict xr = re.data();
    float* __restrict xi = im.data();
    // Stages of length 2 and 4 at once: their twiddles are 1 and -i.
    for (std::size_t i = 0; i < n; i += 4) {
        const float a0r = xr[i] + xr[i + 1], a0i = xi[i] + xi[i + 1];
        const float a1r = xr[i] - xr[i + 1], a1i = xi[i] - xi[i + 1];
        const float a2r = xr[i + 2] + xr[i + 3], a2i = xi[i + 2] + xi[i + 3];
        const float a3r = xr[i + 2] - xr[i + 3], a3i = xi[i + 2] - xi[i + 3];
        xr[i] = a0r + a2r;
        xi[i] = a0i + a2i;
        xr[i + 2] = a0r - a2r;
        xi[i + 2] = a0i - a2i;
        // a3 times -i is (a3i, -a3r).
        xr[i + 1] = a1r + a3i;
        xi[i + 1] = a1i - a3r;
        xr[i + 3] = a1r - a3i;
        xi[i + 3] = a1i + a3r;
    }
    const float* wr = stageRe.data();
    const float* wi = stageIm.data();
    for (std::size_t len = 8; len <= n; len *= 2) {
        const std::size_t half = len / 2;
        for (std::size_t base = 0; base < n; base += len) {
            float* __restrict ar = xr + base;
            float* __restrict ai = xi + base;
            float* __restrict br = xr + base + half;
            float* __restrict bi = xi + base + half;
            // Four butterflies at a time (every stage from 8 on has a multiple of four), as
            // the compiler's vector type: SSE on x86-64, NEON on ARM, the same sums either way.
            for (std::size_t j = 0; j < half; j += 4) {
                const Lanes tr = load(br + j) * load(wr + j) - load(bi + j) * load(wi + j);
                const Lanes ti = load(br + j) * load(wi + j) + load(bi + j) * load(wr + j);
                const Lanes aR = load(ar + j);
                const Lanes aI = load(ai + j);
                store(br + j, aR - tr);
                store(bi + j, aI - ti);
                store(ar + j, aR + tr);
                store(ai + j, aI + ti);
            }
        }
        wr += half;
        wi += half;
    }
}

}  // namespace engine
