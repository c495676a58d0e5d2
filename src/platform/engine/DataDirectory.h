#pragma once
// Where the player's data lives: the store file, and what the simulated services keep.

#include <filesystem>
#include <string_view>

namespace engine {

class Log;

// The store file inside the data directory.
inline constexpr std::string_view kStoreFileName = "progress.db";

// `overrideDir` when it is given (the --data-dir option), else $XDG_DATA_HOME/velmora when that
// is an absolute path (the XDG rule: a relative one is ignored), else ~/.local/share/velmora.
// Empty when none of them is known.
std::filesystem::path chooseDataDirectory(const std::filesystem::path& overrideDir,
                                          const char* xdgDataHome, const char* home);

// The same from the environment (the password database when $HOME is unset), created if
// missing. A directory that cannot be made is reported in the log and returned anyway: the store
// then says it cannot write there and keeps the session's progress in memory.
std::filesystem::path dataDirectory(const std::filesystem::path& overrideDir, Log& log);

}  // namespace engine
