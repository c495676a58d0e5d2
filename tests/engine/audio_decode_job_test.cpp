// A song decoded on a worker: the same clip as the game thread's own decode would give, none of
// it decoded on the thread that asked, a broken file reported with the loader's own words, and a
// job given up half-way that stops and lets go. Also built into velmora_thread_tests, under
// ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "AudioFiles.h"
#include "platform/engine/AudioDecodeJob.h"
#include "platform/engine/AudioLoader.h"
#include "platform/engine/PageAllocator.h"

namespace {

struct FormatCase {
    const char* name;
    const char* file;
    int format;
};

class DecodeJobFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DecodeJobFormats, GivesTheLoadersClipWithoutDecodingOnTheCallersThread) {
    const FormatCase c = GetParam();
    audiotest::ScratchDir dir;
    const auto file = dir / c.file;
    ASSERT_TRUE(audiotest::writeSine(file, c.format, {.hz = 440, .rate = 22050, .seconds = 2.0}));
    std::string error;
    const engine::AudioClipRef direct = engine::loadAudioClip(file, &error);
    ASSERT_TRUE(direct) << error;

    const std::size_t before = engine::audioDecodesOnThisThread();
    engine::AudioDecodeJob job(file);
    engine::AudioDecodeJob::Result r = job.take();
    EXPECT_EQ(engine::audioDecodesOnThisThread(), before) << "the worker decodes, not the caller";
    EXPECT_TRUE(job.finished());
    ASSERT_TRUE(r.clip) << r.error;
    EXPECT_TRUE(r.error.empty());
    EXPECT_EQ(r.clip->frequency, direct->frequency);
    EXPECT_EQ(r.clip->channels, direct->channels);
    EXPECT_EQ(r.clip->pcm16, direct->pcm16);

    const engine::AudioDecodeJob::Result again = job.take();
    EXPECT_FALSE(again.clip) << "handed over once";
    EXPECT_NE(again.error.find("handed over already"), std::string::npos) << again.error;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DecodeJobFormats,
    ::testing::Values(FormatCase{"Wav", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                      FormatCase{"Flac", "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                      FormatCase{"Ogg", "a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS}),
    [](const ::testing::TestParamInfo<FormatCase>& p) { return std::string(p.param.name); });

// Whatever makes a file undecodable, the worker says it in the words the game thread's own
// decode would, naming the file.
TEST(DecodeJob, ABrokenFileIsReportedAsTheLoaderReportsIt) {
    audiotest::ScratchDir dir;
    ASSERT_TRUE(audiotest::writeSine(dir / "whole.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    audiotest::cutFile(dir / "whole.flac", dir / "cut.flac", 0.5);
    audiotest::writeText(dir / "text.ogg", "this is no audio at all");
    audiotest::writeText(dir / "empty.wav", "");
    for (const char* name : {"missing.ogg", "cut.flac", "text.ogg", "empty.wav"}) {
        SCOPED_TRACE(name);
        const auto file = dir / name;
        std::string expected;
        ASSERT_FALSE(engine::loadAudioClip(file, &expected));
        engine::AudioDecodeJob job(file);
        const engine::AudioDecodeJob::Result r = job.take();
        EXPECT_FALSE(r.clip);
        EXPECT_EQ(r.error, expected);
        EXPECT_NE(r.error.find(name), std::string::npos) << r.error;
    }
}

// A song no longer wanted (another one chosen while it decodes) is let go at once: the job
// stops between chunks rather than decoding to the end, and leaves nothing behind (the
// sanitizers see a race, a leak or a thread left running).
TEST(DecodeJob, AJobGivenUpHalfWayStopsAndJoins) {
    audiotest::ScratchDir dir;
    const auto file = dir / "long.flac";
    ASSERT_TRUE(audiotest::writeSine(file, SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                     {.rate = 8000, .channels = 1, .seconds = 600.0}));
    for (int i = 0; i < 4; ++i) {
        engine::AudioDecodeJob job(file);
        (void)job.finished();
    }  // each destroyed while (or before) it decodes: stopped, joined
    engine::AudioDecodeJob whole(file);
    const engine::AudioDecodeJob::Result r = whole.take();
    ASSERT_TRUE(r.clip) << r.error;
    EXPECT_EQ(r.clip->frameCount(), 600u * 8000u) << "one left to finish decodes to the end";
}

TEST(DecodeJob, TheLoaderStopsBetweenChunksWhenAsked) {
    audiotest::ScratchDir dir;
    const auto file = dir / "a.wav";
    ASSERT_TRUE(audiotest::writeSine(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const std::atomic<bool> stop{true};
    std::string error;
    EXPECT_FALSE(engine::loadAudioClip(file, &error, &stop));
    EXPECT_NE(error.find("decoding was stopped"), std::string::npos) << error;
    const std::atomic<bool> go{false};
    EXPECT_TRUE(engine::loadAudioClip(file, &error, &go)) << error;
}

// A decoded song's samples are pages of their own, made to the size its header states and given
// back to the system the moment the last holder lets go, whichever thread decoded them (from
// malloc, how much of a freed song stayed resident hung on which thread decoded it). A short
// sound is no mapping of its own.
struct PagesCase {
    const char* name;
    double seconds;
    bool onWorker;
    bool mapped;
};

class DecodedPages : public ::testing::TestWithParam<PagesCase> {};

TEST_P(DecodedPages, AreHeldWhileTheClipIsAndNoLonger) {
    const PagesCase c = GetParam();
    audiotest::ScratchDir dir;
    const auto file = dir / "song.flac";
    ASSERT_TRUE(audiotest::writeSine(file, SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                     {.rate = 8000, .channels = 2, .seconds = c.seconds}));
    const std::size_t bytes = static_cast<std::size_t>(c.seconds * 8000) * 2 * sizeof(std::int16_t);
    const std::size_t before = engine::pages::mappedBytes();
    engine::pages::resetPeak();
    engine::AudioClipRef clip;
    std::string error;
    if (c.onWorker) {
        engine::AudioDecodeJob job(file);
        engine::AudioDecodeJob::Result r = job.take();
        clip = std::move(r.clip);
        error = r.error;
    } else {
        clip = engine::loadAudioClip(file, &error);
    }
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->pcm16.size() * sizeof(std::int16_t), bytes);
    EXPECT_EQ(clip->pcm16.capacity(), clip->pcm16.size()) << "sized once, from the header";
    EXPECT_EQ(engine::pages::mappedBytes(), before + (c.mapped ? bytes : 0));
    EXPECT_EQ(engine::pages::peakMappedBytes(), before + (c.mapped ? bytes : 0))
        << "no copy on the way";
    clip.reset();
    EXPECT_EQ(engine::pages::mappedBytes(), before) << "given back at once";
}

INSTANTIATE_TEST_SUITE_P(Sizes, DecodedPages,
                         ::testing::Values(PagesCase{"SongHere", 60.0, false, true},
                                           PagesCase{"SongOnItsWorker", 60.0, true, true},
                                           PagesCase{"ShortSound", 0.5, false, false}),
                         [](const ::testing::TestParamInfo<PagesCase>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
