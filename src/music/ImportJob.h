#pragma once
// An import run off the game thread, so the window keeps drawing while new songs are decoded and
// analysed: the job hashes, decodes and analyses on a thread of its own (the cache is read and
// written there too), and the game thread polls it each frame for its progress and, once it is
// done, takes its report. Nothing is shared but what the mutex guards and the two flags.

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "music/SongImport.h"

namespace music {

class ImportJob {
  public:
    // Starts the import of `files` through the cache in `cacheFile` (empty: in memory).
    ImportJob(std::vector<std::filesystem::path> files, std::filesystem::path cacheFile);
    // Stops before the next file and waits for the one under way.
    ~ImportJob();
    ImportJob(const ImportJob&) = delete;
    ImportJob& operator=(const ImportJob&) = delete;

    struct Progress {
        std::size_t done = 0;   // files finished
        std::size_t total = 0;  // files to look at
        std::string current;    // the file under way, displayable; empty once finished
    };
    Progress progress() const;
    std::size_t filesDone() const { return done_.load(std::memory_order_acquire); }
    std::size_t total() const { return total_; }
    bool finished() const { return finished_.load(std::memory_order_acquire); }
    // The report, once finished, the first time it is asked for; nothing before or after.
    std::optional<ImportReport> take();

  private:
    void run(std::vector<std::filesystem::path> files, std::filesystem::path cacheFile);

    const std::size_t total_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::atomic<std::size_t> done_{0};
    mutable std::mutex mutex_;
    std::string current_;                 // guarded by mutex_
    std::optional<ImportReport> report_;  // guarded by mutex_
    bool taken_ = false;                  // guarded by mutex_
    std::thread thread_;                  // last: started once everything above is made
};

}  // namespace music
