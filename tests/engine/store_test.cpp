// The durable store: values and their types, reopening, crashes at any moment, files that are not
// ours, and directories that cannot be written.

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "helpers/TempDir.h"
#include "platform/engine/DataDirectory.h"
#include "platform/engine/Log.h"
#include "platform/engine/SqliteStore.h"
#include "platform/engine/Store.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::SqliteStore;

// A directory of its own for each test, removed afterwards.
struct TempDir : testhelp::TempDir {
    TempDir() : testhelp::TempDir("store") {}
};

// A file that is missing or cannot be opened reads as an empty string, just like an empty one, so
// a caller that must tell them apart asks fs::exists first.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. The length comes from the view, so NUL bytes are written too,
// and an empty view leaves a file of zero bytes.
void writeBytes(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Sorted because a directory iterator promises no order. A name sorts before the same name with
// something appended, so a moved store comes ahead of its own "-wal" and "-shm" files and can be
// taken with front().
std::vector<fs::path> filesStartingWith(const fs::path& dir, std::string_view prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

// Counts lines, not occurrences: an error line that names the text twice still counts once. The
// tests use it to demand exactly one report per fault.
std::size_t errorLinesMentioning(const Log& log, std::string_view text) {
    std::size_t n = 0;
    for (const auto& line : log.lines())
        if (line.level == LogLevel::Error && line.text.find(text) != std::string::npos) ++n;
    return n;
}

// The whole log as text, one line per entry with its level, to be printed when an expectation
// about the log fails.
std::string allLines(const Log& log) {
    std::string text;
    for (const auto& line : log.lines())
        text.append(Log::levelName(line.level)).append(": ").append(line.text).append("\n");
    return text;
}

std::string sqliteCheck(const fs::path& file, const char* pragma) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, pragma, -1, &s, nullptr) == SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW) {
                if (!result.empty()) result += "; ";
                result += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            }
        } else {
            result = sqlite3_errmsg(db);
        }
        sqlite3_finalize(s);
    } else {
        // SQLite normally hands back a connection even when opening fails, and the message is read
        // from it; the pointer is null only when it could not allocate one. For the same reason
        // the close below runs on both paths, and closing null does nothing.
        result = db ? sqlite3_errmsg(db) : "cannot open";
    }
    sqlite3_close(db);
    return result;
}

// Creates the file if it is absent and runs one or more statements separated by semicolons. The
// ASSERT returns from this helper alone, so a caller goes on after a failed open with the failure
// recorded.
void runSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    // The message was allocated by SQLite and has to go back through its own free; null, the case
    // without an error, is accepted.
    sqlite3_free(message);
    sqlite3_close(db);
}

// Gives a test an empty directory, a silent log and the path of a store that does not exist yet.
// Stores are locals of the test bodies, so they are closed before the log and the directory are
// destroyed.
class StoreFileTest : public ::testing::Test {
  protected:
    TempDir dir;
    Log log;
    fs::path file;

    void SetUp() override {
        ASSERT_FALSE(dir.path().empty()) << "no temporary directory";
        log.setEcho(false);
        file = dir.path() / "progress.db";
    }
    // Can be called repeatedly on the same path to imitate a restart. In `s = open()` the new
    // store is opened before the old one is destroyed, so a test that wants a true reopening
    // resets its pointer first.
    std::unique_ptr<SqliteStore> open() { return SqliteStore::open(file, log); }
};

// The contract every store keeps, the durable one and the one in memory alike.
class StoreContract : public ::testing::TestWithParam<bool> {
  protected:
    // The order of these members matters: they are destroyed in reverse, so the store closes while
    // its log and its directory still exist.
    TempDir dir;
    Log log;
    std::unique_ptr<engine::Store> store;

    void SetUp() override {
        log.setEcho(false);
        // The parameter picks the implementation: true for the SQLite store, false for the one in
        // memory. The tests then see nothing but the Store interface.
        if (GetParam())
            store = SqliteStore::open(dir.path() / "progress.db", log);
        else
            store = std::make_unique<engine::MemoryStore>();
    }
};

