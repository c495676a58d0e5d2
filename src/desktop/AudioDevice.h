#pragma once
// The sound card, pulling mixed frames from the engine's mixer in its own callback. Without a
// device the game plays silently: the mixer then renders with the frames, as headless, so play
// positions still move with the music's time.

#include <cstdint>

namespace engine {
class AudioMixer;
class Log;
}  // namespace engine

namespace desktop {

class AudioDevice {
  public:
    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // True when a device plays; false (one line in the log) when the game goes silent.
    bool open(engine::AudioMixer& mixer, engine::Log& log);
    bool isOpen() const { return device_ != 0; }
    int sampleRate() const { return rate_; }

  private:
    static void pull(void* self, std::uint8_t* stream, int bytes);
    engine::AudioMixer* mixer_ = nullptr;
    std::uint32_t device_ = 0;
    int rate_ = 0;
};

}  // namespace desktop
