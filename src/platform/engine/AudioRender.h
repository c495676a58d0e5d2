#pragma once
// The render side of the mixer: the voices, and the block loop that mixes them. It runs on the
// audio device's thread (or, headless, inside the frame) and never locks or allocates once made.
// The game thread reaches it only through a queue of commands; it answers through atomics in one
// SourceChannel per source and hands every clip it lets go of back through a second queue, so a
// clip's memory is always freed on the game thread.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/engine/AudioClip.h"
#include "platform/engine/SpscQueue.h"

namespace engine {

inline constexpr int kMaxAudioSources = 128;
inline constexpr int kOneShotVoices = 8;  // per source; a ninth one-shot takes the oldest voice
inline constexpr int kMaxMixerGroups = 32;
inline constexpr std::size_t kRenderChunkFrames = 4096;  // a longer pull is mixed in pieces
// Twice the longest spectrum window (8192 bins read 16384 samples), so a window being read is
// never overwritten by the blocks the audio thread mixes meanwhile.
inline constexpr std::size_t kHistoryFrames = 32768;

// What one source slot shares between the game thread and the render side.
class SourceChannel {
  public:
    SourceChannel();

    struct Report {
        double position = 0.0;  // in frames of the source's clip
        bool playing = false;
        bool paused = false;
        int oneShots = 0;  // one-shot voices sounding
    };

    // Render side: the state after a block, then the last command applied (release), so a reader
    // that sees the sequence number also sees at least that state.
    void report(const Report& r, std::uint32_t appliedSeq);
    // Game side.
    std::uint32_t appliedSeq() const { return appliedSeq_.load(std::memory_order_acquire); }
    Report lastReport() const;

    // Render side: append a block of the source's output (stereo, interleaved), or as many
    // frames of silence. Once the whole history is silent, more silence writes nothing.
    void record(const float* stereo, std::size_t frames);
    void recordSilence(std::size_t frames);
    // Game side: the last `out.size()` frames of a channel (0 left, 1 right), oldest first;
    // frames before the first recorded read as zeros. At most kHistoryFrames / 2. Given
    // `weights` (one per frame of `out`), each frame is multiplied by its weight as it is copied.
    void recent(int channel, std::span<float> out, std::span<const float> weights = {}) const;
    // Game side, while the render side does not use the slot: forget the previous owner's output.
    void clear();

  private:
    std::atomic<std::uint32_t> appliedSeq_{0};
    // Position in 1/65536 frames above 8 bits of flags: one word, so a reader never sees a
    // position from one block with the play flags of another.
    std::atomic<std::uint64_t> state_{0};
    std::atomic<std::uint64_t> reserved_{0};         // frames being written, up to
    std::atomic<std::uint64_t> written_{0};          // frames complete
    std::unique_ptr<std::atomic<float>[]> history_;  // kHistoryFrames per channel, left first
    std::size_t silentFrames_ = 0;  // the render side's: silence recorded since the last sound
};

// A change for the render side to apply at the start of its next block.
struct AudioCommand {
    enum class Kind : std::uint8_t {
        Attach,     // take `slot` for a new source; `channel` is its SourceChannel
        Detach,     // free `slot`: let go of its clips
        SetClip,    // the main clip; stops and rewinds
        SetParams,  // volume, mute, loop, group
        Play,       // from `frame`
        Pause,
        UnPause,
        Stop,  // rewinds, ends the one-shots
        Seek,  // to `frame`
        OneShot,
        GroupGain,   // linear gain of `group`
        SampleRate,  // `frame` holds the rate
    };
    Kind kind = Kind::Stop;
    std::uint8_t group = 0;
    bool mute = false;
    bool loop = false;
    std::uint16_t slot = 0;
    std::uint32_t seq = 0;  // per slot, stamped by the mixer
    float gain = 1.0f;      // a source's volume, or a group's gain
    double frame = 0.0;
    AudioClipRef clip;
    SourceChannel* channel = nullptr;
};

class AudioRenderer {
  public:
    AudioRenderer(SpscQueue<AudioCommand>& commands, SpscQueue<AudioClipRef>& released,
                  int sampleRate);

    // Apply the queued commands, then mix `stereo.size() / 2` frames of interleaved stereo.
    // A pull of zero frames only applies the commands and reports.
    void render(std::span<float> stereo);
    // The same for `frames` frames that no one hears (headless): every source's history, which
    // the spectrum reads, is recorded as by `render`, but no mix of them all is made.
    void renderUnheard(std::size_t frames);

  private:
    struct Voice {
        AudioClipRef clip;
        double position = 0.0;  // in clip frames
        bool playing = false;
        bool paused = false;
        std::uint64_t started = 0;  // one-shots: which is oldest
    };
    struct Source {
        bool active = false;
        bool touched = false;  // got a command this pull: report even if now inactive
        bool mute = false;
        bool loop = false;
        std::uint8_t group = 0;
        float volume = 1.0f;
        std::uint32_t seq = 0;
        SourceChannel* channel = nullptr;
        Voice main;
        std::array<Voice, kOneShotVoices> shots;
    };

    void pull(float* out, std::size_t frames);
    void apply(AudioCommand& c);
    // `out` null: only the sources' histories are recorded.
    void mixChunk(float* out, std::size_t frames);
    // Adds the voice into `mix`, clearing `mix` first unless `cleared` says it already was;
    // ends the voice (playing false, position 0) at the clip's end.
    void renderVoice(Voice& v, bool loop, float* mix, std::size_t frames, bool& cleared);
    void release(AudioClipRef& clip);
    void stopShots(Source& s);

    SpscQueue<AudioCommand>& commands_;
    SpscQueue<AudioClipRef>& released_;
    int sampleRate_;
    std::uint64_t shotsStarted_ = 0;
    std::array<float, kMaxMixerGroups> groupGain_;
    std::vector<Source> sources_;  // kMaxAudioSources, made once
    std::vector<float> scratch_;   // one source's chunk, stereo
};

}  // namespace engine
