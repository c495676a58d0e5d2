/*
 * Builds clips from samples, 16-bit data or a bare length, and drives a source's mixer channel by
 * posting commands to it. A source keeps its own copy of time, playing and paused; a transport
 * call changes it once its command is taken, and view prefers the mixer's report when that channel
 * has caught up. The public settings are compared with those last sent, and sendSettings posts the
 * differences ahead of each transport command or one-shot.
 */
#include "platform/engine/AudioClip.h"
#include "platform/engine/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/internal/EngineInternals.h"

namespace engine {

std::shared_ptr<AudioClip> AudioClip::lengthOnly(std::string name, float seconds, int frequency) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->frequency = frequency;
    // With 0 as the first argument, a NaN length also comes out as 0.
    clip->length_ = std::max(0.0f, seconds);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::blank(std::string name, int frequency, int channels) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    // A positive rate and channel count are guaranteed here, so the factories below can divide by
    // the clip's own fields, though not by their raw arguments.
    clip->frequency = frequency > 0 ? frequency : 44100;
    clip->channels = channels > 0 ? channels : 1;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, int frequency, int channels,
                                                  std::vector<float> samples) {
    auto clip = blank(std::move(name), frequency, channels);
    clip->samples = std::move(samples);
    // Integer division drops an incomplete last frame: 7 samples in stereo give 3 frames.
    clip->length_ =
        lengthOf(clip->samples.size() / static_cast<std::size_t>(clip->channels), clip->frequency);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::headerOnly(std::string name, int frequency, int channels,
                                                 std::size_t frames) {
    auto clip = blank(std::move(name), frequency, channels);
    // No samples are stored, so the length comes from the stated frame count alone.
    clip->statedFrames_ = frames;
    clip->length_ = lengthOf(frames, clip->frequency);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromPcm16(std::string name, int frequency, int channels,
                                                Pcm16Samples pcm) {
    auto clip = blank(std::move(name), frequency, channels);
    clip->pcm16 = std::move(pcm);
    clip->length_ =
        lengthOf(clip->pcm16.size() / static_cast<std::size_t>(clip->channels), clip->frequency);
    return clip;
}

// ----------------------------------------------------------------------------- AudioSource

void AudioSource::attached() {
    EngineInternals::addAudioSource(engine(), *this);
    slot_ = engine().mixer().attach(*this);
}

void AudioSource::detached() {
    EngineInternals::removeAudioSource(engine(), *this);
    engine().mixer().detach(slot_);
    slot_ = -1;
}

bool AudioSource::post(AudioCommand&& c) {
    // Returning true lets callers update their state as if the command had been taken.
    if (slot_ < 0) return true;  // no slot (too many sources): the state is kept, nothing sounds
    c.slot = static_cast<std::uint16_t>(slot_);
    return engine().mixer().post(std::move(c));
}

AudioSource::View AudioSource::view() const {
    if (clip != sentClip_) return View{0.0f, false, false};  // a new clip waits at its start
    // Until the mixer has caught up, its report may predate commands already posted, so the
    // source's own fields answer instead.
    if (slot_ >= 0 && engine().mixer().caughtUp(slot_)) {
        const SourceChannel::Report r = engine().mixer().channel(slot_).lastReport();
        const bool timed = sentClip_ && sentClip_->frequency > 0;
        // The report counts in frames: position 66150 at 44100 Hz reads as 1.5 seconds.
        const float t = timed ? static_cast<float>(r.position / sentClip_->frequency) : 0.0f;
        return View{t, r.playing, r.paused};
    }
    return View{time_, playing_, paused_};
}

void AudioSource::sendSettings() {
    // The state is read before anything is posted, because afterwards view may fall back on these
    // fields and would return stale values.
    const View now = view();
    time_ = now.time;
    playing_ = now.playing;
    paused_ = now.paused;

    if (clip != sentClip_) {
        AudioCommand c;
        c.kind = AudioCommand::Kind::SetClip;
        c.clip = clip;
        // The sent copy changes only on success, so a refused command is tried again at the next
        // call. The same holds for the settings below.
        if (post(std::move(c))) {
            sentClip_ = clip;
            // A start position set for the previous clip does not carry over to the new one.
            startTime_ = 0.0f;
        }
    }
    // A NaN would never equal the value last sent and so would be posted every time; any volume
    // that is not finite goes out as 0.
    const float v = std::isfinite(volume) ? std::max(0.0f, volume) : 0.0f;
    if (v != sentVolume_ || loop != sentLoop_ || mute != sentMute_ || outputGroup != sentGroup_) {
        AudioCommand c;
        c.kind = AudioCommand::Kind::SetParams;
        c.gain = v;
        c.loop = loop;
        c.mute = mute;
        c.group = outputGroup.index;
        if (post(std::move(c))) {
            sentVolume_ = v;
            sentLoop_ = loop;
            sentMute_ = mute;
            sentGroup_ = outputGroup;
        }
    }
}

double AudioSource::frameOf(float seconds) const {
    if (!sentClip_ || sentClip_->frequency <= 0) return 0.0;
    // Rounding absorbs float error: 0.7f at 48000 Hz is just under 33600, and truncating would
    // give 33599. The result is capped at the clip's frame count.
    const double frame = std::round(static_cast<double>(seconds) * sentClip_->frequency);
    return std::min(frame, static_cast<double>(sentClip_->frameCount()));
}

void AudioSource::play() {
    ++playCount_;
    sendSettings();
    AudioCommand c;
    c.kind = AudioCommand::Kind::Play;
    // Playback starts from the last seek, or from 0 after a stop or a change of clip, and not from
    // where the source has got to. This has to follow sendSettings, which may reset startTime_ and
    // replace the clip that frameOf measures against.
    c.frame = frameOf(startTime_);
    if (post(std::move(c))) {
        playing_ = true;
        paused_ = false;
        time_ = startTime_;
    }
}

void AudioSource::pause() {
    sendSettings();
    // sendSettings has just refreshed playing_, so a clip that the mixer reports as ended is not
    // marked paused.
    if (!playing_) return;
    AudioCommand c;
    c.kind = AudioCommand::Kind::Pause;
    if (post(std::move(c))) paused_ = true;
}

void AudioSource::unPause() {
    sendSettings();
    AudioCommand c;
    c.kind = AudioCommand::Kind::UnPause;
    if (post(std::move(c))) paused_ = false;
}

void AudioSource::stop() {
    sendSettings();
    AudioCommand c;
    c.kind = AudioCommand::Kind::Stop;
    if (post(std::move(c))) {
        playing_ = false;
        paused_ = false;
        time_ = 0.0f;
        // Clearing the start as well makes the next play begin at 0 even after an earlier seek.
        startTime_ = 0.0f;
    }
}

void AudioSource::playOneShot(const AudioClipRef& shot) {
    if (!shot) return;
    ++oneShotCount_;
    sendSettings();
    AudioCommand c;
    c.kind = AudioCommand::Kind::OneShot;
    // The shot travels in its own command and leaves clip and sentClip_ untouched, so the main
    // clip's position is unaffected.
    c.clip = shot;
    post(std::move(c));
}

void AudioSource::setTime(float seconds) {
    sendSettings();
    // Without a clip the length is 0, so every seek lands on 0.
    const float len = clip ? clip->length() : 0.0f;
    const float t = seconds > 0.0f ? std::min(seconds, len) : 0.0f;  // NaN reads as 0
    AudioCommand c;
    c.kind = AudioCommand::Kind::Seek;
    c.frame = frameOf(t);
    if (post(std::move(c))) {
        time_ = t;
        // Keeping the target here makes a later play start from it, even if the source was not
        // playing at the time of the seek.
        startTime_ = t;
    }
}

bool AudioSource::isPlaying() const {
    const View v = view();
    // A paused source still counts as playing inside the view, so both flags are needed.
    return v.playing && !v.paused;
}

bool AudioSource::isPaused() const {
    return view().paused;
}

float AudioSource::time() const {
    return view().time;
}

double AudioSource::heardTime() const {
    const HeardPosition* heard = engine().heardThisFrame();
    if (!heard || slot_ < 0) return static_cast<double>(time());
    // The callback supplies the plain time, which is also the answer when there is no heard
    // position or no slot.
    return heard->asHeard([this] { return static_cast<double>(time()); });
}

int AudioSource::oneShotsPlaying() const {
    if (slot_ < 0) return 0;
    return engine().mixer().channel(slot_).lastReport().oneShots;
}

bool AudioSource::getSpectrumData(std::span<float> out, int channel, FftWindow window) const {
    // A bad request clears the output and returns false, whereas a silent source below returns
    // true with zeros, since silence is a valid spectrum.
    if (!FrequencyAnalyser::validBinCount(out.size()) || (channel != 0 && channel != 1)) {
        std::fill(out.begin(), out.end(), 0.0f);
        engine().log().error("audio: no spectrum of " + std::to_string(out.size()) +
                             " bins on channel " + std::to_string(channel) + " for \"" +
                             gameObject().name() +
                             "\": bins are a power of two from 64 to 8192, channels 0 or 1");
        return false;
    }
    // One-shots can sound while the main clip is stopped or paused, so they are checked too.
    if (slot_ < 0 || (!isPlaying() && oneShotsPlaying() == 0)) {
        std::fill(out.begin(), out.end(), 0.0f);
        return true;
    }
    AudioMixer& mixer = engine().mixer();
    const std::span<float> samples = mixer.analyser().samples(out.size());
    const std::span<const float> weights = mixer.analyser().weights(out.size(), window);
    if (samples.empty() || weights.empty()) {
        std::fill(out.begin(), out.end(), 0.0f);
        return false;
    }
    // The channel's recent samples must be in the analyser's buffer before transform runs on it,
    // and the weights must match the window and size used there.
    mixer.channel(slot_).recent(channel, samples, weights);
    return mixer.analyser().transform(out, window);
}

}  // namespace engine
