// The tempo analysis of songs a player brings: how many times faster than real time, decoding
// included, and how much it allocates beyond the decoded song.
//
//   TempoAnalysis/600         a ten-minute song already decoded: the analysis alone
//   TempoDecodeAndAnalyse/180 a three-minute OGG Vorbis file decoded as the game decodes it, then
//                             analysed (the file is written once, at the first run)
//   TempoDecodeAndAnalyse/600 the same for ten minutes (the file, also kept in the temporary
//                             folder, serves for measuring the memory a whole run takes)

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "AllocationCounter.h"
#include "music/TempoAnalysis.h"
#include "platform/engine/AudioLoader.h"
#include "synth/Instruments.h"
#include "synth/ReferenceSongs.h"

namespace {

synth::ReferenceSong benchSong(double seconds) {
    synth::ReferenceSong song;
    song.id = "bench";
    song.bpm = 123.7;
    song.firstBeat = 1.3;
    song.introBars = 2;
    song.groove = synth::Groove::Syncopated;
    song.noise = 0.02;
    song.seconds = seconds;
    return song;
}

void BM_TempoAnalysis(benchmark::State& state) {
    const std::vector<float> samples = synth::renderReference(benchSong(state.range(0)));
    const double seconds = static_cast<double>(samples.size() / 2) / synth::kRate;
    const auto before = bench::AllocationCounter::totals();
    music::TempoResult r;
    for (auto _ : state) {
        bench::AllocationCounter::Scope counting;
        r = music::analyseTempo(samples, 2, synth::kRate);
        benchmark::DoNotOptimize(r);
    }
    const auto after = bench::AllocationCounter::totals();
    state.counters["xRealTime"] = benchmark::Counter(
        seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Every byte allocated, freed or not: an upper bound on what the analysis holds at once.
    state.counters["allocMB"] = static_cast<double>(after.bytes - before.bytes) /
                                static_cast<double>(state.iterations()) / (1024.0 * 1024.0);
    state.counters["bpm"] = r.bpm;
    state.counters["firstBeat"] = r.firstBeat;
}
BENCHMARK(BM_TempoAnalysis)->Arg(600)->Unit(benchmark::kMillisecond);

std::filesystem::path benchFile(double seconds) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("velmora_tempo_bench_" + std::to_string(static_cast<int>(seconds)) + ".ogg");
    if (std::filesystem::exists(file)) return file;
    const std::vector<float> samples = synth::renderReference(benchSong(seconds));
    SF_INFO info{};
    info.samplerate = synth::kRate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    // Written beside and renamed, so a run stopped half-way leaves no file that looks whole.
    auto part = file;
    part += ".part";
    SNDFILE* sf = sf_open(part.c_str(), SFM_WRITE, &info);
    if (!sf) return {};
    // The Vorbis encoder takes its input in small pieces.
    const auto frames = static_cast<sf_count_t>(samples.size() / 2);
    for (sf_count_t at = 0; at < frames; at += 8192)
        sf_writef_float(sf, samples.data() + 2 * at, std::min<sf_count_t>(8192, frames - at));
    sf_close(sf);
    std::error_code ec;
    std::filesystem::rename(part, file, ec);
    return ec ? std::filesystem::path{} : file;
}

void BM_TempoDecodeAndAnalyse(benchmark::State& state) {
    const std::filesystem::path file = benchFile(static_cast<double>(state.range(0)));
    double seconds = 0.0;
    for (auto _ : state) {
        std::string error;
        const engine::AudioClipRef clip = engine::loadAudioClip(file, &error);
        if (!clip) {
            state.SkipWithError(error.c_str());
            return;
        }
        // Decoded files are kept as 16-bit samples: the clip's own overload reads either form.
        const music::TempoResult r = music::analyseTempo(*clip);
        // A song the analysis refused took a shortcut: no figure from it.
        if (!r.steady) {
            state.SkipWithError(("no tempo: " + r.problem).c_str());
            return;
        }
        seconds = r.seconds;
        benchmark::DoNotOptimize(r);
    }
    state.counters["xRealTime"] = benchmark::Counter(
        seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TempoDecodeAndAnalyse)->Arg(180)->Arg(600)->Unit(benchmark::kMillisecond);

}  // namespace
