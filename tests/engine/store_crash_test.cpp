// The store under SIGKILL: a separate program (tests/helpers/store_writer.cpp) saves progress the
// way the game does and says which of its writes have returned; it is killed at seeded random
// moments, hundreds of times, from its start-up and the store's creation through writes and
// flushes. After every kill the store must open without complaint, pass SQLite's integrity check
// and hold every write that had returned, and nothing else.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "helpers/StoreIntegrity.h"
#include "helpers/TempDir.h"
#include "platform/engine/Log.h"
#include "platform/engine/SqliteStore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Every key the writer touches.
std::vector<std::string> writerKeys() {
    std::vector<std::string> keys = {"Stars", "bestTime", "LastReward", "LastRewardTime", "note"};
    for (int i = 0; i < 4; ++i)
        keys.push_back("BestScore" + std::to_string(i));
    for (int i = 0; i < 8; ++i)
        keys.push_back("unlock" + std::to_string(i));
    for (int i = 0; i < 3; ++i)
        keys.push_back("tutorial" + std::to_string(i));
    return keys;
}

struct Deleted {
    friend bool operator==(Deleted, Deleted) = default;
};
using Value = std::variant<Deleted, std::int32_t, std::uint32_t /* float bits */, std::string>;

std::string describe(const Value& v) {
    if (std::holds_alternative<Deleted>(v)) return "(absent)";
    if (const auto* i = std::get_if<std::int32_t>(&v)) return "int " + std::to_string(*i);
    if (const auto* f = std::get_if<std::uint32_t>(&v))
        return "float " + std::to_string(std::bit_cast<float>(*f));
    const std::string& s = std::get<std::string>(v);
    return "\"" + s.substr(0, 60) + (s.size() > 60 ? "…\"" : "\"");
}

// What the store holds under `key`, in the writer's terms: the type is the one it used for it.
Value readBack(engine::Store& store, const std::string& key) {
    if (!store.hasKey(key)) return Deleted{};
    if (key == "bestTime") return std::bit_cast<std::uint32_t>(store.getFloat(key, -1.0f));
    if (key == "LastRewardTime" || key == "note") return store.getString(key, "(not a text)");
    return store.getInt(key, -999);
}

// The writer's report, read line by line; an unfinished last line is a write not yet begun.
struct Report {
    std::string partial;
    bool opened = false;
    std::uint64_t lastSeq = 0;
    std::uint64_t returned = 0;  // writes and flushes that returned in this run
    std::map<std::string, Value> confirmed;
    std::optional<std::pair<std::string, Value>> inFlight;

    void feed(std::string_view bytes) {
        partial.append(bytes);
        std::size_t start = 0;
        for (std::size_t end; (end = partial.find('\n', start)) != std::string::npos;
             start = end + 1)
            line(std::string_view(partial).substr(start, end - start));
        partial.erase(0, start);
    }
    void line(std::string_view text) {
        if (text == "open") {
            opened = true;
            return;
        }
        std::istringstream in{std::string(text)};
        char kind = 0;
        std::uint64_t seq = 0;
        in >> kind >> seq;
        lastSeq = std::max(lastSeq, seq);
        if (kind == 'D' && inFlight) {
            confirmed[inFlight->first] = inFlight->second;
            inFlight.reset();
            ++returned;
        } else if (kind == 'F') {
            ++returned;
        } else if (kind == 'W') {
            std::string key;
            char type = 0;
            in >> key >> type;
            Value v = Deleted{};
            if (type == 'i') {
                std::int32_t i = 0;
                in >> i;
                v = i;
            } else if (type == 'f') {
                std::uint32_t bits = 0;
                in >> bits;
                v = bits;
            } else if (type == 's') {
                std::string s;
                in >> s;
                v = s;
            }
            inFlight.emplace(key, v);
        }
    }
};

// The integrity check reads what a kill left without changing it: the store's own open, checked
// next, must still find the WAL to recover. A connection closed without its checkpoint leaves
// its committed writes in the WAL, as a kill does.
TEST(StoreIntegrity, ChecksTheFilesAKillLeavesWithoutTouchingThem) {
    testhelp::TempDir dir("integrity-test");
    ASSERT_TRUE(dir.made());
    const fs::path file = dir / "progress.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    for (const char* sql :
         {"PRAGMA journal_mode=WAL", "PRAGMA wal_autocheckpoint=0",
          "CREATE TABLE t(k TEXT PRIMARY KEY, v)", "INSERT INTO t VALUES('Stars', 12)",
          "INSERT INTO t VALUES('note', 'x')"})
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    const auto bytes = [](const fs::path& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const fs::path wal = file.string() + "-wal";
    const std::string dbBefore = bytes(file), walBefore = bytes(wal);
    ASSERT_FALSE(walBefore.empty()) << "the writes are not in the WAL";

    EXPECT_EQ(testhelp::storeIntegrity(file), "ok");
    EXPECT_EQ(bytes(file), dbBefore);
    EXPECT_EQ(bytes(wal), walBefore);

    // A damaged file is reported, not passed.
    const fs::path bad = dir / "bad.db";
    std::ofstream(bad, std::ios::binary) << dbBefore.substr(0, 100) << std::string(4000, 'x');
    EXPECT_NE(testhelp::storeIntegrity(bad), "ok");
}

