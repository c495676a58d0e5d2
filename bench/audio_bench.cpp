// Audio: one spectrum read-out (what the beat detector does every frame), and one second of the
// game's sources mixed in the blocks an audio device pulls.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Engine.h"

namespace {

using engine::AudioClip;
using engine::AudioClipRef;
using engine::AudioSource;

constexpr float kFrameDelta = 1.0f / 60.0f;

// `seconds` of a chord, so the spectrum and the mix have real work in every bin and sample.
AudioClipRef chord(const char* name, double seconds, int rate, int channels, double root) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> s(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0.0;
        for (const double ratio : {1.0, 1.25, 1.5, 2.0})
            v += std::sin(2.0 * std::numbers::pi * root * ratio * t);
        for (int c = 0; c < channels; ++c)
            s[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<float>(0.1 * v);
    }
    return AudioClip::fromSamples(name, rate, channels, std::move(s));
}

engine::EngineOptions quiet() {
    engine::EngineOptions o;
    o.echoLog = false;
    return o;
}

void BM_SpectrumRead(benchmark::State& state) {
    const auto bins = static_cast<std::size_t>(state.range(0));
    engine::Engine e(quiet());
    AudioSource& track = e.createObject("Track").addComponent<AudioSource>();
    track.clip = chord("song", 10.0, 44100, 2, 220.0);
    track.loop = true;
    track.play();
    for (int i = 0; i < 60; ++i)
        e.step(kFrameDelta);  // headless: a second of output behind it

    std::vector<float> spectrum(bins);
    // The first read of a bin count makes its plan, windows and buffers.
    if (!track.getSpectrumData(spectrum, 0, engine::FftWindow::BlackmanHarris)) {
        state.SkipWithError("the read-out failed");
        return;
    }
    std::uint64_t reads = 0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::AllocationCounter::totals().allocations;
        bench::AllocationCounter::setCounting(true);
        track.getSpectrumData(spectrum, 0, engine::FftWindow::BlackmanHarris);
        bench::AllocationCounter::setCounting(false);
        allocations += bench::AllocationCounter::totals().allocations - before;
        benchmark::DoNotOptimize(spectrum.data());
        ++reads;
    }
    if (spectrum[static_cast<std::size_t>(engine::FrequencyAnalyser::binOf(220.0, bins, 44100))] <=
        0.0f)
        state.SkipWithError("the chord's root is missing from the spectrum");
    state.counters["allocs_per_read"] =
        reads ? static_cast<double>(allocations) / static_cast<double>(reads) : 0.0;
}
BENCHMARK(BM_SpectrumRead)->ArgName("bins")->Arg(1024)->Arg(8192);

void BM_MixOneSecond(benchmark::State& state) {
    engine::Engine e(quiet());
    e.mixer().setDeviceDriven(true);  // this benchmark plays the device: it pulls the blocks
    e.mixer().exposeParameter("Music Volume");
    const engine::MixerGroup music = *e.mixer().findGroup("Music Volume");

    // The game scene's sources: the run's song and the menu music (at half the rate, so it is
    // resampled), the effects that loop here so that every one of them keeps playing, the
    // clicks' source with its one-shots, and two more loops.
    auto add = [&](const char* name, AudioClipRef clip) -> AudioSource& {
        AudioSource& s = e.createObject(name).addComponent<AudioSource>();
        s.clip = std::move(clip);
        s.loop = true;
        s.volume = 0.5f;
        if (s.clip) s.play();
        return s;
    };
    AudioSource& track = add("track", chord("song", 10.0, 44100, 2, 220.0));
    AudioSource& menu = add("MMtrack", chord("menu", 10.0, 22050, 1, 330.0));
    track.outputGroup = music;
    menu.outputGroup = music;
    const char* effects[] = {"starCollect", "puCollect",   "jumpSound", "normaljump", "fallSound",
                             "jetpack",     "jumpPerfect", "loopA",     "loopB"};
    double root = 440.0;
    for (const char* name : effects)
        add(name, chord(name, 0.5, 44100, 1, root += 30.0));
    AudioSource& sfx = add("SFX", nullptr);
    const AudioClipRef blip = chord("blip", 0.2, 44100, 1, 880.0);
    const AudioClipRef blop = chord("blop", 0.2, 44100, 1, 660.0);
    e.mixer().update();

    constexpr std::size_t kBlock = 512;
    constexpr std::size_t kSecond = 44100;
    constexpr std::size_t kFramesPerGameFrame = 735;
    std::vector<float> out(2 * kBlock);
    std::uint64_t seconds = 0;
    std::uint64_t allocations = 0;
    int click = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::AllocationCounter::totals().allocations;
        bench::AllocationCounter::setCounting(true);
        std::size_t sinceUpdate = 0;
        for (std::size_t done = 0; done < kSecond;) {
            const std::size_t n = std::min(kBlock, kSecond - done);
            // The game thread's side, once a game frame: a click every few frames, four of them
            // sounding at once.
            if (sinceUpdate >= kFramesPerGameFrame) {
                sinceUpdate -= kFramesPerGameFrame;
                if (++click % 3 == 0) sfx.playOneShot(click % 12 == 0 ? blip : blop);
                e.mixer().update();
            }
            e.mixer().render(std::span<float>(out.data(), 2 * n));
            benchmark::DoNotOptimize(out.data());
            done += n;
            sinceUpdate += n;
        }
        bench::AllocationCounter::setCounting(false);
        allocations += bench::AllocationCounter::totals().allocations - before;
        ++seconds;
    }
    if (!track.isPlaying() || sfx.oneShotsPlaying() == 0)
        state.SkipWithError("the sources stopped");
    if (e.log().count(engine::LogLevel::Error) != 0)
        state.SkipWithError("the mixer logged an error");
    state.counters["sources"] = static_cast<double>(e.audioSources().size());
    state.counters["allocs_per_second"] =
        seconds ? static_cast<double>(allocations) / static_cast<double>(seconds) : 0.0;
}
BENCHMARK(BM_MixOneSecond)->Unit(benchmark::kMicrosecond);

}  // namespace
