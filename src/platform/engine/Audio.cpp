#include "platform/engine/AudioClip.h"
#include "platform/engine/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"

namespace engine {

std::shared_ptr<AudioClip> AudioClip::lengthOnly(std::string name, float seconds, int frequency) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->frequency = frequency;
    clip->length_ = std::max(0.0f, seconds);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, int frequency, int channels,
                                                  std::vector<float> samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->frequency = frequency > 0 ? frequency : 44100;
    clip->channels = channels > 0 ? channels : 1;
    clip->samples = std::move(samples);
    clip->length_ = static_cast<float>(static_cast<double>(clip->samples.size() / static_cast<std::size_t>(clip->channels)) /
                                       clip->frequency);
    return clip;
}

void AudioSource::attached() { engine().addAudioSource(this); }
void AudioSource::detached() { engine().removeAudioSource(this); }

void AudioSource::play() {
    playing_ = true;
    paused_ = false;
    ++playCount_;
}

void AudioSource::pause() {
    if (playing_) paused_ = true;
}

void AudioSource::unPause() { paused_ = false; }

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0.0f;
}

void AudioSource::playOneShot(const AudioClipRef& shot) {
    if (shot) ++oneShotCount_;
}

void AudioSource::setTime(float seconds) {
    const float len = clip ? clip->length() : 0.0f;
    time_ = std::clamp(seconds, 0.0f, len);
}

void AudioSource::advance(float seconds) {
    if (!isPlaying() || !clip) return;
    const float len = clip->length();
    time_ += seconds;
    if (time_ >= len) {
        if (loop && len > 0.0f) {
            time_ = std::fmod(time_, len);
        } else {
            time_ = 0.0f;
            playing_ = false;
        }
    }
}

}  // namespace engine
