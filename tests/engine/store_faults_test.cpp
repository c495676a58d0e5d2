// Faults of the disk under the store. Damage that SQLite's quick look at a file misses: a store
// whose keys no longer stand in order (a few bytes of one key changed on the disk) reads as
// healthy, but a write into it lands where the next start cannot find it; such a file must be
// moved aside like any other damaged store. And a disk that is full before the store is ever
// made: the game plays on with its progress in memory and stores it once there is room.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "helpers/TempDir.h"
#include "platform/engine/Log.h"
#include "platform/engine/SqliteStore.h"

namespace {

namespace fs = std::filesystem;

struct Scratch {
    testhelp::TempDir folder{"faults"};
    const fs::path& dir = folder.path();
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

// As root, in a mount namespace of this test process: the mount vanishes with it.
bool smallTmpfs(const fs::path& at) {
    static const bool isolated = geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
                                 mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return isolated && mount("tmpfs", at.c_str(), "tmpfs", 0, "size=256k") == 0;
}

TEST(StoreFaults, ADiskFullBeforeTheFirstStartKeepsProgressInMemoryUntilThereIsRoom) {
    Scratch scratch;
    ASSERT_FALSE(scratch.dir.empty());
    const fs::path root = scratch.dir / "data";
    fs::create_directory(root);
    if (!smallTmpfs(root))
        GTEST_SKIP() << "a full disk needs a small tmpfs, which needs root and the right to mount";
    {
        std::ofstream filler(root / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), block.size()))
            filler.flush();
    }
    const fs::path file = root / "progress.db";
    engine::Log log;
    log.setEcho(false);
    {
        auto store = engine::SqliteStore::open(file, log);
        EXPECT_GE(log.count(engine::LogLevel::Error), 1u) << "the full disk is reported";
        const std::size_t reported = log.count(engine::LogLevel::Error);
        for (int i = 0; i < 30; ++i)
            store->setInt("Stars", 10 + i);
        store->setString("LastRewardTime", "2026-12-24T08:00:00.0000000+01:00");
        store->flush();
        EXPECT_EQ(store->getInt("Stars"), 39) << "the running game sees its progress";
        EXPECT_EQ(log.count(engine::LogLevel::Error), reported) << "no line per failed write";

        fs::remove(root / "filler");
        store->flush();
        EXPECT_EQ(store->pendingChanges(), 0u) << "stored once there is room";
    }
    log.clear();
    auto store = engine::SqliteStore::open(file, log);
    EXPECT_EQ(store->getInt("Stars", -1), 39);
    EXPECT_EQ(store->getString("LastRewardTime"), "2026-12-24T08:00:00.0000000+01:00");
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
    store.reset();
    umount2(root.c_str(), MNT_DETACH);
}

}  // namespace
