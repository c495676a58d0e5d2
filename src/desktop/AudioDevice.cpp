#include "desktop/AudioDevice.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <thread>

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

double AudioDevice::now() const {
    return static_cast<double>(SDL_GetPerformanceCounter()) * tickSeconds_;
}

void AudioDevice::pull(void* self, std::uint8_t* stream, int bytes) {
    auto* d = static_cast<AudioDevice*>(self);
    const double now = d->now();
    d->blockSeq_.fetch_add(1, std::memory_order_acq_rel);
    // The callbacks come when the driver wakes (the dummy driver sleeps in whole milliseconds), so
    // their moments jitter around the device's true pace. A delay-locked loop (about one hertz
    // wide) finds that pace and the moment each block truly went; a gap of more than a few
    // blocks (a stall, a first call) starts it afresh.
    const double block = d->blockSeconds_;
    if (d->dllPeriod_ <= 0.0 || std::fabs(now - d->dllNext_) > 4.0 * block) {
        d->dllStart_ = now;
        d->dllPeriod_ = block;
        d->dllNext_ = now + block;
    } else {
        constexpr double kTwoPi = 6.283185307179586;
        const double omega = kTwoPi * 1.0 * block;
        const double error = now - d->dllNext_;
        d->dllStart_ = d->dllNext_;
        d->dllNext_ += std::sqrt(2.0) * omega * error + d->dllPeriod_;
        d->dllPeriod_ += omega * omega * error;
        d->dllPeriod_ = std::clamp(d->dllPeriod_, 0.5 * block, 2.0 * block);
    }
    // Odd while it is written: a reader then tries again.
    const std::uint32_t seq = d->pullSeq_.load(std::memory_order_relaxed);
    d->pullSeq_.store(seq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    d->pullFrames_.store(d->framesTaken_, std::memory_order_relaxed);
    d->pullStart_.store(d->dllStart_, std::memory_order_relaxed);
    d->pullPeriod_.store(d->dllNext_ - d->dllStart_, std::memory_order_relaxed);
    d->pullSeq_.store(seq + 2, std::memory_order_release);
    const std::size_t samples = static_cast<std::size_t>(bytes) / sizeof(float);
    d->framesTaken_ += static_cast<std::int64_t>(samples / 2);
    d->mixer_->render(std::span<float>(reinterpret_cast<float*>(stream), samples));
    d->blockSeq_.fetch_add(1, std::memory_order_release);
}

bool AudioDevice::lastPull(Pull* out) const {
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::uint32_t before = pullSeq_.load(std::memory_order_acquire);
        if (before & 1u) continue;
        const Pull p{pullFrames_.load(std::memory_order_relaxed),
                     pullStart_.load(std::memory_order_relaxed),
                     pullPeriod_.load(std::memory_order_relaxed)};
        std::atomic_thread_fence(std::memory_order_acquire);
        if (pullSeq_.load(std::memory_order_relaxed) != before) continue;
        if (before == 0) return false;  // no block taken yet
        *out = p;
        return true;
    }
    return false;
}

double AudioDevice::sinceLastPull() const {
    Pull p{};
    if (!device_ || !lastPull(&p) || p.period <= 0.0) return 0.0;
    // In the device's seconds: its blocks may go a little faster or slower than the system's.
    const double since = std::clamp(now() - p.start, 0.0, 2.0 * p.period);
    return since * blockSeconds_ / p.period;
}

namespace {

// Reads `read` while no block is being taken: a block's time is set before the mixer reports its
// positions, so a read straddling the callback would pair the new block's start with the old
// block's positions, a whole block behind. A block takes the callback well under a millisecond;
// the last try stands if the device somehow stays inside one.
double readWithinBlock(const std::atomic<std::uint32_t>& blockSeq,
                       const std::function<double()>& read) {
    double value = 0.0;
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const std::uint32_t before = blockSeq.load(std::memory_order_acquire);
        if (before & 1u) {
            std::this_thread::yield();
            continue;
        }
        value = read();
        if (blockSeq.load(std::memory_order_acquire) == before) return value;
    }
    return value;
}

}  // namespace

double AudioDevice::asHeard(const std::function<double()>& position) const {
    return readWithinBlock(blockSeq_, [&] {
        Pull p{};
        if (!device_ || rate_ <= 0 || !lastPull(&p)) return position();
        // The reported positions are those after the last block: the song at device frame F is
        // that less (frames after the block - F) / rate; the frame heard at h is h × rate.
        const double afterBlock = static_cast<double>(p.frames) / rate_ + blockSeconds_;
        return position() - (afterBlock - lastHeard_);
    });
}

bool AudioDevice::heardSeconds(double* seconds) const {
    Pull p{};
    if (!device_ || rate_ <= 0 || !lastPull(&p)) return false;
    *seconds = static_cast<double>(p.frames) / rate_ + sinceLastPull() - latency_;
    lastHeard_ = *seconds;
    return true;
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
    blockSeconds_ = static_cast<double>(got.samples) / got.freq;
    tickSeconds_ = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
    // SDL 2 reports no output latency: a block pulled now is heard once the block the device is
    // playing has gone out, so the buffer's length stands for it.
    latency_ = blockSeconds_;
    log.info("[audio] The device reports no output latency: taking its buffer of " +
             std::to_string(got.samples) + " frames (" +
             std::to_string(static_cast<int>(std::lround(1000.0 * latency_))) + " ms)");
    // The device pulls from here on; the rate goes over before the first block is asked for.
    mixer.setSampleRate(got.freq);
    mixer.setDeviceDriven(true);
    SDL_PauseAudioDevice(device_, 0);
    log.info("[audio] Playing through " + std::string(SDL_GetCurrentAudioDriver()) + " at " +
             std::to_string(got.freq) + " Hz");
    return true;
}

}  // namespace desktop
