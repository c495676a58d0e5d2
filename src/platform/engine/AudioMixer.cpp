/*
 * Turns changes to groups, slots and the sample rate into commands queued for the renderer, and
 * frees the clips that come back through a second queue. Slot commands carry a per-slot sequence
 * number; a detached slot becomes free again once its channel reports the last number posted.
 * update() frees returned clips, retries detaches that did not fit, recycles slots and then has
 * the attached sources send their settings. When no device drives the output, advance() pulls the
 * renderer by game time instead.
 */
#include "platform/engine/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {

constexpr std::size_t kCommandCapacity = 1024;
// Every clip the render side can hold (a main clip and the one-shots of every slot, and those in
// queued commands) fits, so handing one back never fails.
constexpr std::size_t kReleasedCapacity =
    kMaxAudioSources * (1 + kOneShotVoices) + kCommandCapacity + 1;

// Group gain and sample rate changes belong to no slot, so post() leaves them unnumbered and no
// slot's count moves.
bool isSlotCommand(AudioCommand::Kind kind) {
    return kind != AudioCommand::Kind::GroupGain && kind != AudioCommand::Kind::SampleRate;
}

}  // namespace

AudioMixer::AudioMixer(int sampleRate)
    : sampleRate_(sampleRate > 0 ? sampleRate : 44100),
      commands_(kCommandCapacity),
      released_(kReleasedCapacity),
      renderer_(std::make_unique<AudioRenderer>(commands_, released_, sampleRate_)) {
    groups_.reserve(kMaxMixerGroups);
    // Master is always index 0, and its name is taken: addGroup("Master", x) returns this group
    // and ignores x.
    groups_.push_back(Group{"Master", 0.0f});
    freeSlots_.reserve(kMaxAudioSources);
    // Filled from the highest slot down because attach() takes from the back, so slot 0 is handed
    // out first, then 1.
    for (int slot = kMaxAudioSources - 1; slot >= 0; --slot)
        freeSlots_.push_back(slot);
    retiring_.reserve(kMaxAudioSources);
}

AudioMixer::~AudioMixer() = default;

void AudioMixer::logError(std::string_view text) const {
    if (log_) log_->error(text);
}

void AudioMixer::setSampleRate(int hz) {
    if (hz <= 0) {
        logError("audio: a sample rate of " + std::to_string(hz) + " Hz is not one; it stays " +
                 std::to_string(sampleRate_) + " Hz");
        return;
    }
    AudioCommand c;
    c.kind = AudioCommand::Kind::SampleRate;
    c.frame = hz;
    // The rate changes here only if the command was queued, so advance() keeps counting frames at
    // the rate the renderer was told.
    if (post(std::move(c))) sampleRate_ = hz;
}

// ----------------------------------------------------------------------------- groups

std::optional<MixerGroup> AudioMixer::addGroup(std::string_view name, float decibels) {
    if (auto existing = findGroup(name)) return existing;
    if (groups_.size() >= static_cast<std::size_t>(kMaxMixerGroups)) {
        logError("audio: no room for the mixer group \"" + std::string(name) + "\" (at most " +
                 std::to_string(kMaxMixerGroups) + ")");
        return std::nullopt;
    }
    // The index is the size before the push, so it names the entry added on the next line.
    const MixerGroup g{static_cast<std::uint8_t>(groups_.size())};
    groups_.push_back(Group{std::string(name), 0.0f});
    setLevel(g, decibels);
    return g;
}

std::optional<MixerGroup> AudioMixer::findGroup(std::string_view name) const {
    for (std::size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].name == name) return MixerGroup{static_cast<std::uint8_t>(i)};
    return std::nullopt;
}

bool AudioMixer::setLevel(MixerGroup group, float decibels) {
    // NaN is refused because it would slip past the silence test in gainOf() and come out as a NaN
    // gain.
    if (group.index >= groups_.size() || std::isnan(decibels)) return false;
    groups_[group.index].decibels = decibels;
    AudioCommand c;
    c.kind = AudioCommand::Kind::GroupGain;
    c.group = group.index;
    c.gain = gainOf(decibels);
    post(std::move(c));
    return true;
}

float AudioMixer::level(MixerGroup group) const {
    return group.index < groups_.size() ? groups_[group.index].decibels : kSilenceDb;
}

// ----------------------------------------------------------------------------- parameters

void AudioMixer::exposeParameter(std::string_view name, float decibels) {
    for (const Parameter& p : parameters_)
        if (p.name == name) {
            setLevel(MixerGroup{p.group}, decibels);
            return;
        }
    if (auto g = addGroup(name, decibels)) {
        // addGroup() leaves the level of an existing group alone, so it is set here for a name
        // that was already a group but not yet a parameter.
        setLevel(*g, decibels);
        parameters_.push_back(Parameter{std::string(name), g->index});
    }
}

bool AudioMixer::exposeParameter(std::string_view name, MixerGroup group) {
    if (group.index >= groups_.size()) return false;
    for (Parameter& p : parameters_)
        if (p.name == name) {
            // Exposing a known name again redirects it to the new group; neither group's level
            // changes.
            p.group = group.index;
            return true;
        }
    parameters_.push_back(Parameter{std::string(name), group.index});
    return true;
}

bool AudioMixer::setFloat(std::string_view name, float decibels) {
    for (const Parameter& p : parameters_)
        if (p.name == name) return setLevel(MixerGroup{p.group}, decibels);
    return false;
}

