#pragma once
// The mixer: named groups with levels in decibels (-80 is silence), some exposed as parameters
// the game sets by name ("Music Volume"). Every source is routed to a group, the master by
// default; a group's level applies on top of the master's.
//
// Threads. The game thread plays sources and sets levels; whoever renders pulls mixed stereo
// through render(): the audio device's callback on its own thread, or headless the frame itself
// (advance). The two sides meet only in lock-free queues and atomics. Changes go over as commands
// that the render side applies at the start of its next block; each source's position, play state
// and recent output come back through that source's atomics; and every clip the render side lets
// go of comes back through a second queue to be freed on the game thread. render() never locks
// or allocates.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/AudioRender.h"
#include "platform/engine/FrequencyAnalyser.h"

namespace engine {

class AudioSource;
class Log;

struct MixerGroup {
    std::uint8_t index = 0;  // 0: the master
    friend bool operator==(MixerGroup, MixerGroup) = default;
};

class AudioMixer {
  public:
    static constexpr float kSilenceDb = -80.0f;
    static constexpr MixerGroup kMaster{};

    explicit AudioMixer(int sampleRate = 44100);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Output rate in Hz; set it to the rate the device opened with, before it starts pulling.
    int sampleRate() const { return sampleRate_; }
    void setSampleRate(int hz);

    // Groups --------------------------------------------------------------------------------
    // The group of that name, made at `decibels` when there is none yet ("Master" is group 0).
    // None when all kMaxMixerGroups are taken.
    std::optional<MixerGroup> addGroup(std::string_view name, float decibels = 0.0f);
    std::optional<MixerGroup> findGroup(std::string_view name) const;
    // False (and nothing changes) for an unknown group or a level that is not a number.
    bool setLevel(MixerGroup group, float decibels);
    float level(MixerGroup group) const;

    // Exposed parameters ----------------------------------------------------------------------
    // Expose a parameter (a group level) under a name, starting at `decibels`: the level of the
    // group of that name, made when there is none. Exposing a name again sets its level.
    void exposeParameter(std::string_view name, float decibels = 0.0f);
    // Expose an existing group's level under a name. False for an unknown group.
    bool exposeParameter(std::string_view name, MixerGroup group);
    // Set or read an exposed parameter; false (and nothing changes) when no such parameter exists.
    bool setFloat(std::string_view name, float decibels);
    bool getFloat(std::string_view name, float* decibels) const;

    // Linear gain of a level in decibels; -80 dB and below is exactly 0.
    static float gainOf(float decibels);

    // Game thread ---------------------------------------------------------------------------
    // Once a frame (Engine::step): send what the game changed in the sources' fields, free the
    // clips the render side has let go of and the slots of removed sources.
    void update();
    // Headless: render now, on this thread, the frames that `seconds` of the clock cover, carrying
    // the fraction of a frame to the next call. Does nothing while a device pulls.
    void advance(float seconds);
    // Frees now the clips of sources just removed or given another clip: headless, the render
    // side applies what was posted at once (an empty pull); while a device pulls, only what it has
    // let go of already. A scene being built, or a song about to be decoded, then does not hold
    // the last song's samples beside its own.
    void settleReleases();
    // A device pulls through render() (true), or the frame renders through advance() (false, the
    // default). Set it before the device starts.
    void setDeviceDriven(bool on) { deviceDriven_ = on; }
    bool deviceDriven() const { return deviceDriven_; }
    void setLog(Log* log) { log_ = log; }
    // A source plays its clip (one-shots alone do not count), as of the last frame's view.
    bool clipPlaying() const;

    // Render side ---------------------------------------------------------------------------
    // Mix `stereo.size() / 2` frames of interleaved stereo float. One thread at a time: the
    // device's callback, or headless the game thread.
    void render(std::span<float> stereo) { renderer_->render(stereo); }

  private:
    friend class AudioSource;
    struct Group {
        std::string name;
        float decibels;
    };
    struct Parameter {
        std::string name;
        std::uint8_t group;
    };
    struct Retiring {
        int slot;
        bool posted;  // the detach went over; the slot is free once it has been applied
    };

    // For AudioSource: a slot of its own (-1 when none is left), and its release.
    int attach(AudioSource& source);
    void detach(int slot);
    // Send a command; a source's commands are numbered so that it can tell when the render side
    // has caught up. False, with one error in the log, when the queue is full.
    bool post(AudioCommand&& command);
    bool caughtUp(int slot) const;
    const SourceChannel& channel(int slot) const {
        return *channels_[static_cast<std::size_t>(slot)];
    }
    FrequencyAnalyser& analyser() { return analyser_; }
    void freeReleasedClips();
    void logError(std::string_view text) const;

    int sampleRate_;
    bool deviceDriven_ = false;
    bool queueFullReported_ = false;
    double pendingFrames_ = 0.0;  // the fraction of a frame not yet rendered headless
    Log* log_ = nullptr;

    std::vector<Group> groups_;
    std::vector<Parameter> parameters_;

    SpscQueue<AudioCommand> commands_;
    SpscQueue<AudioClipRef> released_;
    std::unique_ptr<AudioRenderer> renderer_;

    std::array<AudioSource*, kMaxAudioSources> owners_{};
    std::array<std::unique_ptr<SourceChannel>, kMaxAudioSources> channels_;
    std::array<std::uint32_t, kMaxAudioSources> postedSeq_{};
    std::vector<int> freeSlots_;
    std::vector<Retiring> retiring_;
    FrequencyAnalyser analyser_;
};

}  // namespace engine
