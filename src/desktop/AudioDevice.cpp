#include "desktop/AudioDevice.h"

#include <span>
#include <string>

#include <SDL.h>

#include "platform/engine/AudioMixer.h"
#include "platform/engine/Log.h"

namespace desktop {

AudioDevice::~AudioDevice() {
    if (device_) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void AudioDevice::pull(void* self, std::uint8_t* stream, int bytes) {
    auto* d = static_cast<AudioDevice*>(self);
    d->mixer_->render(std::span<float>(reinterpret_cast<float*>(stream),
                                       static_cast<std::size_t>(bytes) / sizeof(float)));
}

bool AudioDevice::open(engine::AudioMixer& mixer, engine::Log& log) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.warning(std::string("[audio] No audio device (") + SDL_GetError() +
                    "): playing silently");
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = mixer.sampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // about 12 ms: the hops are heard on the beat
    want.callback = &AudioDevice::pull;
    want.userdata = this;
    SDL_AudioSpec got{};
    mixer_ = &mixer;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        log.warning(std::string("[audio] No audio device (") + SDL_GetError() +
                    "): playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    rate_ = got.freq;
    // The device pulls from here on; the rate goes over before the first block is asked for.
    mixer.setSampleRate(got.freq);
    mixer.setDeviceDriven(true);
    SDL_PauseAudioDevice(device_, 0);
    log.info("[audio] Playing through " + std::string(SDL_GetCurrentAudioDriver()) + " at " +
             std::to_string(got.freq) + " Hz");
    return true;
}

}  // namespace desktop
