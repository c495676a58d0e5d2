// The store's open path on arbitrary bytes: the bytes become progress.db (and, after a marker
// line, its -wal file), the store opens them, reads and writes a few keys, flushes and closes.
// Beyond not crashing, it must keep its two promises: a file it cannot use is moved aside exactly
// as it was found, and a write it reports as stored is there when the store is opened again.

#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzFiles.h"
#include "platform/engine/Log.h"
#include "platform/engine/SqliteStore.h"

namespace {

constexpr std::string_view kWalMarker = "\n--wal--\n";
constexpr std::string_view kRewardTime = "2026-12-23T21:15:00.0000000+01:00";

std::string everyLine(const engine::Log& log) {
    std::string text;
    for (const auto& line : log.lines())
        text.append(line.text).append("\n");
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::fs::path;
    fuzz::emptyScratchDir();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string_view db = bytes;
    std::string_view wal;
    if (const auto at = bytes.find(kWalMarker); at != std::string_view::npos) {
        db = bytes.substr(0, at);
        wal = bytes.substr(at + kWalMarker.size());
    }
    const path dir = fuzz::scratchDir();
    const path file = dir / "progress.db";
    fuzz::writeFile(file, db);
    if (!wal.empty()) fuzz::writeFile(path(file.string() + "-wal"), wal);

    engine::Log log;
    log.setEcho(false);
    std::int32_t stars = 0;
    bool stored = false;
    {
        auto store = engine::SqliteStore::open(file, log);
        // Wraps instead of overflowing: any saved count must do.
        stars = static_cast<std::int32_t>(static_cast<std::uint32_t>(store->getInt("Stars")) + 1u);
        (void)store->getFloat("bestTime");
        (void)store->getString("LastRewardTime");
        (void)store->hasKey("unlock1");
        store->setInt("Stars", stars);
        store->setString("LastRewardTime", kRewardTime);
        store->deleteKey("unlock1");
        store->flush();
        stored = store->pendingChanges() == 0;
    }

    // Whatever was moved aside is the input, byte for byte.
    for (const auto& entry : fuzz::fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("progress.db.unreadable-")) continue;
        std::string_view expected = db;
        if (name.ends_with("-wal"))
            expected = wal;
        else if (name.ends_with("-shm"))
            continue;  // made by SQLite itself when it looked at the file
        if (fuzz::readFile(entry.path()) != expected)
            fuzz::broken("the file moved aside as " + name + " differs from what was there");
    }

    if (stored) {
        engine::Log again;
        again.setEcho(false);
        auto store = engine::SqliteStore::open(file, again);
        if (store->getInt("Stars") != stars || store->getString("LastRewardTime") != kRewardTime ||
            store->hasKey("unlock1"))
            fuzz::broken("a write the store reported as stored is not there after reopening\n" +
                         everyLine(log) + everyLine(again));
        if (again.count(engine::LogLevel::Error) != 0)
            fuzz::broken("the store it wrote cannot be opened cleanly\n" + everyLine(again));
    }
    return 0;
}