struct WriterRun {
    Report report;
    int status = 0;
};

// Starts the writer, reads its report until `after` has passed since it started (`early`) or
// since it said the store was open, kills it and reads the rest.
WriterRun writeAndKill(const fs::path& file, std::uint64_t firstSeq, std::uint32_t seed, bool early,
                       std::chrono::microseconds after) {
    WriterRun run;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe";
        return run;
    }
    const std::string first = std::to_string(firstSeq), seedText = std::to_string(seed);
    const auto started = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        execl(VELMORA_STORE_WRITER, VELMORA_STORE_WRITER, file.c_str(), first.c_str(),
              seedText.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char buffer[65536];
    auto deadline = early ? started + after : started + std::chrono::seconds(10);
    for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
        pollfd p{out[0], POLLIN, 0};
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0) break;
        const bool wasOpen = run.report.opened;
        run.report.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
        if (!early && !wasOpen && run.report.opened) deadline = Clock::now() + after;
    }
    kill(child, SIGKILL);
    waitpid(child, &run.status, 0);
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        run.report.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    close(out[0]);
    return run;
}

TEST(StoreUnderKill, EveryReturnedWriteSurvivesHundredsOfKillsAtRandomMoments) {
    constexpr int kKills = 240;
    constexpr int kFreshEvery = 30;  // a fresh file now and then: kills while it is created

    testhelp::TempDir folder("kill");
    ASSERT_TRUE(folder.made());
    const fs::path& dir = folder.path();
    const fs::path file = dir / "progress.db";
    const std::vector<std::string> keys = writerKeys();

    std::mt19937 random(20261223);
    std::map<std::string, Value> model;  // what the store must hold
    std::uint64_t seq = 1;
    int beforeOpen = 0, beforeAnyWrite = 0, amidWrites = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        if (kill % kFreshEvery == 0) {
            for (const auto& entry : fs::directory_iterator(dir))
                fs::remove(entry.path());
            model.clear();
        }
        // One kill in five during start-up and opening, the others within the first few dozen
        // milliseconds of writing.
        const bool early = random() % 5 == 0;
        const auto after = std::chrono::microseconds(random() % (early ? 60000u : 30000u));
        WriterRun run = writeAndKill(file, seq, static_cast<std::uint32_t>(random()), early, after);
        ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL)
            << "the writer ended by itself (status " << run.status << ")";
        const Report& r = run.report;
        seq = r.lastSeq + 1;
        if (!r.opened)
            ++beforeOpen;
        else if (r.returned == 0)
            ++beforeAnyWrite;
        else
            ++amidWrites;
        for (const auto& [key, value] : r.confirmed)
            model[key] = value;

        if (fs::exists(file)) {
            ASSERT_EQ(testhelp::storeIntegrity(file), "ok");
        }
        engine::Log log;
        log.setEcho(false);
        auto store = engine::SqliteStore::open(file, log);
        ASSERT_EQ(log.count(engine::LogLevel::Error), 0u) << log.lines().front().text;
        for (const std::string& key : keys) {
            const Value held = readBack(*store, key);
            const auto it = model.find(key);
            const Value expected = it == model.end() ? Value(Deleted{}) : it->second;
            if (held == expected) continue;
            // The write under way at the kill may or may not have been committed.
            if (r.inFlight && r.inFlight->first == key && held == r.inFlight->second) {
                model[key] = held;
                continue;
            }
            ADD_FAILURE() << key << " holds " << describe(held) << ", expected "
                          << describe(expected) << " after " << r.returned
                          << " returned writes in this run";
        }
        if (HasFailure()) break;
    }
    // The kills must have landed everywhere, not all before the writer got going.
    EXPECT_GT(amidWrites, kKills * 3 / 5)
        << beforeOpen << " before open, " << beforeAnyWrite << " before the first write returned";
    EXPECT_GT(beforeOpen + beforeAnyWrite, 0) << "no kill during start-up or opening";
}

}  // namespace
