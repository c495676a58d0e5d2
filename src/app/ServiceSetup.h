#pragma once
// The outside services of the program: the analytics file, the leaderboards and, for the desktop,
// the real URL opener, installed once before the first engine runs. What is not installed stays
// on its in-memory stand-in (tests, and runs with no data directory).

#include <filesystem>
#include <string>

namespace engine {
class Log;
}

namespace app {

struct ServiceOptions {
    // Hand web addresses to the desktop's opener instead of only recording them.
    bool desktopUrlOpener = false;
};

// `analytics.jsonl` and `leaderboards.db` in `dataDir` (both in memory when it is empty); problems
// opening them are reported in `log`, which must outlive the call only. Calling it again
// replaces what an earlier call installed.
void installServices(const std::filesystem::path& dataDir, engine::Log& log,
                     const ServiceOptions& options = {});
// The same for the --data-dir option's value (empty: the XDG data directory), reported on stderr.
void installServices(const std::string& dataDirOption, const ServiceOptions& options = {});
// Back to the in-memory stand-ins, the files closed.
void uninstallServices();

}  // namespace app