bool AudioMixer::getFloat(std::string_view name, float* decibels) const {
    for (const Parameter& p : parameters_)
        if (p.name == name) {
            if (decibels) *decibels = groups_[p.group].decibels;
            return true;
        }
    return false;
}

float AudioMixer::gainOf(float decibels) {
    if (decibels <= kSilenceDb) return 0.0f;
    // Amplitude from decibels: 0 dB gives 1, 20 dB gives 10. At or below kSilenceDb the result is
    // exactly 0 instead of a tiny remainder.
    return std::pow(10.0f, decibels / 20.0f);
}

// ----------------------------------------------------------------------------- game thread

void AudioMixer::freeReleasedClips() {
    AudioClipRef clip;
    while (released_.pop(clip))
        clip.reset();
}

void AudioMixer::settleReleases() {
    // With no device pulling, an empty render makes the renderer take up the queued commands, so
    // clips they release can be freed just below. With a device, this frees what has already come
    // back.
    if (!deviceDriven_) render({});
    freeReleasedClips();
}

void AudioMixer::update() {
    freeReleasedClips();
    for (Retiring& r : retiring_) {
        // A detach that met a full queue is posted again on each update until it fits; its slot
        // stays out of use meanwhile.
        if (!r.posted) {
            AudioCommand c;
            c.kind = AudioCommand::Kind::Detach;
            c.slot = static_cast<std::uint16_t>(r.slot);
            r.posted = post(std::move(c));
        }
    }
    std::erase_if(retiring_, [this](const Retiring& r) {
        // Until the renderer has applied the last command for the slot, it may still be using the
        // channel, which attach() would clear for the next source.
        if (!r.posted || !caughtUp(r.slot)) return false;
        freeSlots_.push_back(r.slot);
        return true;
    });
    for (AudioSource* s : owners_)
        if (s) s->sendSettings();
}

void AudioMixer::advance(float seconds) {
    if (deviceDriven_) return;
    // The fraction of a frame carries over: at 44100 Hz, 1/64 s is 689.0625 frames, so 689 are
    // rendered and 0.0625 waits for the next call. A negative total renders nothing and is made up
    // by later deltas.
    pendingFrames_ += static_cast<double>(seconds) * sampleRate_;
    auto frames = static_cast<std::size_t>(std::max(0.0, std::floor(pendingFrames_)));
    pendingFrames_ -= static_cast<double>(frames);
    // One pull for the frame's samples (an empty pull still applies this frame's changes): a
    // pull mixes each sample as any split of it would.
    renderer_->renderUnheard(frames);
}

bool AudioMixer::clipPlaying() const {
    for (const AudioSource* s : owners_)
        if (s && s->clip && s->isPlaying()) return true;
    return false;
}

int AudioMixer::attach(AudioSource& source) {
    if (freeSlots_.empty()) {
        logError("audio: more than " + std::to_string(kMaxAudioSources) +
                 " audio sources at once; \"" + source.gameObject().name() + "\" stays silent");
        return -1;
    }
    const int slot = freeSlots_.back();
    auto& channel = channels_[static_cast<std::size_t>(slot)];
    if (channel)
        channel->clear();  // the render side has let go of this slot
    else
        channel = std::make_unique<SourceChannel>();
    AudioCommand c;
    c.kind = AudioCommand::Kind::Attach;
    c.slot = static_cast<std::uint16_t>(slot);
    c.channel = channel.get();
    if (!post(std::move(c))) return -1;
    // The slot leaves the free list only after its command was queued, so a full queue costs no
    // slot and a later attach can use it.
    freeSlots_.pop_back();
    owners_[static_cast<std::size_t>(slot)] = &source;
    return slot;
}

void AudioMixer::detach(int slot) {
    if (slot < 0 || slot >= kMaxAudioSources) return;
    // Cleared at once, so update() and clipPlaying() no longer touch the source even while its
    // slot is still retiring.
    owners_[static_cast<std::size_t>(slot)] = nullptr;
    AudioCommand c;
    c.kind = AudioCommand::Kind::Detach;
    c.slot = static_cast<std::uint16_t>(slot);
    retiring_.push_back(Retiring{slot, post(std::move(c))});
}

bool AudioMixer::post(AudioCommand&& command) {
    if (command.clip) freeReleasedClips();  // keeps room in the queue of released clips
    const bool forSlot = isSlotCommand(command.kind);
    // Slot and number are copied out because the push may move the command's contents away.
    const std::size_t slot = command.slot;
    if (forSlot) command.seq = postedSeq_[slot] + 1;
    const std::uint32_t seq = command.seq;
    if (!commands_.push(std::move(command))) {
        if (!queueFullReported_)
            logError(
                "audio: the command queue is full (is the output still pulling?); changes "
                "are dropped until it drains");
        queueFullReported_ = true;
        return false;
    }
    // One message covers a whole run of failed posts; a post that succeeds arms it again.
    queueFullReported_ = false;
    // The count advances only for a queued command. If 7 was the last and 8 is dropped, the next
    // command is 8 again; counting the dropped one could leave caughtUp() waiting for a number the
    // renderer never sees.
    if (forSlot) postedSeq_[slot] = seq;
    return true;
}

// The slot must have been attached before, since attach() is what creates the channel read here.
bool AudioMixer::caughtUp(int slot) const {
    const auto i = static_cast<std::size_t>(slot);
    return channels_[i]->appliedSeq() == postedSeq_[i];
}

}  // namespace engine
