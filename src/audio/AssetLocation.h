#pragma once
// Where the program's resource folders (Songs) lie. Installed (`cmake --install`), they sit at
// ../share/velmora beside the program's bin folder, wherever the prefix is; a program run from
// its build folder reads them where the build put them (VELMORA_ASSET_DIR).

#include <filesystem>

namespace game {

// The installed folder for a program at `executable` when it holds a Songs folder, else `built`.
std::filesystem::path assetDirFor(const std::filesystem::path& executable,
                                  const std::filesystem::path& built);

// assetDirFor this process (/proc/self/exe) and the build's folder.
std::filesystem::path defaultAssetDir();

}  // namespace game
