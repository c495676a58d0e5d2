// Why KissFFT and not FFTW. FFTW is the faster library (a 2048-point real transform in about
// 2 us here against KissFFT's 12 us), but it is GPL: linking it would bind the whole game to the
// GPL, or to a paid licence. KissFFT is BSD-licensed, small, and its results repeat exactly from
// run to run, whereas FFTW's measured plans may differ between runs unless planned by estimate.
// The game reads one 1024-bin spectrum a frame, so the 10 us FFTW would save is well under a
// thousandth of a 60 Hz frame: not worth the licence.

#include "platform/engine/FrequencyAnalyser.h"

#include <kissfft/kiss_fftr.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

namespace engine {

namespace {

constexpr int kWindowCount = 4;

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
    std::size_t bins = 0;
    kiss_fftr_cfg cfg = nullptr;
    std::vector<float> input;          // 2 * bins
    std::vector<kiss_fft_cpx> output;  // bins + 1
    std::array<std::vector<float>, kWindowCount> windows;
    std::array<float, kWindowCount> windowSums{};

    ~Plan() { kiss_fftr_free(cfg); }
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
    p->cfg = kiss_fftr_alloc(static_cast<int>(size), 0, nullptr, nullptr);
    if (!p->cfg) return nullptr;
    p->input.assign(size, 0.0f);
    p->output.assign(bins + 1, kiss_fft_cpx{0.0f, 0.0f});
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
    const std::vector<float>& shape = p->windows[w];
    for (std::size_t n = 0; n < p->input.size(); ++n)
        p->input[n] *= shape[n];
    kiss_fftr(p->cfg, p->input.data(), p->output.data());
    const float scale = 2.0f / p->windowSums[w];
    for (std::size_t k = 0; k < out.size(); ++k) {
        const kiss_fft_cpx c = p->output[k];
        out[k] = std::sqrt(c.r * c.r + c.i * c.i) * scale;
    }
    out[0] *= 0.5f;
    return true;
}

}  // namespace engine
