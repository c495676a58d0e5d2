#pragma once
// Song files for the import and analyse tests: reference songs of a known tempo written as WAV.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "synth/Instruments.h"
#include "synth/ReferenceSongs.h"

namespace musictest {

namespace fs = std::filesystem;

// Interleaved stereo samples at the synthesiser's rate as 16-bit WAV, with a title tag when one
// is given.
inline void writeWav(const fs::path& file, const std::vector<float>& samples,
                     const char* title = nullptr) {
    SF_INFO info{};
    info.samplerate = synth::kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
    if (title) sf_set_string(sf, SF_STR_TITLE, title);
    sf_writef_float(sf, samples.data(), static_cast<sf_count_t>(samples.size() / 2));
    sf_close(sf);
}

// A reference song of that tempo, 12 seconds unless said.
inline void writeSong(const fs::path& file, double bpm, const char* title = nullptr,
                      double seconds = 12.0) {
    synth::ReferenceSong song;
    song.bpm = bpm;
    song.firstBeat = 0.4;
    song.seconds = seconds;
    writeWav(file, synth::renderReference(song), title);
}

// 12 seconds of a sound with no steady beat (white noise by default).
inline void writeNoBeat(const fs::path& file, synth::NoBeat kind = synth::NoBeat::Noise) {
    writeWav(file, synth::renderNoBeat(kind, 12.0, 3));
}

inline void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace musictest
