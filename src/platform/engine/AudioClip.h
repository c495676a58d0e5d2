#pragma once
// Decoded audio. A clip can also be length-only (no samples), which is all the track layout needs,
// or header-only: the rate, channels and frame count a file states, read without decoding it.
// Once a clip has been given to a source, its samples, rate and channel count stay as they are:
// the audio thread reads them without a lock.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/PageAllocator.h"

namespace engine {

// A decoded file's samples: a song's are megabytes, in pages of their own that go back to the
// system the moment the clip is let go of (PageAllocator.h).
using Pcm16Samples = std::vector<std::int16_t, PageAllocator<std::int16_t>>;

class AudioClip {
  public:
    std::string name;
    int frequency = 44100;
    int channels = 2;
    // Interleaved samples, in one of two forms: float for sound made in memory, 16-bit for decoded
    // files (half the room; a song is tens of megabytes as float). Both empty without samples.
    std::vector<float> samples;
    Pcm16Samples pcm16;

    static constexpr float kPcm16Scale = 32767.0f;

    bool hasSamples() const { return !samples.empty() || !pcm16.empty(); }
    std::size_t sampleCount() const { return samples.empty() ? pcm16.size() : samples.size(); }
    // Interleaved sample `i` (below sampleCount()) from -1 to 1, whichever form holds it.
    float sample(std::size_t i) const {
        return samples.empty() ? static_cast<float>(pcm16[i]) / kPcm16Scale : samples[i];
    }

    float length() const { return length_; }
    // Sample frames: those decoded, those a header states, or for a length-only clip as many as
    // its length covers.
    std::size_t frameCount() const {
        if (hasSamples())
            return channels > 0 ? sampleCount() / static_cast<std::size_t>(channels) : 0;
        if (statedFrames_ > 0) return statedFrames_;
        if (frequency <= 0) return 0;
        return static_cast<std::size_t>(std::llround(static_cast<double>(length_) * frequency));
    }

    static std::shared_ptr<AudioClip> lengthOnly(std::string name, float seconds,
                                                 int frequency = 44100);
    // A clip of a file not decoded yet: no samples, and the length its header states, worked out
    // as a decoded clip of that many frames works it out.
    static std::shared_ptr<AudioClip> headerOnly(std::string name, int frequency, int channels,
                                                 std::size_t frames);
    // A clip of decoded 16-bit PCM, interleaved; its length follows from it.
    static std::shared_ptr<AudioClip> fromPcm16(std::string name, int frequency, int channels,
                                                Pcm16Samples pcm);
    // A clip of decoded PCM: interleaved float samples; its length follows from them.
    static std::shared_ptr<AudioClip> fromSamples(std::string name, int frequency, int channels,
                                                  std::vector<float> samples);

  private:
    // A clip with its name, and its rate and channel count made usable, and nothing else yet.
    static std::shared_ptr<AudioClip> blank(std::string name, int frequency, int channels);
    static float lengthOf(std::size_t frames, int frequency) {
        return static_cast<float>(static_cast<double>(frames) / frequency);
    }

    float length_ = 0.0f;
    std::size_t statedFrames_ = 0;  // a header-only clip's frame count
};

using AudioClipRef = std::shared_ptr<AudioClip>;

}  // namespace engine
