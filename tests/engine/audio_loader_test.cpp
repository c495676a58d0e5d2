#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>

#include "engine/AudioFiles.h"
#include "platform/engine/AudioLoader.h"

// libsndfile 1.2.0 leaks its Vorbis decoder state (about 11 KB) when an Ogg file it is opening
// turns out to be malformed; the loader cannot free what libsndfile never hands back. Only that
// allocation site is excused: every other leak still fails the test that makes it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:vorbis_info_init\n";
}

namespace {

using audiotest::ScratchDir;
using audiotest::Sine;

// Sign changes of one channel over a stretch: twice the pitch per second for a clean sine.
int zeroCrossings(const engine::AudioClip& clip, int channel, std::size_t from, std::size_t to) {
    const auto ch = static_cast<std::size_t>(clip.channels);
    int count = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        const float a = clip.sample((i - 1) * ch + static_cast<std::size_t>(channel));
        const float b = clip.sample(i * ch + static_cast<std::size_t>(channel));
        if ((a < 0.0f) != (b < 0.0f)) ++count;
    }
    return count;
}

double rms(const engine::AudioClip& clip, int channel, std::size_t from, std::size_t to) {
    const auto ch = static_cast<std::size_t>(clip.channels);
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        const double v = clip.sample(i * ch + static_cast<std::size_t>(channel));
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

struct FormatCase {
    const char* extension;
    int format;
    int rate;
    int channels;
    int frameSlack;  // frames the decoded length may differ by (MP3 works in 1152-frame blocks)
};

class DecodesFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DecodesFormat, ASineKeepsItsPitchChannelsLevelsAndLength) {
    const FormatCase c = GetParam();
    ScratchDir dir;
    const auto file = dir / (std::string("sine.") + c.extension);
    Sine sine;
    sine.rate = c.rate;
    sine.channels = c.channels;
    ASSERT_TRUE(audiotest::writeSine(file, c.format, sine));

    std::string error;
    const engine::AudioClipRef clip = engine::loadAudioClip(file, &error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->name, "sine");
    EXPECT_EQ(clip->frequency, c.rate);
    EXPECT_EQ(clip->channels, c.channels);
    const auto frames =
        static_cast<long>(clip->sampleCount() / static_cast<std::size_t>(c.channels));
    EXPECT_EQ(clip->sampleCount() % static_cast<std::size_t>(c.channels), 0u);
    EXPECT_NEAR(frames, std::lround(1.5 * c.rate), c.frameSlack);
    EXPECT_NEAR(clip->length(), static_cast<double>(frames) / c.rate, 1e-4);

