/*
 * Decodes each file, analyses its tempo and writes the outcome as one JSON line, timing both steps
 * together. A failure is reported in that file's own line and raises the exit status, and the loop
 * goes on to the next file.
 */
#include "music/AnalyseCommand.h"

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "music/SongImport.h"
#include "music/TempoAnalysis.h"
#include "platform/engine/AudioLoader.h"

namespace music {
namespace {

// Rounds to the nearest multiple of `unit`: 1.30046 at 1e-3 is 1300.46 units, so 1300 of them,
// 1.3.
double rounded(double value, double unit) {
    return std::round(value / unit) * unit;
}

}  // namespace

int analyseFiles(const std::vector<std::filesystem::path>& files, std::ostream& out) {
    if (files.empty()) return 2;
    int status = 0;
    for (const std::filesystem::path& file : files) {
        const auto start = std::chrono::steady_clock::now();
        nlohmann::ordered_json line;
        line["file"] = displayable(file.string());
        std::string error;
        const engine::AudioClipRef clip = engine::loadAudioClip(file, &error);
        TempoResult r;
        if (clip) r = analyseTempo(*clip);
        const double spent =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The problem text alone tells a song without a beat from a failed analysis, so it must
        // match the string set in TempoAnalysis.cpp exactly.
        if (!clip || (!r.steady && r.problem != "no steady beat found")) {
            line["error"] = displayable(clip ? r.problem : error);
            status = 1;
        } else {
            if (r.steady) {
                line["bpm"] = rounded(r.bpm, 1e-4);
                line["firstBeat"] = rounded(r.firstBeat, 1e-3);
            } else {
                line["bpm"] = nullptr;
                line["firstBeat"] = nullptr;
                status = 1;
            }
            line["seconds"] = rounded(r.seconds, 1e-3);
            line["confidence"] = rounded(r.confidence, 1e-3);
            line["analysisSeconds"] = rounded(spent, 1e-3);
            if (!r.steady) line["problem"] = r.problem;
        }
        // By default dump throws on invalid UTF-8; replacing the bad bytes keeps the run going.
        out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
    out.flush();
    return status;
}

}  // namespace music
