#pragma once
// The player's saved progress in an SQLite file (one table of typed entries, WAL journal).
//
// Durability: every write is its own committed transaction in the WAL, so it survives a crash of
// the game the moment it returns; flush() checkpoints the WAL into the main file with full syncs,
// which makes everything written so far survive a power loss too.
//
// Failures stay inside the store. A file that is not a readable store of ours is moved aside under
// a name carrying the time, never overwritten, and a fresh store is started. When the file cannot
// be written (read-only directory, full disk) the failure is logged once, reads go on from the
// file, and the changes that could not be stored are kept in memory so the running game still
// sees them; flush() tries to store them again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/engine/Store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Log;

class SqliteStore final : public Store {
  public:
    // Opens the store file, creating it if it is missing. Never fails: whatever happens, the store
    // returned works, and the log says what went wrong. Failures are written to `log`, which must
    // stay alive while the store is used; the destructor writes nothing to it.
    static std::unique_ptr<SqliteStore> open(const std::filesystem::path& file, Log& log);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) override;
    float getFloat(std::string_view key, float fallback = 0.0f) override;
    std::string getString(std::string_view key, std::string_view fallback = {}) override;
    void setInt(std::string_view key, std::int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;
    bool hasKey(std::string_view key) override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;
    StoreEntries entries() override;
    void flush() override;

    const std::filesystem::path& path() const { return path_; }
    // Changes the file does not hold yet: kept in memory after a failed write, lost at exit.
    std::size_t pendingChanges() const { return pending_.size() + (pendingClear_ ? 1 : 0); }

  private:
    using Value = std::variant<std::int32_t, float, std::string>;
    using ValueView = std::variant<std::int32_t, float, std::string_view>;

    SqliteStore(std::filesystem::path file, Log& log);
    void start();
    bool openFresh();
    bool openWorking(bool create);
    bool setUp(bool create);
    bool moveAside(std::string_view reason);
    void closeDatabase();
    void noteError();

    // The in-memory view of a key when a change to it is pending: null when there is none.
    const std::optional<Value>* pendingEntry(std::string_view key) const;
    template <class Use>
    void readRow(std::string_view key, Use&& use);
    bool writable() const;
    bool bindKey(sqlite3_stmt* statement, std::string_view key);
    bool bindValue(sqlite3_stmt* statement, const ValueView& value);
    bool run(sqlite3_stmt* statement);
    bool put(std::string_view key, const ValueView& value);
    bool remove(std::string_view key);
    void write(std::string_view key, const ValueView& value);
    void keepInMemory(std::string_view key, std::optional<Value> value);
    bool storePending();
    enum class Failure { Read, Change, Flush };
    void reportFailure(Failure kind, std::string_view what);

    std::filesystem::path path_;
    Log* log_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* removeAll_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    bool readOnly_ = false;
    bool createLater_ = false;  // the file could not be made: flush() tries again
    std::string error_;         // SQLite's message for the latest failure

    // Changes the file does not hold, newest state per key (empty: deleted); pendingClear_ means
    // every entry the file holds was erased after it was last written.
    std::map<std::string, std::optional<Value>, std::less<>> pending_;
    bool pendingClear_ = false;
    // Since the changes in memory were last stored: the first failure of each kind is logged as
    // an error, the later ones as a count at every tenfold.
    std::uint64_t failures_ = 0;
    std::array<bool, 3> reported_{};
};

}  // namespace engine
