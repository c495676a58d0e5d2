#pragma once
// Audio files for tests, written with libsndfile into a scratch folder that goes away with the
// test: sines of a known pitch, level and length in any format libsndfile writes.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "helpers/TempDir.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/Random.h"

namespace audiotest {

// A fresh folder per test, removed when the test ends.
struct ScratchDir : testhelp::TempDir {
    ScratchDir() : testhelp::TempDir("scratch") {}
};

struct Sine {
    double hz = 1000.0;
    int rate = 44100;
    int channels = 2;
    double seconds = 1.5;
    // Channel c plays at amplitude `level / (c + 1)`, so interleaving mistakes show.
    double level = 0.5;
};

// Writes the sine in a libsndfile format (e.g. SF_FORMAT_WAV | SF_FORMAT_PCM_16); false and a
// test failure when libsndfile cannot write it.
inline bool writeSine(const std::filesystem::path& file, int format, const Sine& s = {}) {
    SF_INFO info{};
    info.samplerate = s.rate;
    info.channels = s.channels;
    info.format = format;
    SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!sf) {
        ADD_FAILURE() << "libsndfile cannot write " << file << ": " << sf_strerror(nullptr);
        return false;
    }
    const auto frames = static_cast<sf_count_t>(std::llround(s.seconds * s.rate));
    std::vector<float> samples(static_cast<std::size_t>(frames * s.channels));
    for (sf_count_t i = 0; i < frames; ++i)
        for (int c = 0; c < s.channels; ++c)
            samples[static_cast<std::size_t>(i * s.channels + c)] = static_cast<float>(
                s.level / (c + 1) * std::sin(2.0 * M_PI * s.hz * static_cast<double>(i) / s.rate));
    const bool ok = sf_writef_float(sf, samples.data(), frames) == frames;
    sf_close(sf);
    EXPECT_TRUE(ok) << "short write of " << file;
    return ok;
}

inline void writeText(const std::filesystem::path& file, std::string_view text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Keeps the first `fraction` of a file, as an interrupted copy would.
inline void cutFile(const std::filesystem::path& from, const std::filesystem::path& to,
                    double fraction) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(
        to, static_cast<std::uintmax_t>(static_cast<double>(std::filesystem::file_size(from)) *
                                        fraction));
}

// A click track: a short decaying burst of noise and a low thump on every beat.
inline engine::AudioClipRef clickTrack(double bpm, double seconds, int rate = 44100) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> s(frames * 2, 0.0f);
    const double beat = 60.0 / bpm;
    engine::Random noise(7);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double sinceBeat = std::fmod(t, beat);
        if (sinceBeat > 0.05) continue;
        const double envelope = std::exp(-sinceBeat / 0.008);
        const double thump = std::sin(2.0 * std::numbers::pi * 80.0 * sinceBeat);
        const double v = envelope * (0.4 * thump + 0.3 * noise.range(-1.0f, 1.0f));
        s[2 * i] = s[2 * i + 1] = static_cast<float>(v);
    }
    return engine::AudioClip::fromSamples("clicks", rate, 2, std::move(s));
}

}  // namespace audiotest
