#pragma once
// Decoded audio. A clip can also be length-only (no samples), which is all the track layout needs.
// Once a clip has been given to a source, its samples, rate and channel count stay as they are:
// the audio thread reads them without a lock.

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
  public:
    std::string name;
    int frequency = 44100;
    int channels = 2;
    std::vector<float> samples;  // interleaved; empty for a length-only clip

    float length() const { return length_; }
    // Sample frames: those decoded, or for a length-only clip as many as its length covers.
    std::size_t frameCount() const {
        if (!samples.empty())
            return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
        if (frequency <= 0) return 0;
        return static_cast<std::size_t>(std::llround(static_cast<double>(length_) * frequency));
    }

    static std::shared_ptr<AudioClip> lengthOnly(std::string name, float seconds,
                                                 int frequency = 44100);
    // A clip of decoded PCM: interleaved float samples; its length follows from them.
    static std::shared_ptr<AudioClip> fromSamples(std::string name, int frequency, int channels,
                                                  std::vector<float> samples);

  private:
    float length_ = 0.0f;
};

using AudioClipRef = std::shared_ptr<AudioClip>;

}  // namespace engine