// A read with the wrong type is answered like a missing key: no conversion, no error line. The int
// 5 read as a float gives the caller's -1.0f, not 5.0f.
TEST_P(StoreContract, AbsentKeysAndOtherTypesGiveTheCallersDefault) {
    engine::Store& s = *store;
    EXPECT_EQ(s.getInt("missing"), 0);
    EXPECT_EQ(s.getInt("missing", 7), 7);
    EXPECT_EQ(s.getFloat("missing"), 0.0f);
    EXPECT_EQ(s.getFloat("missing", 2.5f), 2.5f);
    EXPECT_EQ(s.getString("missing"), "");
    EXPECT_EQ(s.getString("missing", "dflt"), "dflt");
    EXPECT_FALSE(s.hasKey("missing"));

    s.setInt("i", 5);
    s.setFloat("f", 1.5f);
    s.setString("s", "text");
    EXPECT_EQ(s.getFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(s.getString("i", "dflt"), "dflt");
    EXPECT_EQ(s.getInt("f", -1), -1);
    EXPECT_EQ(s.getString("f", "dflt"), "dflt");
    EXPECT_EQ(s.getInt("s", -1), -1);
    EXPECT_EQ(s.getFloat("s", -1.0f), -1.0f);
    // Read again with the right types, to show that the mismatched reads above changed nothing.
    EXPECT_EQ(s.getInt("i", -1), 5);
    EXPECT_EQ(s.getFloat("f"), 1.5f);
    EXPECT_EQ(s.getString("s"), "text");
    EXPECT_EQ(s.getInt("I", -1), -1) << "keys are case-sensitive";
    EXPECT_EQ(log.count(LogLevel::Error), 0u) << allLines(log);
}

TEST_P(StoreContract, OverwriteDeleteOneAndEraseAll) {
    engine::Store& s = *store;
    s.setInt("Stars", 3);
    s.setInt("Stars", 4);
    EXPECT_EQ(s.getInt("Stars"), 4);
    s.setString("Stars", "four");  // a new type replaces the old value
    EXPECT_EQ(s.getInt("Stars", -1), -1);
    EXPECT_EQ(s.getString("Stars"), "four");

    // One key is a prefix of the other, so a delete that matched more than the whole key would
    // take LastRewardTime with it.
    s.setInt("LastReward", 2);
    s.setString("LastRewardTime", "t");
    s.deleteKey("LastReward");
    // Deleting a key that was never set is allowed and must not log an error.
    s.deleteKey("never there");
    EXPECT_FALSE(s.hasKey("LastReward"));
    EXPECT_EQ(s.getInt("LastReward", 9), 9);
    EXPECT_TRUE(s.hasKey("LastRewardTime"));
    EXPECT_TRUE(s.hasKey("Stars"));

    s.deleteAll();
    EXPECT_FALSE(s.hasKey("Stars"));
    EXPECT_FALSE(s.hasKey("LastRewardTime"));
    // deleteAll empties the store but leaves it usable for further writes.
    s.setInt("after", 1);
    EXPECT_EQ(s.getInt("after"), 1);
    EXPECT_EQ(log.count(LogLevel::Error), 0u) << allLines(log);
}

// Keys come in byte order, where capitals precede small letters: "LastRewardTime", "Stars",
// "bestTime". An order that ignored case would put bestTime first. The deleted key must not be
// listed, and a key written twice appears once.
TEST_P(StoreContract, EntriesListWhatReadsWouldGiveInKeyOrder) {
    engine::Store& s = *store;
    EXPECT_TRUE(s.entries().empty());
    s.setInt("Stars", 3);
    s.setFloat("bestTime", -0.0f);
    s.setString("LastRewardTime", "2026-12-23T21:15:00.0000000+01:00");
    s.setInt("gone", 1);
    s.deleteKey("gone");
    s.setString("Stars", "replaced");  // the newest type wins
    const engine::StoreEntries all = s.entries();
    ASSERT_EQ(all.size(), 3u);
    auto it = all.begin();
    EXPECT_EQ(it->first, "LastRewardTime");
    EXPECT_EQ(std::get<std::string>(it->second), "2026-12-23T21:15:00.0000000+01:00");
    ++it;
    EXPECT_EQ(it->first, "Stars");
    EXPECT_EQ(std::get<std::string>(it->second), "replaced");
    ++it;
    EXPECT_EQ(it->first, "bestTime");
    // The sign bit is examined because -0.0f == 0.0f holds, so an ordinary comparison would not
    // notice a lost sign.
    EXPECT_TRUE(std::signbit(std::get<float>(it->second))) << "floats come back bit for bit";
    s.deleteAll();
    EXPECT_TRUE(s.entries().empty());
    EXPECT_EQ(log.count(LogLevel::Error), 0u) << allLines(log);
}

// The suffixes name the two runs in the test output, so a failure tells which store broke the
// contract.
INSTANTIATE_TEST_SUITE_P(Stores, StoreContract, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Sqlite" : "Memory"; });

// Writes awkward values, closes the store at the end of the inner scope and reads them through a
// second one, so the answers must come from the file and not from memory. Floats are compared by
// their bits, since a NaN is unequal even to itself and -0 equals 0.
TEST_F(StoreFileTest, ValuesComeBackExactlyAfterReopening) {
    const std::uint32_t floatBits[] = {
        0x00000000,  // 0
        0x80000000,  // -0
        0x00000001,  // smallest denormal
        0x807FFFFF,  // largest negative denormal
        0x00800000,  // smallest normal
        0x7F7FFFFF,  // largest float
        0xFF7FFFFF,  // most negative float
        0x7F800000,  // infinity
        0xFF800000,  // -infinity
        0x7FC00000,  // quiet NaN
        0x7FA5A5A5,  // signalling NaN with a payload
        0xFFC00001,  // negative NaN with a payload
        0x3EAAAAAB,  // 1/3
    };
    // Each pair is a key and its value; the last three make the key the awkward part. The text
    // with a NUL is built with an explicit length, because a plain literal would end at "a".
    const std::pair<std::string, std::string> texts[] = {
        {"empty", ""},
        {"quotes", "it's \"quoted\" `back` \\ ;"},
        {"sql", "x'); DROP TABLE entries; --"},
        {"unicode", "Ünïcødé ★ 日本語 🎵"},
        {"nul", std::string("a\0b", 3)},
        {"long", std::string(100000, 'z')},
        {"2026-12-23T21:15:00.0000000+01:00", "key with a date"},
        {"'; DELETE FROM entries; --", "a key that looks like SQL"},
        {"", "the empty key"},
    };
    const std::int32_t ints[] = {0, 1, -1, std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::min()};
    {
        auto s = open();
        for (std::size_t i = 0; i < std::size(floatBits); ++i)
            s->setFloat("f" + std::to_string(i), std::bit_cast<float>(floatBits[i]));
        for (const auto& [key, value] : texts)
            s->setString(key, value);
        for (std::size_t i = 0; i < std::size(ints); ++i)
            s->setInt("i" + std::to_string(i), ints[i]);
        s->setInt("deleted", 1);
        s->deleteKey("deleted");
    }
    auto s = open();
    for (std::size_t i = 0; i < std::size(floatBits); ++i) {
        SCOPED_TRACE(i);
        // The default 42.0f has none of the bit patterns listed above, so a missing or mistyped
        // entry cannot pass for a stored one. The texts and ints below use defaults chosen the
        // same way.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s->getFloat("f" + std::to_string(i), 42.0f)),
                  floatBits[i]);
    }
    for (const auto& [key, value] : texts) {
        SCOPED_TRACE(key);
        EXPECT_EQ(s->getString(key, "absent"), value);
    }
    for (std::size_t i = 0; i < std::size(ints); ++i)
        EXPECT_EQ(s->getInt("i" + std::to_string(i), 42), ints[i]);
    EXPECT_FALSE(s->hasKey("deleted"));
    EXPECT_EQ(log.count(LogLevel::Error), 0u) << allLines(log);

    s->deleteAll();
    // Closes the store before the next open, so that the emptiness seen afterwards was read from
    // the file.
    s.reset();
    s = open();
    EXPECT_FALSE(s->hasKey("f0"));
    EXPECT_FALSE(s->hasKey(""));
    EXPECT_EQ(sqliteCheck(file, "PRAGMA integrity_check"), "ok");
}

// The writes the child makes, in order: sixteen keys, whose type changes from write to write.
using Model = std::map<std::string, std::variant<std::int32_t, float, std::string>>;

// Performs write number `seq` on the store, on the model, or on both; a null pointer skips that
// side. Key and value depend on nothing but the number, so the parent can work out what the child
// wrote. As 16 and 3 share no factor, a key changes type each time it returns: k1 gets the float
// 1.5 at 1, the text "v17" at 17 and the int 33 at 33.
void applyWrite(std::uint32_t seq, engine::Store* store, Model* model) {
    const std::string key = "k" + std::to_string(seq % 16);
    switch (seq % 3) {
        case 0:
            if (store) store->setInt(key, static_cast<std::int32_t>(seq));
            if (model) (*model)[key] = static_cast<std::int32_t>(seq);
            break;
        case 1:
            if (store) store->setFloat(key, static_cast<float>(seq) + 0.5f);
            if (model) (*model)[key] = static_cast<float>(seq) + 0.5f;
            break;
        default:
            if (store) store->setString(key, "v" + std::to_string(seq));
            if (model) (*model)[key] = "v" + std::to_string(seq);
            break;
    }
}

// Replays writes 1 to `writes` into an empty model, later ones replacing earlier ones under the
// same key. Numbering starts at 1, so zero writes give an empty model.
Model modelAfter(std::uint32_t writes) {
    Model m;
    for (std::uint32_t seq = 1; seq <= writes; ++seq)
        applyWrite(seq, nullptr, &m);
    return m;
}

bool holds(engine::Store& store, const Model& model) {
    for (int k = 0; k < 16; ++k) {
        const std::string key = "k" + std::to_string(k);
        const auto it = model.find(key);
        if (it == model.end()) {
            if (store.hasKey(key)) return false;
            continue;
        }
        if (const auto* i = std::get_if<std::int32_t>(&it->second)) {
            if (store.getInt(key, -1) != *i) return false;
        } else if (const auto* f = std::get_if<float>(&it->second)) {
            if (store.getFloat(key, -1.0f) != *f) return false;
        } else if (store.getString(key, "absent") != std::get<std::string>(it->second)) {
            return false;
        }
    }
    return true;
}

// The body of the forked child. A number goes into the pipe only after its write has returned, so
// each number the parent reads stands for a write that must survive. Four bytes are far below the
// size up to which pipe writes are atomic, so a kill leaves no half number behind.
[[noreturn]] void writeUntilKilled(const fs::path& file, int reportFd) {
    Log log;
    log.setEcho(false);
    auto store = SqliteStore::open(file, log);
    for (std::uint32_t seq = 1; seq < 50'000'000; ++seq) {
        applyWrite(seq, store.get(), nullptr);
        if (seq % 37 == 0) store->flush();  // some kills land in a checkpoint
        if (write(reportFd, &seq, sizeof seq) != sizeof seq) break;
    }
    // Leaves without running the exit handlers and stream flushes inherited from the parent's test
    // process. Getting here counts as a failure, since the parent insists on a death by SIGKILL.
    _exit(0);
}

TEST_F(StoreFileTest, EveryReturnedWriteSurvivesAKillAtAnyMoment) {
    for (const std::uint32_t seed : {11u, 22u, 33u, 44u, 55u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::error_code ec;
        // Each seed starts without a store. The journal files go too, so nothing from the previous
        // round can be recovered into the new one.
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(file.string() + suffix, ec);
        std::mt19937 random(seed);
        // Between 1 and 150 milliseconds, drawn from the seed so that a round can be repeated with
        // the same delay; where the kill lands still depends on the scheduler.
        const auto killAfter =
            std::chrono::microseconds(std::uniform_int_distribution<int>(1000, 150000)(random));

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            writeUntilKilled(file, fds[1]);
        }
        // The parent must drop its copy of the write end. While any copy is open, the draining
        // loop after the kill would wait for more data instead of seeing the end of the pipe.
        close(fds[1]);

        // Wait for the first returned write, then let the child run for the seeded time.
        std::uint32_t reported = 0;
        std::uint32_t seq = 0;
        // Blocks until the first number arrives, so the delay starts after the store has been
        // opened and one write has returned. If the child dies before that, the read gives 0 and
        // `started` stays false.
        const bool started = read(fds[0], &seq, sizeof seq) == sizeof seq;
        if (started) reported = seq;
        std::this_thread::sleep_for(killAfter);
        kill(child, SIGKILL);
        int status = 0;
        // Besides collecting the status, this makes sure the child is gone and its file locks
        // released before the store is examined.
        waitpid(child, &status, 0);
        // Numbers already in the pipe outlive the child. They come in the order written, so the
        // last one read is the highest confirmed write.
        while (read(fds[0], &seq, sizeof seq) == sizeof seq)
            reported = seq;
        close(fds[0]);
        // Checked only now, when the child is reaped and the pipe closed, so that a failing round
        // leaves neither behind.
        ASSERT_TRUE(started) << "the child wrote nothing";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended before it was killed";

        EXPECT_EQ(sqliteCheck(file, "PRAGMA integrity_check"), "ok");
        log.clear();
        auto store = open();
        EXPECT_EQ(log.count(LogLevel::Error), 0u) << allLines(log);
        // The write after the last report may have returned too, just before the kill.
        EXPECT_TRUE(holds(*store, modelAfter(reported)) || holds(*store, modelAfter(reported + 1)))
            << "after " << reported << " reported writes";
    }
}

// A way of leaving something foreign at the store's path. `name` becomes part of the test's name,
// so it must be unique and made of letters, digits or underscores; `make` receives the path and
// writes there.
struct Intruder {
    const char* name;
    std::function<void(const fs::path&)> make;
};

class NotOurFile : public StoreFileTest, public ::testing::WithParamInterface<Intruder> {};

// Opens a store over each intruder and expects three things: the old files kept byte for byte
// under a new name, a single error line naming the old path and the new one, and a fresh store
// that saves durably.
TEST_P(NotOurFile, IsMovedAsideUnchangedAndAFreshStoreStarts) {
    GetParam().make(file);
    // Taken before the open, and only of files that exist, so its size is also the number of files
    // expected to be moved: one for plain garbage, three for garbage with journals.
    const std::map<std::string, std::string> before = [&] {
        std::map<std::string, std::string> bytes;
        for (const char* suffix : {"", "-wal", "-shm"})
            if (fs::exists(file.string() + suffix))
                bytes[suffix] = readBytes(file.string() + suffix);
        return bytes;
    }();
    ASSERT_FALSE(before.at("").empty());

    auto store = open();
    const auto aside = filesStartingWith(dir.path(), "progress.db.unreadable-");
    ASSERT_FALSE(aside.empty()) << allLines(log);
    // The list is sorted, so this is the main file; its journals must carry the same new name with
    // their old suffixes appended.
    const fs::path moved = aside.front();
    EXPECT_EQ(aside.size(), before.size()) << "the file and each of its journal files";
    for (const auto& [suffix, bytes] : before)
        EXPECT_EQ(readBytes(moved.string() + suffix), bytes) << "progress.db" << suffix;
    EXPECT_EQ(errorLinesMentioning(log, file.string()), 1u) << allLines(log);
    EXPECT_TRUE(log.contains(LogLevel::Error, moved.string())) << allLines(log);

    store->setInt("Stars", 8);
    EXPECT_EQ(store->getInt("Stars"), 8);
    EXPECT_EQ(store->pendingChanges(), 0u);
    store.reset();
    log.clear();
    store = open();
    EXPECT_EQ(store->getInt("Stars"), 8);
    EXPECT_EQ(log.count(LogLevel::Error), 0u) << allLines(log);
    // The second open found its own store and moved nothing further aside.
    EXPECT_EQ(filesStartingWith(dir.path(), "progress.db.unreadable-").size(), before.size());
}

INSTANTIATE_TEST_SUITE_P(
    Files, NotOurFile,
    ::testing::Values(Intruder{"Garbage",
                               [](const fs::path& f) {
                                   writeBytes(f, "these are not the bytes of a store");
                               }},
                      Intruder{"GarbageWithJournalFiles",
                               [](const fs::path& f) {
                                   writeBytes(f, std::string(5000, '\x5a'));
                                   writeBytes(f.string() + "-wal", "wal bytes");
                                   writeBytes(f.string() + "-shm", "shm bytes");
                               }},
                      Intruder{"AnotherProgramsDatabase",
                               [](const fs::path& f) {
                                   // A sound SQLite database that opens without error, so it can
                                   // be told from a store only by what it contains.
                                   runSql(f,
                                          "CREATE TABLE scores (name TEXT, points INTEGER);"
                                          "INSERT INTO scores VALUES ('ann', 12);");
                               }},
                      Intruder{"OurTableNameLaidOutOtherwise",
                               [](const fs::path& f) {
                                   runSql(f,
                                          "PRAGMA application_id = 1447841106;"
                                          "CREATE TABLE entries (name TEXT, data BLOB);");
                               }},
                      Intruder{"DamagedStore",
                               [](const fs::path& f) {
                                   {
                                       Log quiet;
                                       quiet.setEcho(false);
                                       // The enclosing scope closes this store before its bytes
                                       // are read and altered. 400 texts of 200 bytes make 80,000
                                       // bytes, well beyond the 24,576 demanded below.
                                       auto s = SqliteStore::open(f, quiet);
                                       for (int i = 0; i < 400; ++i)
                                           s->setString("key" + std::to_string(i),
                                                        std::string(200, 'a' + i % 26));
                                   }
                                   // Scribble over the middle of the file, past the header page.
                                   std::string bytes = readBytes(f);
                                   // Makes sure that the bytes overwritten next, 12,288 up to
                                   // 12,888, lie inside the file.
                                   ASSERT_GT(bytes.size(), 6u * 4096u);
                                   for (std::size_t i = 3 * 4096; i < 3 * 4096 + 600; ++i)
                                       bytes[i] = '\xff';
                                   writeBytes(f, bytes);
                               }}),
    [](const auto& p) { return std::string(p.param.name); });

// SQLite treats a file of zero bytes as a new, empty database, so this is neither damage nor a
// foreign file and nothing is moved aside.
TEST_F(StoreFileTest, AnEmptyFileIsTakenAsAFreshStore) {
    writeBytes(file, "");  // left by a crash before the first write ever committed
    auto store = open();
    store->setInt("Stars", 1);
    EXPECT_EQ(store->getInt("Stars"), 1);
    EXPECT_TRUE(filesStartingWith(dir.path(), "progress.db.unreadable-").empty());
    EXPECT_EQ(log.count(LogLevel::Error), 0u) << allLines(log);
}

// Mounts for the tests below. As root they live in a mount namespace of this test process, so
// they vanish with it even when a test dies half-way.
bool privateMountNamespace() {
    // Static, so the namespace is made once per process and later calls reuse the result. The
    // order counts: the recursive change to private mounts comes after unshare, so it affects this
    // process's copy of the mount table, and mounts made later do not spread back to the system's.
    static const bool ok = geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
                           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return ok;
}

bool mountTmpfs(const fs::path& at, const char* options) {
    return mount("tmpfs", at.c_str(), "tmpfs", 0, options) == 0;
}

// Takes two steps because Linux ignores the read-only flag on the call that creates a bind mount;
// it takes effect when the bind is remounted.
bool makeReadOnly(const fs::path& dir) {
    return mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// Puts the store in a subdirectory that can be locked or filled, while the temporary directory
// around it stays writable. Whatever a test does to `root` is undone in TearDown, also after a
// skip or a failed assertion.
class UnwritableStore : public StoreFileTest {
  protected:
    fs::path root;  // a tmpfs when running as root
    std::vector<fs::path> mounts;

    void SetUp() override {
        StoreFileTest::SetUp();
        root = dir.path() / "data";
        fs::create_directory(root);
        file = root / "progress.db";
    }
    void TearDown() override {
        // Newest mount first, since a later one may cover an earlier one. This happens before the
        // temporary directory is deleted; the detaching form succeeds even while something still
        // uses the mount.
        for (auto it = mounts.rbegin(); it != mounts.rend(); ++it)
            umount2(it->c_str(), MNT_DETACH);
        std::error_code ec;
        // Without write permission on `root` its contents could not be deleted afterwards. The
        // error code is ignored, so a failure here does not throw out of TearDown.
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    }
    // Turns `root` read-only: a read-only bind mount as root (where permissions do not stop
    // writes), permissions otherwise. False when neither can be arranged.
    bool lockRoot(std::string& why) {
        if (geteuid() == 0) {
            if (!privateMountNamespace() || !makeReadOnly(root)) {
                why = "running as root without the right to mount";
                return false;
            }
            // Recorded so that unlockRoot or TearDown can take the mount away again.
            mounts.push_back(root);
            return true;
        }
        fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec);
        // Asks the system instead of relying on the mode bits, because a process with extra
        // privileges can write in spite of them.
        if (access(root.c_str(), W_OK) == 0) {
            why = "the directory stays writable after chmod";
            return false;
        }
        return true;
    }
    // Undoes lockRoot by whichever means it used. The mount is removed from the list so that
    // TearDown does not unmount it a second time.
    void unlockRoot() {
        if (!mounts.empty()) {
            umount2(mounts.back().c_str(), MNT_DETACH);
            mounts.pop_back();
        } else {
            fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
        }
    }
};

TEST_F(UnwritableStore, ReadOnlyDirectoryKeepsReadingAndHoldsChangesInMemory) {
    {
        // Saved and closed while the directory is still writable, so there is progress on the disk
        // to be read after the lock.
        auto s = open();
        s->setInt("Stars", 12);
        s->setString("LastRewardTime", "2026-12-23T21:15:00.0000000+01:00");
    }
    std::string why;
    if (!lockRoot(why)) GTEST_SKIP() << "cannot make a read-only directory: " << why;

    auto store = open();
    EXPECT_EQ(store->getInt("Stars"), 12) << "the saved progress is still read";
    EXPECT_EQ(store->getString("LastRewardTime"), "2026-12-23T21:15:00.0000000+01:00");
    EXPECT_EQ(errorLinesMentioning(log, file.string()), 1u) << allLines(log);
    EXPECT_TRUE(log.contains(LogLevel::Error, "will not survive")) << allLines(log);

    for (int i = 0; i < 50; ++i)
        store->setInt("Stars", 13 + i);
    store->deleteKey("LastRewardTime");
    store->setFloat("bestTime", 9.5f);
    store->flush();
    EXPECT_EQ(store->getInt("Stars"), 62) << "the running game sees its changes";
    EXPECT_FALSE(store->hasKey("LastRewardTime"));
    EXPECT_EQ(store->getFloat("bestTime"), 9.5f);
    // Pending changes are counted by key, not by call: fifty writes to Stars are one, the deletion
    // of LastRewardTime is the second and bestTime the third. The last value of Stars is 13 + 49 =
    // 62.
    EXPECT_EQ(store->pendingChanges(), 3u);
    const engine::StoreEntries all = store->entries();
    // Stars and bestTime. The row of LastRewardTime is still in the file, but the deletion held in
    // memory hides it.
    EXPECT_EQ(all.size(), 2u) << "the entries show the changes held in memory";
    EXPECT_EQ(std::get<std::int32_t>(all.at("Stars")), 62);
    EXPECT_EQ(std::get<float>(all.at("bestTime")), 9.5f);
    EXPECT_LE(log.lines().size(), 3u) << "no line per failed write\n" << allLines(log);
    EXPECT_TRUE(filesStartingWith(root, "progress.db.unreadable-").empty());

    // The store is closed while the directory is still locked, so it has no writable moment in
    // which to save what it holds; the reopened one must give 12, not 62.
    store.reset();
    unlockRoot();
    log.clear();
    store = open();
    EXPECT_EQ(store->getInt("Stars"), 12) << "as the log said, the changes did not survive";
    EXPECT_EQ(log.count(LogLevel::Error), 0u) << allLines(log);
}

// Here there is no earlier file to read, so the store begins empty, keeps both values in memory
// and must not leave a file behind.
TEST_F(UnwritableStore, NoStoreInAReadOnlyDirectoryRunsInMemory) {
    std::string why;
    if (!lockRoot(why)) GTEST_SKIP() << "cannot make a read-only directory: " << why;
    auto store = open();
    EXPECT_EQ(errorLinesMentioning(log, file.string()), 1u) << allLines(log);
    store->setInt("Stars", 3);
    store->setInt("unlock0", 1);
    store->flush();
    EXPECT_EQ(store->getInt("Stars"), 3);
    EXPECT_EQ(store->getInt("unlock0"), 1);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(UnwritableStore, FullDiskIsReportedOnceAndChangesAreStoredWhenThereIsRoomAgain) {
    if (!privateMountNamespace() || !mountTmpfs(root, "size=1m"))
        GTEST_SKIP() << "a full disk needs a small tmpfs, which needs root and the right to mount";
    mounts.push_back(root);

    auto store = open();
    // Stored while there is still room, so the fault strikes a store that was already working.
    store->setInt("Stars", 5);
    store->flush();
    ASSERT_EQ(log.count(LogLevel::Error), 0u) << allLines(log);

    // Fill the disk.
    {
        std::ofstream filler(root / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        // Flushing after each block brings the full disk to light at once: the stream turns bad
        // and the next write ends the loop.
        while (filler.write(block.data(), block.size()))
            filler.flush();
    }
    // Large values need new pages, which no longer fit.
    const std::string big(64 * 1024, 'b');
    int written = 0;
    // Stops at the first reported error. The limit is ample, as 64 values of 64 KiB are 4 MiB on a
    // 1 MiB disk. `written` includes the value that failed, so the reads below demand that one as
    // well.
    while (written < 64 && log.count(LogLevel::Error) == 0)
        store->setString("big" + std::to_string(written++), big);
    ASSERT_EQ(errorLinesMentioning(log, file.string()), 1u) << "the full disk is reported\n"
                                                            << allLines(log);
    // Forty more writes during the fault, ending at 6 + 39 = 45, to show that the running value
    // stays current and no second error is logged.
    for (int i = 0; i < 40; ++i)
        store->setInt("Stars", 6 + i);
    store->flush();

    EXPECT_EQ(store->getInt("Stars"), 45) << "the running game sees its changes";
    for (int i = 0; i < written; ++i)
        EXPECT_EQ(store->getString("big" + std::to_string(i)), big);
    EXPECT_GT(store->pendingChanges(), 0u);
    EXPECT_EQ(log.count(LogLevel::Error), 1u) << allLines(log);
    EXPECT_LE(log.lines().size(), 3u) << "no line per failed write\n" << allLines(log);

    // Room again: the next flush stores what was held in memory.
    fs::remove(root / "filler");
    // No new value is set before this: flush itself has to retry what is pending.
    store->flush();
    EXPECT_EQ(store->pendingChanges(), 0u) << allLines(log);
    EXPECT_TRUE(log.contains(LogLevel::Info, "now stored")) << allLines(log);
    // Closed and opened again, so the values below are read from the disk and not from the memory
    // that held them during the fault.
    store.reset();
    store = open();
    EXPECT_EQ(store->getInt("Stars"), 45);
    for (int i = 0; i < written; ++i)
        EXPECT_EQ(store->getString("big" + std::to_string(i)), big);
    EXPECT_EQ(sqliteCheck(file, "PRAGMA integrity_check"), "ok");
}

// The override is used exactly as given, while the other two get a subdirectory appended. An XDG
// path counts only if it is absolute, so "relative/xdg" falls through to the home directory. With
// nothing to go by the result is an empty path.
TEST(DataDirectory, OverrideThenXdgThenHome) {
    struct Case {
        // An empty string means no override. The next two may be null, which stands for an unset
        // variable; an empty xdg is treated the same way.
        const char* overrideDir;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/games/save", "/xdg", "/home/ann", "/games/save"},
        {"", "/xdg", "/home/ann", "/xdg/velmora"},
        {"", "relative/xdg", "/home/ann", "/home/ann/.local/share/velmora"},
        {"", "", "/home/ann", "/home/ann/.local/share/velmora"},
        {"", nullptr, "/home/ann", "/home/ann/.local/share/velmora"},
        {"", nullptr, nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::chooseDataDirectory(c.overrideDir, c.xdg, c.home), fs::path(c.expected))
            << c.overrideDir << " | " << (c.xdg ? c.xdg : "(unset)");
}

TEST(DataDirectory, IsCreatedWithItsParents) {
    TempDir dir;
    Log log;
    log.setEcho(false);
    // Neither "a" nor "b" exists, so creating just the last level would fail.
    const fs::path wanted = dir.path() / "a" / "b";
    EXPECT_EQ(engine::dataDirectory(wanted, log), wanted);
    EXPECT_TRUE(fs::is_directory(wanted));
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

}  // namespace
