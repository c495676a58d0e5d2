// Where the program finds its songs: installed, at ../share/velmora beside its bin folder;
// anywhere else (a build folder, a prefix without songs), where the build put them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "audio/AssetLocation.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;

TEST(AssetLocationTest, AnInstalledProgramReadsItsPrefixAndAnyOtherTheBuildsFolder) {
    std::string pattern = (fs::temp_directory_path() / "velmora-assets-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    fs::create_directories(root / "usr/share/velmora/Songs");
    fs::create_directories(root / "usr/bin");
    fs::create_directories(root / "bare/share/velmora");  // no Songs folder: not an install
    fs::create_directories(root / "bare/bin");
    const fs::path built = "/build/assets";
    struct Case {
        fs::path executable;
        fs::path want;
    };
    const Case cases[] = {
        {root / "usr/bin/velmora", root / "usr/share/velmora"},
        {root / "bare/bin/velmora", built},
        {root / "build/release/velmora", built},
        {fs::path(), built},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::assetDirFor(c.executable, built), c.want) << c.executable;
    fs::remove_all(root);
}

}  // namespace
}  // namespace gametest
