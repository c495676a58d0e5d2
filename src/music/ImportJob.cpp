/*
 * Runs importSongs on a worker thread and passes its progress and final report to the polling
 * thread. The file name and the report travel under the mutex, the counts and the finished flag as
 * atomics.
 */
#include "music/ImportJob.h"

namespace music {

ImportJob::ImportJob(std::vector<std::filesystem::path> files, std::filesystem::path cacheFile)
    : total_(files.size()),
      thread_(&ImportJob::run, this, std::move(files), std::move(cacheFile)) {}

ImportJob::~ImportJob() {
    // Relaxed is enough: the flag carries no other data, and the join does the synchronising.
    stop_.store(true, std::memory_order_relaxed);
    if (thread_.joinable()) thread_.join();
}

void ImportJob::run(std::vector<std::filesystem::path> files, std::filesystem::path cacheFile) {
    SongCache cache(std::move(cacheFile));
    std::string message;
    cache.load(&message);
    ImportReport report = importSongs(
        files, cache,
        [this](std::size_t index, const std::filesystem::path& file) {
            // The index of the file about to start is also the number already dealt with.
            done_.store(index, std::memory_order_release);
            const std::lock_guard<std::mutex> lock(mutex_);
            current_ = displayable(file.filename().string());
        },
        &stop_);
    // A damaged cache set aside is said first, as a synchronous import says it.
    if (!message.empty()) report.messages.insert(report.messages.begin(), message);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        current_.clear();
        report_ = std::move(report);
    }
    done_.store(total_, std::memory_order_release);
    // Set last, so whoever reads true finds the report stored and the count full.
    finished_.store(true, std::memory_order_release);
}

ImportJob::Progress ImportJob::progress() const {
    Progress p;
    p.total = total_;
    p.done = done_.load(std::memory_order_acquire);
    const std::lock_guard<std::mutex> lock(mutex_);
    p.current = current_;
    return p;
}

std::optional<ImportReport> ImportJob::take() {
    if (!finished()) return std::nullopt;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (taken_ || !report_) return std::nullopt;
    taken_ = true;
    // A moved-from optional still holds a value, hence the reset.
    std::optional<ImportReport> out = std::move(report_);
    report_.reset();
    return out;
}

}  // namespace music
