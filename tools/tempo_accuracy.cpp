// velmora_tempo_accuracy: how well the tempo analysis finds what a song's maker knows.
//
//   velmora_tempo_accuracy              the reference set: one line per song, then the summary
//   velmora_tempo_accuracy --variant N  the same for another set made the same way (N = 1, 2, …:
//                                       other tempos, first beats and seeds), to check that what
//                                       holds on the set holds beyond it
//   velmora_tempo_accuracy FILE...      songs on disk: decoded as the game decodes them, analysed,
//                                       with the time each step took
//
// A reference song passes when its tempo is within 1 % (so no octave error) and its first beat
// within 20 ms. Exit status 0 when at least 98 % pass (or, with files, when each was decoded and
// analysed: one with no audio to analyse, too short or silent fails, its reason on stderr).

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "music/TempoAnalysis.h"
#include "platform/engine/AudioLoader.h"
#include "synth/Instruments.h"
#include "synth/ReferenceSongs.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

int referenceReport(int variant) {
    int passed = 0, count = 0;
    double audio = 0.0, spent = 0.0;
    std::printf("%-7s %-18s %5s %5s %6s %8s %8s %7s %7s %8s %5s %s\n", "song", "groove", "intro",
                "noise", "bpm", "found", "error%", "beat", "found", "errorMs", "conf", "result");
    for (const synth::ReferenceSong& song : synth::referenceSet(variant)) {
        const std::vector<float> samples = synth::renderReference(song);
        const auto start = Clock::now();
        const music::TempoResult r = music::analyseTempo(samples, 2, synth::kRate);
        spent += secondsSince(start);
        audio += r.seconds;
        const double tempoError = r.steady ? (r.bpm / song.bpm - 1.0) * 100.0 : 100.0;
        const double beatError = r.steady ? (r.firstBeat - song.firstBeat) * 1000.0 : 1e6;
        const bool ok = std::abs(tempoError) <= 1.0 && std::abs(beatError) <= 20.0;
        passed += ok ? 1 : 0;
        ++count;
        std::printf(
            "%-7s %-18s %5d %5.2f %6.1f %8.3f %8.3f %7.3f %7.3f %8.1f %5.2f %s%s\n",
            song.id.c_str(), synth::grooveName(song.groove), song.introBars, song.noise, song.bpm,
            r.bpm, tempoError, song.firstBeat, r.firstBeat, beatError, r.confidence,
            ok ? "pass" : "FAIL",
            r.steady ? (r.octaveDoubt ? " (octave in doubt)" : "") : (" " + r.problem).c_str());
    }
    std::printf("\nno steady beat (each must be refused):\n");
    int refused = 0, tried = 0;
    for (auto kind : {synth::NoBeat::Noise, synth::NoBeat::RandomClicks, synth::NoBeat::Speechlike})
        for (std::uint64_t seed = 1; seed <= 3; ++seed) {
            const std::vector<float> samples = synth::renderNoBeat(kind, 40.0, seed);
            const music::TempoResult r = music::analyseTempo(samples, 2, synth::kRate);
            refused += r.steady ? 0 : 1;
            ++tried;
            std::printf(
                "%-20s seed %d: %s (confidence %.3f)\n", synth::noBeatName(kind),
                static_cast<int>(seed),
                r.steady ? ("FAIL: " + std::to_string(r.bpm) + " BPM").c_str() : r.problem.c_str(),
                r.confidence);
        }
    const double share = 100.0 * passed / count;
    std::printf("\n%d of %d songs pass (%.1f %%): tempo within 1 %%, first beat within 20 ms\n",
                passed, count, share);
    std::printf("analysis alone: %.1f s of audio in %.3f s, %.0f times real time\n", audio, spent,
                audio / spent);
    std::printf("%d of %d sounds with no steady beat refused\n", refused, tried);
    return share >= 98.0 && refused == tried ? 0 : 1;
}

int fileReport(int argc, char** argv) {
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        const auto start = Clock::now();
        std::string error;
        const engine::AudioClipRef clip = engine::loadAudioClip(argv[i], &error);
        const double decoding = secondsSince(start);
        if (!clip) {
            std::printf("%s: skipped: %s\n", argv[i], error.c_str());
            ++failures;
            continue;
        }
        const auto analysing = Clock::now();
        // Decoded files are kept as 16-bit samples: the clip's own overload reads either form.
        const music::TempoResult r = music::analyseTempo(*clip);
        const double analysis = secondsSince(analysing);
        if (r.steady)
            std::printf("%s: %.3f BPM, first beat %.3f s, %.1f s long, confidence %.2f%s", argv[i],
                        r.bpm, r.firstBeat, r.seconds, r.confidence,
                        r.octaveDoubt ? " (octave in doubt)" : "");
        else
            std::printf("%s: %s, %.1f s long, confidence %.2f", argv[i], r.problem.c_str(),
                        r.seconds, r.confidence);
        // "No steady beat" is the analysis's answer; anything else (no audio, too short,
        // silent) means the file could not be analysed at all, which is a failure.
        if (!r.steady && r.problem != "no steady beat found") {
            std::fprintf(stderr, "velmora_tempo_accuracy: %s: not analysed: %s\n", argv[i],
                         r.problem.c_str());
            ++failures;
        }
        std::printf("; decoding %.3f s, analysis %.3f s: %.0f times real time in all\n", decoding,
                    analysis, r.seconds / (decoding + analysis));
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--variant") == 0) {
        char* end = nullptr;
        const long variant = argc == 3 ? std::strtol(argv[2], &end, 10) : -1;
        if (argc != 3 || end == argv[2] || *end != '\0' || variant < 0 || variant > 1000) {
            std::fprintf(stderr,
                         "usage: velmora_tempo_accuracy [--variant N (0 to 1000) | FILE...]\n");
            return 2;
        }
        return referenceReport(static_cast<int>(variant));
    }
    return argc > 1 ? fileReport(argc, argv) : referenceReport(0);
}
