// The import off the game thread: progress that only moves forward while the caller keeps
// polling, the report handed over once, and a job given up half-way that stops and joins.
// Also built into velmora_thread_tests, under ThreadSanitizer.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SongFiles.h"
#include "helpers/TempDir.h"
#include "music/ImportJob.h"

namespace {

namespace fs = std::filesystem;

TEST(ImportJob, ReportsProgressWhileItRunsAndHandsTheReportOverOnce) {
    testhelp::TempDir dir("importjob");
    musictest::writeSong(dir / "a.wav", 100.0);
    musictest::writeText(dir / "b.wav", "not audio");
    musictest::writeSong(dir / "c.wav", 140.0, "Third");
    music::ImportJob job({dir / "a.wav", dir / "b.wav", dir / "c.wav"}, dir / "cache.json");
    EXPECT_EQ(job.total(), 3u);

    std::size_t last = 0;
    std::optional<music::ImportReport> report;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!job.finished() && std::chrono::steady_clock::now() < giveUp) {
        const music::ImportJob::Progress p = job.progress();
        EXPECT_GE(p.done, last);
        EXPECT_LE(p.done, p.total);
        last = p.done;
        // The job may finish between the loop's look and this one: a report handed over here
        // must come with the job finished, never before.
        report = job.take();
        if (report) {
            EXPECT_TRUE(job.finished()) << "no report before the end";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(job.finished());
    EXPECT_EQ(job.filesDone(), 3u);
    EXPECT_TRUE(job.progress().current.empty());

    if (!report) report = job.take();
    ASSERT_TRUE(report.has_value());
    ASSERT_EQ(report->songs.size(), 2u);
    EXPECT_EQ(report->songs[1].name, "Third");
    ASSERT_EQ(report->messages.size(), 1u);
    EXPECT_NE(report->messages[0].find("b.wav"), std::string::npos) << report->messages[0];
    EXPECT_EQ(report->analysed, 2);
    EXPECT_FALSE(job.take().has_value()) << "handed over once";
    EXPECT_TRUE(fs::exists(dir / "cache.json"));
}

// A job given up while its thread still decodes (the program quitting during an import) must
// stop and join before its members go: the sanitized builds catch a thread left touching them.
TEST(ImportJob, AJobGivenUpMidwayStopsAndJoins) {
    testhelp::TempDir dir("importjob");
    musictest::writeSong(dir / "a.wav", 100.0);
    musictest::writeSong(dir / "b.wav", 120.0);
    const std::vector<fs::path> files{dir / "a.wav", dir / "b.wav", dir / "a.wav"};
    for (int waitForFiles = 0; waitForFiles < 3; ++waitForFiles) {
        music::ImportJob job(files, dir / "cache.json");
        while (job.filesDone() < static_cast<std::size_t>(waitForFiles) && !job.finished())
            std::this_thread::yield();
    }
    music::SongCache cache(dir / "cache.json");
    std::string message;
    cache.load(&message);
    EXPECT_TRUE(message.empty()) << "a job stopped midway leaves a whole cache: " << message;
}

}  // namespace