    // The middle second, away from codec edges: 1 kHz is 2000 sign changes a second.
    const auto from = static_cast<std::size_t>(c.rate / 4);
    const auto to = from + static_cast<std::size_t>(c.rate);
    EXPECT_NEAR(zeroCrossings(*clip, 0, from, to), 2000, 20);
    EXPECT_NEAR(rms(*clip, 0, from, to), 0.5 / std::sqrt(2.0), 0.02);
    if (c.channels == 2) {
        EXPECT_NEAR(zeroCrossings(*clip, 1, from, to), 2000, 20);
        EXPECT_NEAR(rms(*clip, 1, from, to), 0.25 / std::sqrt(2.0), 0.02) << "channels swapped?";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DecodesFormat,
    ::testing::Values(FormatCase{"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 0},
                      FormatCase{"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 0},
                      FormatCase{"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 22050, 1, 0},
                      FormatCase{"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 2304}),
    [](const ::testing::TestParamInfo<FormatCase>& p) { return std::string(p.param.extension); });

// Patches a little-endian field of a file in place.
void patch(const std::filesystem::path& file, std::streamoff at, std::uint32_t value, int bytes) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(at);
    for (int i = 0; i < bytes; ++i)
        f.put(static_cast<char>((value >> (8 * i)) & 0xffu));
}

struct BadCase {
    const char* label;
    const char* fileName;
    // Makes the bad file from a good 1.5 s WAV, OGG and FLAC in the same folder.
    void (*make)(const ScratchDir& dir, const std::filesystem::path& bad);
    const char* reason;
};

const BadCase kBadCases[] = {
    {"Missing", "nowhere.ogg", [](const ScratchDir&, const std::filesystem::path&) {},
     "does not exist"},
    {"Empty", "empty.wav",
     [](const ScratchDir&, const std::filesystem::path& bad) { audiotest::writeText(bad, ""); },
     "is empty"},
    {"TextRenamedOgg", "notes.ogg",
     [](const ScratchDir&, const std::filesystem::path& bad) {
         audiotest::writeText(bad, "These are my notes for the next level.\n");
     },
     "is not audio"},
    {"TruncatedWav", "cut.wav",
     [](const ScratchDir& dir, const std::filesystem::path& bad) {
         audiotest::cutFile(dir / "good.wav", bad, 0.5);
     },
     "truncated"},
    {"TruncatedFlac", "cut.flac",
     [](const ScratchDir& dir, const std::filesystem::path& bad) {
         audiotest::cutFile(dir / "good.flac", bad, 0.5);
     },
     "truncated"},
    // libsndfile looks for the end of an Ogg stream when it opens one, so a cut OGG never opens.
    {"TruncatedOgg", "cut.ogg",
     [](const ScratchDir& dir, const std::filesystem::path& bad) {
         audiotest::cutFile(dir / "good.ogg", bad, 0.5);
     },
     "truncated"},
    {"HeaderOnly", "header.wav",
     [](const ScratchDir& dir, const std::filesystem::path& bad) {
         std::filesystem::copy_file(dir / "good.wav", bad,
                                    std::filesystem::copy_options::overwrite_existing);
         std::filesystem::resize_file(bad, 44);  // the canonical header, no data
         patch(bad, 4, 36, 4);                   // an honest RIFF size ...
         patch(bad, 40, 0, 4);                   // ... and data size
     },
     "no audio frames"},
    {"AbsurdRate", "fast.wav",
     [](const ScratchDir& dir, const std::filesystem::path& bad) {
         std::filesystem::copy_file(dir / "good.wav", bad);
         patch(bad, 24, 2000000, 4);  // sample rate field of the fmt chunk
     },
     "sample rate"},
    {"Directory", "folder.wav",
     [](const ScratchDir&, const std::filesystem::path& bad) {
         std::filesystem::create_directory(bad);
     },
     "directory"},
};

class RejectsBadFile : public ::testing::TestWithParam<BadCase> {};

TEST_P(RejectsBadFile, WithAReasonNamingTheFile) {
    const BadCase c = GetParam();
    ScratchDir dir;
    Sine mono;
    mono.channels = 1;
    ASSERT_TRUE(audiotest::writeSine(dir / "good.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, mono));
    ASSERT_TRUE(audiotest::writeSine(dir / "good.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, mono));
    ASSERT_TRUE(audiotest::writeSine(dir / "good.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, mono));
    const auto bad = dir / c.fileName;
    c.make(dir, bad);

    std::string error;
    EXPECT_EQ(engine::loadAudioClip(bad, &error), nullptr);
    EXPECT_NE(error.find(bad.string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(engine::loadAudioClip(bad, nullptr), nullptr) << "no error text asked for";
}

INSTANTIATE_TEST_SUITE_P(Inputs, RejectsBadFile, ::testing::ValuesIn(kBadCases),
                         [](const ::testing::TestParamInfo<BadCase>& p) {
                             return std::string(p.param.label);
                         });

TEST(AudioLoader, ChannelCountsNoClipCanHaveAreRejected) {
    ScratchDir dir;
    Sine many;
    many.channels = 12;
    many.seconds = 0.1;
    const auto file = dir / "many.wav";
    ASSERT_TRUE(audiotest::writeSine(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, many));
    std::string error;
    EXPECT_EQ(engine::loadAudioClip(file, &error), nullptr);
    EXPECT_NE(error.find("12 channels"), std::string::npos) << error;
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
}

}  // namespace
