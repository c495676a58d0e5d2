// The beat detector: one analysed frame with the spectrum read-out, the analysis alone, and its
// update in a game frame at 60 and 300 frames a second.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "AllocationCounter.h"
#include "audio/AudioProcessor.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Engine.h"

namespace {

using engine::AudioClip;
using engine::AudioClipRef;

// Eight seconds of music at 120 BPM that loops: a chord under a click and thump on every beat.
AudioClipRef music() {
    constexpr int kRate = 44100;
    constexpr double kSeconds = 8.0, kBeat = 0.5;
    const auto frames = static_cast<std::size_t>(kSeconds * kRate);
    std::vector<float> s(frames * 2);
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0.0;
        for (const double hz : {220.0, 275.0, 330.0})
            v += 0.05 * std::sin(2.0 * std::numbers::pi * hz * t);
        const double sinceBeat = std::fmod(t, kBeat);
        noise = noise * 1664525u + 1013904223u;
        const double white = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
        v += std::exp(-sinceBeat / 0.01) *
             (0.4 * std::sin(2.0 * std::numbers::pi * 80.0 * sinceBeat) + 0.2 * white);
        s[2 * i] = s[2 * i + 1] = static_cast<float>(v);
    }
    return AudioClip::fromSamples("music", kRate, 2, std::move(s));
}

// The music's object as the game scene carries it: the source looping the music, the detector.
struct MusicRig {
    static engine::EngineOptions quiet() {
        engine::EngineOptions options;
        options.echoLog = false;
        return options;
    }
    static engine::AudioSource& loopingMusic(engine::GameObject& object) {
        auto& source = object.addComponent<engine::AudioSource>();
        source.clip = music();
        source.loop = true;
        return source;
    }

    engine::Engine e{quiet()};
    engine::GameObject& object = e.createObject("Music");
    engine::AudioSource& source = loopingMusic(object);
    game::AudioProcessor& detector = object.addComponent<game::AudioProcessor>();
};

// range(0): 1 reads the spectrum as the frame does (AudioProcessor::update), 0 times only the
// analysis of a spectrum read beforehand. Between measured frames the engine steps one analysis
// frame (1024 / 44100 s), untimed, so every frame sees new music.
void BM_BeatDetectorFrame(benchmark::State& state) {
    const bool withRead = state.range(0) != 0;
    MusicRig rig;
    engine::Engine& e = rig.e;
    engine::AudioSource& source = rig.source;
    game::AudioProcessor& detector = rig.detector;
    std::int64_t beats = 0;
    detector.onBeat.addListener([&] { ++beats; });
    e.step(0.0f);
    source.play();
    const float dt = detector.framePeriod;
    for (int i = 0; i < 430; ++i)  // ten seconds: the history and the tempo settle
        e.step(dt);
    if (!detector.running() || beats == 0) {
        state.SkipWithError("the detector found no beat while warming up");
        return;
    }
    detector.setEnabled(false);  // the benchmark calls it, not the frame

    std::int64_t frames = 0;
    std::uint64_t allocations = 0;
    const std::int64_t beatsBefore = beats;
    for (auto _ : state) {
        e.step(dt);
        if (!withRead)
            source.getSpectrumData(detector.spectrum, 0, engine::FftWindow::BlackmanHarris);
        const std::uint64_t before = bench::AllocationCounter::totals().allocations;
        const auto start = std::chrono::steady_clock::now();
        bench::AllocationCounter::setCounting(true);
        if (withRead)
            detector.update();
        else
            detector.analyseSpectrum();
        bench::AllocationCounter::setCounting(false);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        allocations += bench::AllocationCounter::totals().allocations - before;
        benchmark::DoNotOptimize(detector.scorefun.data());
        ++frames;
    }
    if (!source.isPlaying()) state.SkipWithError("the music stopped");
    if (frames > 1000 && beats == beatsBefore)
        state.SkipWithError("no beat in the measured frames");
    if (e.log().count(engine::LogLevel::Error) != 0) state.SkipWithError("an error was logged");
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    const double minutes = static_cast<double>(frames) * dt / 60.0;
    state.counters["beats_per_minute"] =
        minutes > 0.0 ? static_cast<double>(beats - beatsBefore) / minutes : 0.0;
}
BENCHMARK(BM_BeatDetectorFrame)->ArgName("read")->Arg(1)->Arg(0)->UseManualTime();

// The detector's update in one game frame at range(0) frames a second, as the engine calls it:
// it analyses once per framePeriod of played audio, so at 300 frames a second about one frame in
// seven reads and analyses and the others only compare the play position.
void BM_BeatDetectorGameFrame(benchmark::State& state) {
    const auto fps = static_cast<float>(state.range(0));
    MusicRig rig;
    engine::Engine& e = rig.e;
    game::AudioProcessor& detector = rig.detector;
    std::int64_t beats = 0, analysed = 0;
    detector.onBeat.addListener([&] { ++beats; });
    detector.onSpectrum.addListener([&](std::span<float>) { ++analysed; });
    e.step(0.0f);
    rig.source.play();
    const float dt = 1.0f / fps;
    for (int i = 0; i < static_cast<int>(10.0f * fps); ++i)  // the history and tempo settle
        e.step(dt);
    if (!detector.running() || beats == 0) {
        state.SkipWithError("the detector found no beat while warming up");
        return;
    }
    detector.setEnabled(false);

    std::int64_t frames = 0;
    std::uint64_t allocations = 0;
    const std::int64_t beatsBefore = beats, analysedBefore = analysed;
    for (auto _ : state) {
        e.step(dt);
        const std::uint64_t before = bench::AllocationCounter::totals().allocations;
        const auto start = std::chrono::steady_clock::now();
        bench::AllocationCounter::setCounting(true);
        detector.update();
        bench::AllocationCounter::setCounting(false);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        allocations += bench::AllocationCounter::totals().allocations - before;
        ++frames;
    }
    if (e.log().count(engine::LogLevel::Error) != 0) state.SkipWithError("an error was logged");
    const double seconds = static_cast<double>(frames) * dt;
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    state.counters["analysed_per_second"] =
        seconds > 0.0 ? static_cast<double>(analysed - analysedBefore) / seconds : 0.0;
    state.counters["beats_per_minute"] =
        seconds > 0.0 ? static_cast<double>(beats - beatsBefore) / (seconds / 60.0) : 0.0;
}
BENCHMARK(BM_BeatDetectorGameFrame)->ArgName("fps")->Arg(60)->Arg(300)->UseManualTime();

}  // namespace
