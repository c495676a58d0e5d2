// Damage that SQLite's quick look at a file misses: a store whose keys no longer stand in order
// (a few bytes of one key changed on the disk) reads as healthy, but a write into it lands where
// the next start cannot find it. Such a file must be moved aside like any other damaged store.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/SqliteStore.h"

namespace {

namespace fs = std::filesystem;

struct Scratch {
    fs::path dir;
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "velmora-faults-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(StoreFaults, AStoreWithItsKeysOutOfOrderIsMovedAsideAndWritesAfterItSurvive) {
    Scratch scratch;
    ASSERT_FALSE(scratch.dir.empty());
    const fs::path file = scratch.dir / "progress.db";
    engine::Log log;
    log.setEcho(false);
    {
        auto store = engine::SqliteStore::open(file, log);
        store->setString("LastRewardTime", "2026-12-23T21:15:00.0000000+01:00");
        store->setInt("Stars", 42);
        store->setFloat("bestTime", 12.75f);
        store->setInt("unlock1", 1);
        store->flush();
    }
    ASSERT_EQ(log.count(engine::LogLevel::Error), 0u);
    // "Stars" becomes "LastR" on the disk: same length, now out of order after "LastRewardTime".
    std::string bytes = bytesOf(file);
    const auto at = bytes.rfind("Starsint");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 5, "LastR");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

    {
        auto store = engine::SqliteStore::open(file, log);
        EXPECT_TRUE(log.contains(engine::LogLevel::Error, "moved aside")) << "damage not seen";
        store->setInt("Stars", 7);
        store->setString("LastRewardTime", "2026-12-24T08:00:00.0000000+01:00");
        store->deleteKey("unlock1");
        EXPECT_EQ(store->pendingChanges(), 0u);
    }
    bool movedAside = false;
    for (const auto& entry : fs::directory_iterator(scratch.dir))
        if (entry.path().filename().string().starts_with("progress.db.unreadable-") &&
            bytesOf(entry.path()) == bytes)
            movedAside = true;
    EXPECT_TRUE(movedAside) << "the damaged file is kept, unchanged, beside the fresh store";

    log.clear();
    auto store = engine::SqliteStore::open(file, log);
    EXPECT_EQ(store->getInt("Stars", -1), 7) << "a returned write was lost";
    EXPECT_EQ(store->getString("LastRewardTime"), "2026-12-24T08:00:00.0000000+01:00");
    EXPECT_FALSE(store->hasKey("unlock1"));
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
}

}  // namespace
