/*
 * Finds the directory for the player's data and creates it. The choice itself depends only on its
 * arguments, while dataDirectory() gathers those from the environment, falls back to the password
 * database for the home, and to a relative directory when nothing is known. Failures go to the
 * log, and a path is returned in each case.
 */
#include "platform/engine/DataDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "platform/engine/Log.h"

namespace engine {

std::filesystem::path chooseDataDirectory(const std::filesystem::path& overrideDir,
                                          const char* xdgDataHome, const char* home) {
    if (!overrideDir.empty()) return overrideDir;
    if (xdgDataHome && *xdgDataHome && std::filesystem::path(xdgDataHome).is_absolute())
        return std::filesystem::path(xdgDataHome) / "velmora";
    // An empty home counts as unset, so a failed lookup can be passed in as "".
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "velmora";
    return {};
}

namespace {

std::string homeFromPasswordDatabase() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system sets no limit, hence the default size.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is a success with a null result, so both must be checked.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    // The text lies in the local buffer; returning a std::string copies it before the buffer goes.
    return found->pw_dir;
}

}  // namespace

std::filesystem::path dataDirectory(const std::filesystem::path& overrideDir, Log& log) {
    const char* home = std::getenv("HOME");
    // Declared out here because `home` may point into it until the choice is made.
    std::string fallbackHome;
    if (!home || !*home) {
        fallbackHome = homeFromPasswordDatabase();
        home = fallbackHome.c_str();
    }
    std::filesystem::path dir =
        chooseDataDirectory(overrideDir, std::getenv("XDG_DATA_HOME"), home);
    if (dir.empty()) {
        dir = "velmora-data";
        log.warning("[Data] No home directory is known; the game's data goes to \"" + dir.string() +
                    "\" in the current directory.");
    }
    // With an error code the call reports failure instead of throwing; a directory that already
    // exists is no error.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        log.error("[Data] Could not create the data directory \"" + dir.string() +
                  "\": " + ec.message() + ".");
    return dir;
}

}  // namespace engine
