#pragma once
// The spectrum read-out: a window of a source's recent output, windowed and transformed by a real
// FFT, as linear magnitudes.
//
// Bins. A read-out of N bins (a power of two, 64 to 8192) transforms the last 2N samples at the
// mixer's rate R, so the bins span 0 Hz up to half the rate: bin k is centred on k * R / (2N) Hz
// and is R / (2N) Hz wide (binFrequency). The bin at exactly R / 2 is dropped. With R = 44100
// and N = 1024 a bin is 21.53 Hz wide and 1 kHz falls in bin 46.
//
// Magnitudes. |X[k]| * 2 / sum(window) (bin 0: |X[0]| / sum(window)), so a sinusoid of
// amplitude A centred on a bin reads A there, whatever the window; a constant c reads c in bin 0.

#include <array>
#include <cstddef>
#include <memory>
#include <span>

namespace engine {

enum class FftWindow { Rectangular, Hann, Blackman, BlackmanHarris };

class FrequencyAnalyser {
  public:
    static constexpr std::size_t kMinBins = 64;
    static constexpr std::size_t kMaxBins = 8192;

    // A power of two from kMinBins to kMaxBins.
    static bool validBinCount(std::size_t bins);
    // The centre frequency of bin k, in Hz: k * sampleRate / (2 * bins).
    static double binFrequency(std::size_t k, std::size_t bins, int sampleRate);
    // The bin whose centre is nearest to `hz`, within 0 .. bins - 1.
    static std::size_t binOf(double hz, std::size_t bins, int sampleRate);

    FrequencyAnalyser();
    ~FrequencyAnalyser();
    FrequencyAnalyser(const FrequencyAnalyser&) = delete;
    FrequencyAnalyser& operator=(const FrequencyAnalyser&) = delete;

    // The 2 * bins samples to analyse, oldest first, for the caller to fill before transform(),
    // each already multiplied by its weight in weights(bins, window): the window is applied as
    // the samples are copied in, so they are read once. transform() leaves them as they are.
    // The plan, the windows and the buffers of a bin count are made on its first use and kept.
    // Empty when the bin count is not valid.
    std::span<float> samples(std::size_t bins);
    // The 2 * bins weights of `window` (all 1 for the rectangular one). Empty when the bin count
    // is not valid.
    std::span<const float> weights(std::size_t bins, FftWindow window);
    // Transform the samples that samples(out.size()) holds, windowed by `window`, and write
    // out.size() magnitudes. False (and zeros) when out.size() is not a valid bin count.
    bool transform(std::span<float> out, FftWindow window);

  private:
    struct Plan;
    Plan* plan(std::size_t bins);

    // One per bin count: 64, 128, ... 8192.
    std::array<std::unique_ptr<Plan>, 8> plans_;
};

}  // namespace engine
