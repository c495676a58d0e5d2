/*
 * Finds the resource folder from the running executable's path, preferring an installed layout
 * over the build's folder.
 */
#include "audio/AssetLocation.h"

#include <system_error>

#ifndef VELMORA_ASSET_DIR
#define VELMORA_ASSET_DIR "assets"
#endif

namespace game {

std::filesystem::path assetDirFor(const std::filesystem::path& executable,
                                  const std::filesystem::path& built) {
    if (executable.empty()) return built;
    // For /opt/game/bin/velmora this gives /opt/game/share/velmora.
    const std::filesystem::path installed =
        executable.parent_path().parent_path() / "share" / "velmora";
    std::error_code ec;
    // With an error code, a failed check returns false instead of throwing, so it selects the
    // build's folder.
    return std::filesystem::is_directory(installed / "Songs", ec) ? installed : built;
}

std::filesystem::path defaultAssetDir() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return assetDirFor(ec ? std::filesystem::path() : self, VELMORA_ASSET_DIR);
}

}  // namespace game
