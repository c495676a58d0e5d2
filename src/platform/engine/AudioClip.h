#pragma once
// Decoded audio. A clip can also be length-only (no samples), which is all the track layout needs.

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
