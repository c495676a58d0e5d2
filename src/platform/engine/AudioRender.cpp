#include "platform/engine/AudioRender.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Assert.h"

namespace engine {

namespace {

constexpr std::uint64_t kPlayingFlag = 1;
constexpr std::uint64_t kPausedFlag = 2;
constexpr int kShotsShift = 2;  // 4 bits of sounding one-shots
constexpr double kPositionScale = 65536.0;

inline float level(float v) {
    return v;
}
inline float level(std::int16_t v) {
    return static_cast<float>(v) / AudioClip::kPcm16Scale;
}

// One frame of a clip folded to stereo: mono to both sides, stereo as it is, more channels as
// the mean of the even ones on the left and of the odd ones on the right.
template <typename Sample>
inline void stereoOf(const Sample* frame, int channels, float& left, float& right) {
    if (channels == 1) {
        left = right = level(frame[0]);
    } else if (channels == 2) {
        left = level(frame[0]);
        right = level(frame[1]);
    } else {
        float even = 0.0f;
        float odd = 0.0f;
        for (int c = 0; c < channels; c += 2)
            even += level(frame[c]);
        for (int c = 1; c < channels; c += 2)
            odd += level(frame[c]);
        left = even / static_cast<float>((channels + 1) / 2);
        right = odd / static_cast<float>(channels / 2);
    }
}

// At the clip's own rate from a whole frame, every output frame is one clip frame: the clip is
// added in runs up to its end, with nothing to blend (the song of a run plays so, every frame).
// The same sums as the general case below, so the same output.
template <typename Sample>
bool mixWhole(const Sample* samples, int channels, std::size_t length, bool loop, double& position,
              float* mix, std::size_t frames) {
    const double end = static_cast<double>(length);
    for (std::size_t i = 0; i < frames;) {
        const auto at = static_cast<std::size_t>(position);
        const std::size_t run = std::min(frames - i, length - at);
        float* to = mix + 2 * i;
        if (channels == 2) {
            const Sample* from = samples + 2 * at;
            for (std::size_t j = 0; j < 2 * run; ++j)
                to[j] += level(from[j]);
        } else {
            const Sample* from = samples + at;
            for (std::size_t j = 0; j < run; ++j) {
                const float v = level(from[j]);
                to[2 * j] += v;
                to[2 * j + 1] += v;
            }
        }
        i += run;
        position += static_cast<double>(run);
        if (position >= end) {
            if (!loop) {
                position = 0.0;
                return false;
            }
            position = std::fmod(position, end);
        }
    }
    return true;
}

// Adds `frames` frames of a clip from `position` on to the stereo `mix`, stepping `step` clip
// frames per output frame. False when a clip that does not loop ran out (position back at 0).
template <typename Sample>
bool mixClip(const Sample* samples, int channels, std::size_t length, double step, bool loop,
             double& position, float* mix, std::size_t frames) {
    const double end = static_cast<double>(length);
    // A position at the very end (a clip played from its length) has no frame to read there.
    if (!(position < end)) {
        if (!loop) {
            position = 0.0;
            return false;
        }
        position = position >= 0.0 ? std::fmod(position, end) : 0.0;
    }
    if (step == 1.0 && (channels == 1 || channels == 2) && position == std::floor(position))
        return mixWhole(samples, channels, length, loop, position, mix, frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const auto at = static_cast<std::size_t>(position);
        const auto frac = static_cast<float>(position - static_cast<double>(at));
        float left;
        float right;
        stereoOf(samples + at * static_cast<std::size_t>(channels), channels, left, right);
        if (frac != 0.0f) {         // between two frames of a clip at another rate: linear
            float nextLeft = 0.0f;  // past the end of a clip that does not loop: silence
            float nextRight = 0.0f;
            const std::size_t next = at + 1 < length ? at + 1 : 0;
            if (at + 1 < length || loop)
                stereoOf(samples + next * static_cast<std::size_t>(channels), channels, nextLeft,
                         nextRight);
            left += (nextLeft - left) * frac;
            right += (nextRight - right) * frac;
        }
        mix[2 * i] += left;
        mix[2 * i + 1] += right;
        position += step;
        if (position >= end) {
            if (loop) {
                position = std::fmod(position, end);
            } else {
                position = 0.0;
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// ----------------------------------------------------------------------------- SourceChannel

SourceChannel::SourceChannel()
    : history_(std::make_unique<std::atomic<float>[]>(2 * kHistoryFrames)),
      silentFrames_(kHistoryFrames) {}

void SourceChannel::report(const Report& r, std::uint32_t appliedSeq) {
    const auto fixed = static_cast<std::uint64_t>(r.position * kPositionScale);
    std::uint64_t flags = (r.playing ? kPlayingFlag : 0) | (r.paused ? kPausedFlag : 0);
    flags |= static_cast<std::uint64_t>(r.oneShots) << kShotsShift;
    state_.store(fixed << 8 | flags, std::memory_order_relaxed);
    appliedSeq_.store(appliedSeq, std::memory_order_release);
}

SourceChannel::Report SourceChannel::lastReport() const {
    const std::uint64_t s = state_.load(std::memory_order_relaxed);
    Report r;
    r.position = static_cast<double>(s >> 8) / kPositionScale;
    r.playing = (s & kPlayingFlag) != 0;
    r.paused = (s & kPausedFlag) != 0;
    r.oneShots = static_cast<int>((s & 0xff) >> kShotsShift);
    return r;
}

void SourceChannel::record(const float* stereo, std::size_t frames) {
    const std::uint64_t w = written_.load(std::memory_order_relaxed);  // ours alone to write
    reserved_.store(w + frames, std::memory_order_relaxed);
    std::atomic<float>* left = history_.get();
    std::atomic<float>* right = left + kHistoryFrames;
    // In runs that end at the ring's end, so the loop only copies.
    for (std::size_t i = 0; i < frames;) {
        const std::size_t at = static_cast<std::size_t>((w + i) & (kHistoryFrames - 1));
        const std::size_t run = std::min(frames - i, kHistoryFrames - at);
        const float* from = stereo + 2 * i;
        std::atomic<float>* l = left + at;
        std::atomic<float>* r = right + at;
#pragma GCC unroll 4
        for (std::size_t j = 0; j < run; ++j) {
            // Release: a reader that sees this sample also sees `reserved_` covering it.
            l[j].store(from[2 * j], std::memory_order_release);
            r[j].store(from[2 * j + 1], std::memory_order_release);
        }
        i += run;
    }
    written_.store(w + frames, std::memory_order_release);
    silentFrames_ = 0;
}

void SourceChannel::recordSilence(std::size_t frames) {
    if (silentFrames_ < kHistoryFrames) {
        const std::size_t before = silentFrames_;
        std::array<float, 2 * 256> zeros{};
        for (std::size_t done = 0; done < frames;) {
            const std::size_t n = std::min(frames - done, zeros.size() / 2);
            record(zeros.data(), n);
            done += n;
        }
        silentFrames_ = before + frames;
        return;
    }
    // Every sample in the ring is already zero: only the count moves on.
    const std::uint64_t w = written_.load(std::memory_order_relaxed);
    reserved_.store(w + frames, std::memory_order_relaxed);
    written_.store(w + frames, std::memory_order_release);
}

void SourceChannel::recent(int channel, std::span<float> out,
                           std::span<const float> weights) const {
    VELMORA_ASSERT(weights.empty() || weights.size() == out.size(),
                   "SourceChannel::recent: one weight per frame read, or none");
    const bool weighted = weights.size() == out.size();
    const std::size_t n = std::min(out.size(), kHistoryFrames / 2);
    const std::atomic<float>* samples = history_.get() + (channel == 1 ? kHistoryFrames : 0);
    // The render side may mix on while this copies; copy again in the unlikely case that it
    // overwrote part of the window meanwhile.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::uint64_t w = written_.load(std::memory_order_acquire);
        // Frames before the first recorded are zeros; the rest lie in the ring as at most two
        // runs, its end and then its start.
        const std::size_t missing = w < n ? static_cast<std::size_t>(n - w) : 0;
        std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(missing), 0.0f);
        std::uint64_t frame = w + missing - n;
        for (std::size_t i = missing; i < n;) {
            const std::size_t at = static_cast<std::size_t>(frame & (kHistoryFrames - 1));
            const std::size_t run = std::min(n - i, kHistoryFrames - at);
            const std::atomic<float>* from = samples + at;
            float* to = out.data() + i;
            // Acquire: a sample the render side wrote comes with its `reserved_` (see record).
            // Atomic loads are not vectorised: unrolled, the loop's own count costs less.
            if (weighted) {
                const float* weight = weights.data() + i;
#pragma GCC unroll 8
                for (std::size_t j = 0; j < run; ++j)
                    to[j] = from[j].load(std::memory_order_acquire) * weight[j];
            } else {
#pragma GCC unroll 8
                for (std::size_t j = 0; j < run; ++j)
                    to[j] = from[j].load(std::memory_order_acquire);
            }
            i += run;
            frame += run;
        }
        if (reserved_.load(std::memory_order_relaxed) - w <= kHistoryFrames - n) break;
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), 0.0f);
}

void SourceChannel::clear() {
    for (std::size_t i = 0; i < 2 * kHistoryFrames; ++i)
        history_[i].store(0.0f, std::memory_order_relaxed);
    reserved_.store(0, std::memory_order_relaxed);
    written_.store(0, std::memory_order_relaxed);
    silentFrames_ = kHistoryFrames;  // all zeros, as silent as can be
}

// ----------------------------------------------------------------------------- AudioRenderer

AudioRenderer::AudioRenderer(SpscQueue<AudioCommand>& commands, SpscQueue<AudioClipRef>& released,
                             int sampleRate)
    : commands_(commands),
      released_(released),
      sampleRate_(sampleRate),
      sources_(kMaxAudioSources),
      scratch_(2 * kRenderChunkFrames, 0.0f) {
    groupGain_.fill(1.0f);
}

void AudioRenderer::render(std::span<float> stereo) {
    pull(stereo.data(), stereo.size() / 2);
}

void AudioRenderer::renderUnheard(std::size_t frames) {
    pull(nullptr, frames);
}

void AudioRenderer::pull(float* out, std::size_t frames) {
    AudioCommand c;
    while (commands_.pop(c))
        apply(c);

    while (frames > 0) {
        const std::size_t n = std::min(frames, kRenderChunkFrames);
        mixChunk(out, n);
        if (out) out += 2 * n;
        frames -= n;
    }

    for (Source& s : sources_) {
        if (!s.active && !s.touched) continue;
        s.touched = false;
        SourceChannel::Report r;
        r.position = s.main.position;
        r.playing = s.main.playing;
        r.paused = s.main.paused;
        for (const Voice& v : s.shots)
            r.oneShots += v.playing ? 1 : 0;
        s.channel->report(r, s.seq);
    }
}

void AudioRenderer::release(AudioClipRef& clip) {
    if (!clip) return;
    // The queue has room for every clip the render side can hold at once, so this does not
    // fail; if it ever did, freeing here would cost a glitch, not a fault.
    if (!released_.push(std::move(clip))) clip.reset();
}

void AudioRenderer::stopShots(Source& s) {
    for (Voice& v : s.shots) {
        v.playing = false;
        v.position = 0.0;
        release(v.clip);
    }
}

void AudioRenderer::apply(AudioCommand& c) {
    if (c.kind == AudioCommand::Kind::GroupGain) {
        if (c.group < kMaxMixerGroups) groupGain_[c.group] = c.gain;
        return;
    }
    if (c.kind == AudioCommand::Kind::SampleRate) {
        if (c.frame >= 1.0) sampleRate_ = static_cast<int>(c.frame);
        return;
    }
    if (c.slot >= sources_.size()) return;
    Source& s = sources_[c.slot];
    s.seq = c.seq;
    s.touched = true;
    switch (c.kind) {
        case AudioCommand::Kind::Attach:
            s.active = true;
            s.channel = c.channel;
            s.mute = s.loop = false;
            s.group = 0;
            s.volume = 1.0f;
            s.main = Voice{};
            break;
        case AudioCommand::Kind::Detach:
            s.active = false;
            release(s.main.clip);
            s.main = Voice{};
            stopShots(s);
            break;
        case AudioCommand::Kind::SetClip:
            release(s.main.clip);
            s.main = Voice{};
            s.main.clip = std::move(c.clip);
            break;
        case AudioCommand::Kind::SetParams:
            s.volume = c.gain;
            s.mute = c.mute;
            s.loop = c.loop;
            s.group = c.group < kMaxMixerGroups ? c.group : 0;
            break;
        case AudioCommand::Kind::Play:
            s.main.position = c.frame;
            s.main.playing = true;
            s.main.paused = false;
            break;
        case AudioCommand::Kind::Pause:
            if (s.main.playing) s.main.paused = true;
            break;
        case AudioCommand::Kind::UnPause:
            s.main.paused = false;
            break;
        case AudioCommand::Kind::Stop:
            s.main.playing = s.main.paused = false;
            s.main.position = 0.0;
            stopShots(s);
            break;
        case AudioCommand::Kind::Seek:
            s.main.position = c.frame;
            break;
        case AudioCommand::Kind::OneShot: {
            Voice* voice = &s.shots[0];
            for (Voice& v : s.shots) {
                if (!v.playing) {
                    voice = &v;
                    break;
                }
                if (v.started < voice->started) voice = &v;
            }
            release(voice->clip);
            voice->clip = std::move(c.clip);
            voice->position = 0.0;
            voice->playing = true;
            voice->paused = false;
            voice->started = ++shotsStarted_;
            break;
        }
        case AudioCommand::Kind::GroupGain:
        case AudioCommand::Kind::SampleRate:
            break;
    }
}

void AudioRenderer::mixChunk(float* out, std::size_t frames) {
    if (out) std::fill(out, out + 2 * frames, 0.0f);
    const float master = groupGain_[0];
    float* mix = scratch_.data();
    for (Source& s : sources_) {
        if (!s.active) continue;
        bool sounding = false;  // some voice wrote samples into `mix`
        if (s.main.playing) renderVoice(s.main, s.loop, mix, frames, sounding);
        for (Voice& v : s.shots) {
            if (!v.playing) continue;
            renderVoice(v, false, mix, frames, sounding);
            if (!v.playing) release(v.clip);
        }
        const float gain = s.mute ? 0.0f : s.volume;
        // Sources with nothing to play (length-only clips, idle effects) cost next to nothing.
        if (!sounding || gain == 0.0f) {
            s.channel->recordSilence(frames);
            continue;
        }
        if (gain != 1.0f)
            for (std::size_t i = 0; i < 2 * frames; ++i)
                mix[i] *= gain;
        // What the spectrum reads: after the source's volume, before any group's level.
        s.channel->record(mix, frames);
        if (!out) continue;
        const float bus = s.group == 0 ? master : groupGain_[s.group] * master;
        for (std::size_t i = 0; i < 2 * frames; ++i)
            out[i] += mix[i] * bus;
    }
}

void AudioRenderer::renderVoice(Voice& v, bool loop, float* mix, std::size_t frames,
                                bool& cleared) {
    if (!v.playing || v.paused || !v.clip) return;
    const AudioClip& clip = *v.clip;
    const std::size_t length = clip.frameCount();
    if (length == 0 || clip.frequency <= 0) {
        v.playing = false;
        v.position = 0.0;
        return;
    }
    const double step = static_cast<double>(clip.frequency) / sampleRate_;
    const double end = static_cast<double>(length);

    if (!clip.hasSamples()) {  // length or header only: the position moves on in silence
        v.position += step * static_cast<double>(frames);
        if (v.position >= end) {
            if (loop) {
                v.position = std::fmod(v.position, end);
            } else {
                v.playing = false;
                v.position = 0.0;
            }
        }
        return;
    }

    if (!cleared) {
        std::fill(mix, mix + 2 * frames, 0.0f);
        cleared = true;
    }
    const bool more = clip.samples.empty() ? mixClip(clip.pcm16.data(), clip.channels, length, step,
                                                     loop, v.position, mix, frames)
                                           : mixClip(clip.samples.data(), clip.channels, length,
                                                     step, loop, v.position, mix, frames);
    if (!more) v.playing = false;
}

}  // namespace engine
