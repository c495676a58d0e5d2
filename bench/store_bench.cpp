// The saved progress on the durable store: one write (its own committed transaction in the WAL),
// one read of a key that is there and of one that is not, and the flush after a run. The store
// lives in a fresh temporary directory and holds a player's usual keys.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "AllocationCounter.h"
#include "platform/engine/Log.h"
#include "platform/engine/SqliteStore.h"

namespace {

namespace fs = std::filesystem;

// SQLite allocates through its own malloc, which the operator-new counter does not see: its
// allocator is wrapped to count calls while counting is on.
std::atomic<std::uint64_t> gSqliteAllocations{0};
sqlite3_mem_methods gSqliteDefault{};

void* countedMalloc(int bytes) {
    if (bench::AllocationCounter::counting())
        gSqliteAllocations.fetch_add(1, std::memory_order_relaxed);
    return gSqliteDefault.xMalloc(bytes);
}

void* countedRealloc(void* p, int bytes) {
    if (bench::AllocationCounter::counting())
        gSqliteAllocations.fetch_add(1, std::memory_order_relaxed);
    return gSqliteDefault.xRealloc(p, bytes);
}

// Must run before SQLite's first use in the program; false if it came too late.
bool countSqliteAllocations() {
    static const bool ok = [] {
        if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &gSqliteDefault) != SQLITE_OK) return false;
        sqlite3_mem_methods counted = gSqliteDefault;
        counted.xMalloc = countedMalloc;
        counted.xRealloc = countedRealloc;
        return sqlite3_config(SQLITE_CONFIG_MALLOC, &counted) == SQLITE_OK;
    }();
    return ok;
}

class BenchStore {
  public:
    BenchStore() {
        log_.setEcho(false);
        countSqliteAllocations();
        std::string pattern = (fs::temp_directory_path() / "velmora-store-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        dir_ = pattern;
        store_ = engine::SqliteStore::open(dir_ / "progress.db", log_);
        // What a player's store holds after a few days of play.
        const char* ints[] = {"Stars",      "player",         "map",          "bestDistance",
                              "bestScore",  "TotalGames",     "Menututorial", "Modetutorial",
                              "firstTime",  "Tutorial",       "Sound",        "LastReward",
                              "unlock0",    "unlock1",        "unlock3",      "unlockmode0",
                              "unlockmap0", "Neon DriveStars"};
        for (const char* key : ints)
            store_->setInt(key, 1);
        store_->setFloat("bestTime", 21.5f);
        store_->setString("LastRewardTime", "2026-12-23T21:15:00.0000000+01:00");
        store_->flush();
    }
    ~BenchStore() {
        store_.reset();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;

    engine::SqliteStore* store() { return store_.get(); }
    // Why the figures mean nothing, or null: every write reached the file and nothing failed.
    const char* problem() const {
        if (!store_) return "no temporary directory";
        if (store_->pendingChanges() != 0) return "writes were kept in memory, not stored";
        if (log_.count(engine::LogLevel::Error) != 0 || log_.count(engine::LogLevel::Warning) != 0)
            return "the store logged a problem";
        return nullptr;
    }

  private:
    fs::path dir_;
    engine::Log log_;
    std::unique_ptr<engine::SqliteStore> store_;
};

struct Allocations {
    std::uint64_t heap = 0;    // operator new
    std::uint64_t sqlite = 0;  // SQLite's malloc and realloc
    Allocations& operator+=(const Allocations& o) {
        heap += o.heap;
        sqlite += o.sqlite;
        return *this;
    }
};

// Allocations made by `body`, counted around it alone.
template <class Body>
Allocations allocationsOf(Body&& body) {
    const std::uint64_t heap = bench::AllocationCounter::totals().allocations;
    const std::uint64_t sqlite = gSqliteAllocations.load(std::memory_order_relaxed);
    bench::AllocationCounter::setCounting(true);
    body();
    bench::AllocationCounter::setCounting(false);
    return {bench::AllocationCounter::totals().allocations - heap,
            gSqliteAllocations.load(std::memory_order_relaxed) - sqlite};
}

void report(benchmark::State& state, BenchStore& b, const Allocations& allocations) {
    if (const char* why = b.problem()) state.SkipWithError(why);
    const double n = state.iterations() ? static_cast<double>(state.iterations()) : 1.0;
    state.counters["allocs"] = static_cast<double>(allocations.heap) / n;
    // -1: SQLite was in use before its allocator could be wrapped.
    state.counters["sqlite_allocs"] =
        countSqliteAllocations() ? static_cast<double>(allocations.sqlite) / n : -1.0;
}

void BM_StoreSetInt(benchmark::State& state) {
    BenchStore b;
    if (!b.store()) return state.SkipWithError("no temporary directory");
    std::int32_t stars = 0;
    Allocations allocations;
    for (auto _ : state)
        allocations += allocationsOf([&] { b.store()->setInt("Stars", ++stars); });
    if (b.store()->getInt("Stars") != stars) state.SkipWithError("the last write is not read back");
    report(state, b, allocations);
}
BENCHMARK(BM_StoreSetInt);

void BM_StoreSetFloat(benchmark::State& state) {
    BenchStore b;
    if (!b.store()) return state.SkipWithError("no temporary directory");
    float best = 0.0f;
    Allocations allocations;
    for (auto _ : state) {
        best += 0.25f;
        allocations += allocationsOf([&] { b.store()->setFloat("bestTime", best); });
    }
    if (b.store()->getFloat("bestTime") != best)
        state.SkipWithError("the last write is not read back");
    report(state, b, allocations);
}
BENCHMARK(BM_StoreSetFloat);

// range(0): 1 reads "Stars", which is there; 0 reads a key that is not.
void BM_StoreGetInt(benchmark::State& state) {
    BenchStore b;
    if (!b.store()) return state.SkipWithError("no temporary directory");
    const bool hit = state.range(0) == 1;
    const char* key = hit ? "Stars" : "unlock7";
    const std::int32_t expected = hit ? 1 : -1;
    Allocations allocations;
    std::int32_t wrong = 0;
    for (auto _ : state) {
        std::int32_t v = 0;
        allocations += allocationsOf([&] { v = b.store()->getInt(key, -1); });
        benchmark::DoNotOptimize(v);
        wrong += v != expected;
    }
    if (wrong) state.SkipWithError("a read gave the wrong value");
    report(state, b, allocations);
}
BENCHMARK(BM_StoreGetInt)->ArgName("hit")->Arg(1)->Arg(0);

// The flush after a lost run: one write, then the checkpoint with its syncs to the device.
void BM_StoreWriteAndFlush(benchmark::State& state) {
    BenchStore b;
    if (!b.store()) return state.SkipWithError("no temporary directory");
    std::int32_t best = 0;
    Allocations allocations;
    for (auto _ : state) {
        allocations += allocationsOf([&] {
            b.store()->setInt("bestDistance", ++best);
            b.store()->flush();
        });
    }
    report(state, b, allocations);
}
BENCHMARK(BM_StoreWriteAndFlush)->Unit(benchmark::kMicrosecond);

}  // namespace
