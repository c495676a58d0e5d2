#pragma once
// The sound card, pulling mixed frames from the engine's mixer in its own callback. Without a
// device the game plays silently: the mixer then renders with the frames, as headless, so play
// positions still move with the music's time.
//
// It also says where the listener is in what it plays (engine::HeardPosition), so the frame clock
// can follow the song as heard: the frames the callback has taken, interpolated with the time
// since its last call, less the output latency.

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/engine/AudioClockSync.h"

namespace engine {
class AudioMixer;
class Log;
}  // namespace engine

namespace desktop {

class AudioDevice : public engine::HeardPosition {
  public:
    AudioDevice() = default;
    ~AudioDevice() override;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // True when a device plays; false (one line in the log) when the game goes silent.
    bool open(engine::AudioMixer& mixer, engine::Log& log);
    bool isOpen() const { return device_ != 0; }
    int sampleRate() const { return rate_; }

    // The listener's position on the output timeline, seconds; false before the first block.
    bool heardSeconds(double* seconds) const override;
    // Seconds since the device last took a block (at most two blocks): what the mixer's reported
    // positions, which move a block at a time, lag the output now. 0 before the first block.
    double sinceLastPull() const;
    // Where `position()` (a play position the mixer reported) was at the last heard position this
    // device gave (heardSeconds, which the frame clock reads at the start of each frame): the song
    // as heard at the moment the frame stands for, however long the frame has run since. Read
    // within one block: a block's time is set before the mixer reports its positions.
    double asHeard(const std::function<double()>& position) const override;
    double latencySeconds() const { return latency_; }

  private:
    struct Pull {
        std::int64_t frames;  // frames taken before the last block
        double start;         // when that block went, seconds (filtered)
        double period;        // of a block at the device's pace, seconds
    };
    double now() const;
    static void pull(void* self, std::uint8_t* stream, int bytes);
    // The last pull, read whole against the callback writing it (a sequence lock).
    bool lastPull(Pull* out) const;
    engine::AudioMixer* mixer_ = nullptr;
    std::uint32_t device_ = 0;
    int rate_ = 0;
    mutable double lastHeard_ = 0.0;  // game thread only
    double latency_ = 0.0;            // seconds from a block's pull to its first frame heard
    double blockSeconds_ = 0.0;
    double tickSeconds_ = 0.0;
    // Audio thread only: the frames taken, and the loop that smooths the blocks' moments.
    std::int64_t framesTaken_ = 0;
    double dllStart_ = 0.0;
    double dllNext_ = 0.0;
    double dllPeriod_ = 0.0;
    std::atomic<std::uint32_t> pullSeq_{0};
    // Odd from a block's start until the mixer has rendered it and reported its positions.
    std::atomic<std::uint32_t> blockSeq_{0};
    std::atomic<std::int64_t> pullFrames_{0};
    std::atomic<double> pullStart_{0.0};
    std::atomic<double> pullPeriod_{0.0};
};

}  // namespace desktop
