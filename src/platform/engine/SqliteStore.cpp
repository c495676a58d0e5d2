#include "platform/engine/SqliteStore.h"

#include <sqlite3.h>

#include <bit>
#include <climits>
#include <ctime>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/engine/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Marks a database as ours in its header ("VLMR"), so another program's file is never taken
// for a store.
constexpr std::int32_t kApplicationId = 0x564C4D52;

// How long a write waits while another connection (a second copy of the game) finishes its own.
constexpr int kBusyTimeoutMs = 250;

constexpr std::string_view kTagInt = "int";
constexpr std::string_view kTagFloat = "float";
constexpr std::string_view kTagString = "string";

// Floats are kept as their 32-bit pattern, so every value (-0, denormals, NaN payloads) comes
// back bit for bit. The checks keep the tag and the stored class of the value in step.
constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "PRAGMA application_id = 1447841106;"
    "CREATE TABLE entries ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),"
    " value NOT NULL CHECK (typeof(value) = CASE type WHEN 'string' THEN 'text' ELSE 'integer' END)"
    ") WITHOUT ROWID;"
    "COMMIT;";
static_assert(kApplicationId == 1447841106);

constexpr const char* kGet = "SELECT type, value FROM entries WHERE key = ?1";
constexpr const char* kPut =
    "INSERT INTO entries (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kRemove = "DELETE FROM entries WHERE key = ?1";
constexpr const char* kRemoveAll = "DELETE FROM entries";

std::string quoted(const fs::path& p) {
    std::string text;
    text.reserve(p.native().size() + 2);
    text += '"';
    text += p.native();
    text += '"';
    return text;
}

std::string_view textOf(sqlite3_stmt* s, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column)))
                : std::string_view();
}

// A view's bytes for binding: never a null pointer, which SQLite would bind as NULL.
const char* bytesOf(std::string_view text) {
    return text.data() ? text.data() : "";
}

bool present(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
    return fs::path(p.string() + std::string(suffix));
}

// A URI that opens `file` without locks or journal files: the last way to read a WAL store whose
// directory cannot hold the -shm file. Every byte outside the plain set is escaped, so nothing in
// the path reads as a URI parameter.
std::string immutableUri(const fs::path& file) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : file.string()) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri + "?immutable=1";
}

std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Runs a statement without parameters, handing each row to `row`. SQLITE_OK when it ran through.
template <class Row>
int eachRow(sqlite3* db, const char* sql, Row&& row) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        row(s);
    sqlite3_finalize(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

enum class Found { Ours, Blank, Foreign, Unavailable };

struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close(db); }
};

// What an existing SQLite file is, looked at through a read-only connection that neither
// checkpoints nor removes its journal files on closing: a file that turns out not to be ours is
// moved aside exactly as it was found.
Found inspect(const std::string& name, int flags, std::string& reason) {
    Connection c;
    sqlite3*& db = c.db;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    auto fail = [&](int code) {
        const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        if ((code & 0xff) == SQLITE_NOTADB) {
            reason = "it is not an SQLite database";
            return Found::Foreign;
        }
        if ((code & 0xff) == SQLITE_CORRUPT) {
            reason = "it is damaged: " + message;
            return Found::Foreign;
        }
        reason = message;
        return Found::Unavailable;
    };
    if (rc != SQLITE_OK) return fail(rc);

    std::string problem;
    // The full check, not the quick one: quick_check misses keys out of order, and writes into
    // such a table land where later reads cannot find them. A player's store is a few pages.
    rc = eachRow(db, "PRAGMA integrity_check", [&](sqlite3_stmt* s) {
        const std::string_view line = textOf(s, 0);
        if (line != "ok" && problem.empty()) problem = line;
    });
    if (rc != SQLITE_OK) return fail(rc);
    if (!problem.empty()) {
        reason = "it failed its integrity check: " + problem;
        return Found::Foreign;
    }

    std::int64_t applicationId = 0;
    std::int64_t objects = 0;
    rc = eachRow(db, "PRAGMA application_id",
                 [&](sqlite3_stmt* s) { applicationId = sqlite3_column_int64(s, 0); });
    if (rc == SQLITE_OK)
        rc = eachRow(db, "SELECT count(*) FROM sqlite_master",
                     [&](sqlite3_stmt* s) { objects = sqlite3_column_int64(s, 0); });
    if (rc != SQLITE_OK) return fail(rc);
    if (objects == 0 && (applicationId == 0 || applicationId == kApplicationId))
        return Found::Blank;
    if (applicationId != kApplicationId) {
        reason = applicationId == 0 ? "it is an SQLite database without a progress table"
                                    : "it is another program's SQLite database";
        return Found::Foreign;
    }

    // Our table, exactly: key (the primary key), type and value.
    int columns = 0;
    bool matches = true;
    rc = eachRow(db, "PRAGMA table_info(entries)", [&](sqlite3_stmt* s) {
        static constexpr std::string_view kNames[] = {"key", "type", "value"};
        const int cid = sqlite3_column_int(s, 0);
        const bool primary = sqlite3_column_int(s, 5) != 0;
        matches = matches && cid == columns && cid < 3 && textOf(s, 1) == kNames[cid] &&
                  primary == (cid == 0);
        ++columns;
    });
    if (rc != SQLITE_OK) return fail(rc);
    if (!matches || columns != 3) {
        reason = "its progress table is missing or not laid out as ours";
        return Found::Foreign;
    }
    return Found::Ours;
}

// Looks at the header before SQLite does: SQLite opens a -wal file beside anything, a file of
// garbage included, and would rewrite it.
Found examine(const fs::path& file, std::string& reason) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        reason = "it cannot be read";
        return Found::Unavailable;
    }
    char header[16] = {};
    in.read(header, sizeof header);
    const auto got = in.gcount();
    if (got > 0 && std::string_view(header, static_cast<std::size_t>(got)) !=
                       std::string_view("SQLite format 3\0", sizeof header)) {
        reason = "it is not an SQLite database";
        return Found::Foreign;
    }
    const Found found = inspect(file.string(), SQLITE_OPEN_NOMUTEX, reason);
    if (found != Found::Unavailable) return found;
    // Without room for the -shm file beside it, a WAL store can still be read as an immutable
    // file.
    std::string ignored;
    const Found immutable =
        inspect(immutableUri(file), SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, ignored);
    return immutable == Found::Unavailable ? found : immutable;
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const std::filesystem::path& file, Log& log) {
    // An absolute path starts with '/', so SQLite never takes it for a "file:" URI.
    std::error_code ec;
    fs::path absolute = fs::absolute(file, ec);
    if (ec) absolute = file;
    std::unique_ptr<SqliteStore> store(new SqliteStore(std::move(absolute), log));
    store->start();
    return store;
}

SqliteStore::SqliteStore(std::filesystem::path file, Log& log)
    : path_(std::move(file)), log_(&log) {}

SqliteStore::~SqliteStore() {
    // The log may already be gone; a last try to store what is pending happens silently.
    log_ = nullptr;
    if (!pending_.empty() || pendingClear_) storePending();
    closeDatabase();
}

void SqliteStore::start() {
    const std::string memoryOnly =
        " The game goes on; progress is kept in memory only and will not survive this session.";
    const std::string createLater =
        " The game goes on with progress kept in memory; it is stored if the file can be made "
        "later (tried at each flush), and lost otherwise.";
    if (!present(path_)) {
        if (!openFresh()) {
            log_->error("[Store] Could not create " + quoted(path_) + ": " + error_ + "." +
                        createLater);
            closeDatabase();
            createLater_ = true;
        }
        return;
    }

    // Looking at a WAL database, even read-only, makes its -wal and -shm files; ones that were
    // not there before hold nothing and are not part of what gets moved aside.
    const fs::path journals[] = {withSuffix(path_, "-wal"), withSuffix(path_, "-shm")};
    const bool hadJournal[] = {present(journals[0]), present(journals[1])};
    std::string reason;
    const Found found = examine(path_, reason);
    if (found == Found::Foreign) {
        for (int i = 0; i < 2; ++i) {
            std::error_code ec;
            if (!hadJournal[i]) fs::remove(journals[i], ec);
        }
    }
    switch (found) {
        case Found::Ours:
        case Found::Blank:
            if (!openWorking(found == Found::Blank)) {
                log_->error("[Store] Could not open " + quoted(path_) + ": " + error_ + "." +
                            memoryOnly);
                closeDatabase();
            }
            break;
        case Found::Foreign:
            closeDatabase();
            if (moveAside(reason) && !openFresh()) {
                log_->error("[Store] Could not create " + quoted(path_) + ": " + error_ + "." +
                            createLater);
                closeDatabase();
                createLater_ = true;
            }
            break;
        case Found::Unavailable:
            log_->error("[Store] Could not open " + quoted(path_) + " (" + reason +
                        "); the file is left as it is." + memoryOnly);
            break;
    }
}

bool SqliteStore::openFresh() {
    return openWorking(true);
}

bool SqliteStore::openWorking(bool create) {
    // Read-write if possible; else read-only, where the directory has no room for the journal
    // files; else as an immutable file. A store still to be made needs the first.
    const std::pair<std::string, int> ways[] = {
        {path_.string(), SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0)},
        {path_.string(), SQLITE_OPEN_READONLY},
        {immutableUri(path_), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI},
    };
    for (const auto& [name, flags] : ways) {
        closeDatabase();
        if (sqlite3_open_v2(name.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            noteError();
            if (create) return false;
            continue;
        }
        if (create) return setUp(true);
        const int rc = eachRow(db_, "SELECT count(*) FROM entries", [](sqlite3_stmt*) {});
        if (rc == SQLITE_OK) return setUp(false);
        noteError();
    }
    return false;
}

bool SqliteStore::setUp(bool create) {
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    readOnly_ = sqlite3_db_readonly(db_, "main") == 1;
    if (create && readOnly_) {
        error_ = "the file is read-only and holds no progress";
        return false;
    }
    if (!readOnly_) {
        std::string mode;
        const int rc = eachRow(db_, "PRAGMA journal_mode = WAL",
                               [&](sqlite3_stmt* s) { mode = textOf(s, 0); });
        if (rc == SQLITE_OK && mode != "wal")
            log_->warning("[Store] " + quoted(path_) + " stays in journal mode \"" + mode +
                          "\" (no WAL here); writes are still kept, but slower.");
        // With WAL, NORMAL syncs only at checkpoints: a returned write survives a crash of the
        // game, and flush() adds the syncs that make it survive a power loss.
        sqlite3_exec(db_, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    }
    if (create && sqlite3_exec(db_, kCreateSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        noteError();
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }

    auto prepare = [&](const char* sql, sqlite3_stmt*& statement) {
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) ==
            SQLITE_OK)
            return true;
        noteError();
        return false;
    };
    if (!prepare(kGet, get_)) return false;
    const bool writable = prepare(kPut, put_) && prepare(kRemove, remove_) &&
                          prepare(kRemoveAll, removeAll_) && prepare("BEGIN IMMEDIATE", begin_) &&
                          prepare("COMMIT", commit_) && prepare("ROLLBACK", rollback_);
    if (!writable && !readOnly_) readOnly_ = true;
    if (readOnly_)
        log_->error("[Store] " + quoted(path_) + " can be read but not written (" +
                    (writable ? "the file or its directory is read-only" : error_) +
                    "). The game goes on with the saved progress; changes are kept in memory "
                    "only and will not survive this session.");
    return true;
}

bool SqliteStore::moveAside(std::string_view reason) {
    const std::string stamp = timeStamp();
    fs::path aside = withSuffix(path_, ".unreadable-" + stamp);
    for (int n = 2;
         present(aside) || present(withSuffix(aside, "-wal")) || present(withSuffix(aside, "-shm"));
         ++n)
        aside = withSuffix(path_, ".unreadable-" + stamp + "-" + std::to_string(n));

    // The journal files go first: a stale -wal left beside a fresh store would be read into it.
    std::vector<std::pair<fs::path, fs::path>> moved;
    std::error_code ec;
    for (std::string_view suffix : {"-wal", "-shm", ""}) {
        const fs::path from = withSuffix(path_, suffix);
        if (!suffix.empty() && !present(from)) continue;
        const fs::path to = withSuffix(aside, suffix);
        fs::rename(from, to, ec);
        if (ec) {
            for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
                std::error_code ignored;
                fs::rename(it->second, it->first, ignored);
            }
            log_->error("[Store] " + quoted(path_) + " is not a readable progress store (" +
                        std::string(reason) + "), and it could not be moved aside to " +
                        quoted(to) + ": " + ec.message() +
                        ". It is left as it is; the game goes on with progress kept in memory "
                        "only, which will not survive this session.");
            return false;
        }
        moved.emplace_back(from, to);
    }
    log_->error("[Store] " + quoted(path_) + " is not a readable progress store (" +
                std::string(reason) + "). It was moved aside to " + quoted(aside) +
                (moved.size() > 1 ? " with its -wal/-shm files" : "") +
                ", unchanged, and the game starts on a fresh store.");
    return true;
}

void SqliteStore::closeDatabase() {
    for (sqlite3_stmt** s : {&get_, &put_, &remove_, &removeAll_, &begin_, &commit_, &rollback_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    sqlite3_close(db_);
    db_ = nullptr;
}

void SqliteStore::noteError() {
    error_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
}

// Reads ---------------------------------------------------------------------------------------

const std::optional<SqliteStore::Value>* SqliteStore::pendingEntry(std::string_view key) const {
    if (pending_.empty()) return nullptr;
    const auto it = pending_.find(key);
    return it == pending_.end() ? nullptr : &it->second;
}

template <class Use>
void SqliteStore::readRow(std::string_view key, Use&& use) {
    if (pendingClear_ || !db_ || key.size() > static_cast<std::size_t>(INT_MAX)) return;
    sqlite3_bind_text(get_, 1, bytesOf(key), static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW) {
        use(textOf(get_, 0), get_);
    } else if (rc != SQLITE_DONE) {
        noteError();
        reportFailure(Failure::Read, "read \"" + std::string(key) + "\"");
    }
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
}

std::int32_t SqliteStore::getInt(std::string_view key, std::int32_t fallback) {
    if (const auto* p = pendingEntry(key)) {
        const auto* v = *p ? std::get_if<std::int32_t>(&**p) : nullptr;
        return v ? *v : fallback;
    }
    std::int32_t result = fallback;
    readRow(key, [&](std::string_view type, sqlite3_stmt* s) {
        if (type != kTagInt || sqlite3_column_type(s, 1) != SQLITE_INTEGER) return;
        const std::int64_t v = sqlite3_column_int64(s, 1);
        if (v >= std::numeric_limits<std::int32_t>::min() &&
            v <= std::numeric_limits<std::int32_t>::max())
            result = static_cast<std::int32_t>(v);
    });
    return result;
}

float SqliteStore::getFloat(std::string_view key, float fallback) {
    if (const auto* p = pendingEntry(key)) {
        const auto* v = *p ? std::get_if<float>(&**p) : nullptr;
        return v ? *v : fallback;
    }
    float result = fallback;
    readRow(key, [&](std::string_view type, sqlite3_stmt* s) {
        if (type != kTagFloat || sqlite3_column_type(s, 1) != SQLITE_INTEGER) return;
        const std::int64_t bits = sqlite3_column_int64(s, 1);
        if (bits >= 0 && bits <= std::numeric_limits<std::uint32_t>::max())
            result = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    });
    return result;
}

std::string SqliteStore::getString(std::string_view key, std::string_view fallback) {
    if (const auto* p = pendingEntry(key)) {
        const auto* v = *p ? std::get_if<std::string>(&**p) : nullptr;
        return v ? *v : std::string(fallback);
    }
    std::string result(fallback);
    readRow(key, [&](std::string_view type, sqlite3_stmt* s) {
        if (type == kTagString && sqlite3_column_type(s, 1) == SQLITE_TEXT) result = textOf(s, 1);
    });
    return result;
}

bool SqliteStore::hasKey(std::string_view key) {
    if (const auto* p = pendingEntry(key)) return p->has_value();
    bool found = false;
    readRow(key, [&](std::string_view, sqlite3_stmt*) { found = true; });
    return found;
}

StoreEntries SqliteStore::entries() {
    StoreEntries all;
    // The same decoding as the single reads: a row whose value does not fit its type is skipped,
    // as a read of it would give the default.
    if (!pendingClear_ && db_) {
        const int rc =
            eachRow(db_, "SELECT key, type, value FROM entries ORDER BY key", [&](sqlite3_stmt* s) {
                const std::string_view type = textOf(s, 1);
                const int stored = sqlite3_column_type(s, 2);
                const std::int64_t v = sqlite3_column_int64(s, 2);
                std::string key(textOf(s, 0));
                if (type == kTagInt && stored == SQLITE_INTEGER &&
                    v >= std::numeric_limits<std::int32_t>::min() &&
                    v <= std::numeric_limits<std::int32_t>::max())
                    all.emplace(std::move(key), StoreValue(static_cast<std::int32_t>(v)));
                else if (type == kTagFloat && stored == SQLITE_INTEGER && v >= 0 &&
                         v <= std::numeric_limits<std::uint32_t>::max())
                    all.emplace(std::move(key),
                                StoreValue(std::bit_cast<float>(static_cast<std::uint32_t>(v))));
                else if (type == kTagString && stored == SQLITE_TEXT)
                    all.emplace(std::move(key), StoreValue(std::string(textOf(s, 2))));
            });
        if (rc != SQLITE_OK) {
            noteError();
            reportFailure(Failure::Read, "list the entries");
        }
    }
    for (const auto& [key, value] : pending_) {
        if (value)
            all.insert_or_assign(key, *value);
        else if (const auto it = all.find(key); it != all.end())
            all.erase(it);
    }
    return all;
}

// Writes --------------------------------------------------------------------------------------

void SqliteStore::setInt(std::string_view key, std::int32_t value) {
    write(key, ValueView(value));
}
void SqliteStore::setFloat(std::string_view key, float value) {
    write(key, ValueView(value));
}
void SqliteStore::setString(std::string_view key, std::string_view value) {
    write(key, ValueView(value));
}

bool SqliteStore::writable() const {
    return db_ && !readOnly_;
}

bool SqliteStore::bindKey(sqlite3_stmt* statement, std::string_view key) {
    if (key.size() > static_cast<std::size_t>(INT_MAX)) {
        error_ = "the key is too long";
        return false;
    }
    sqlite3_bind_text(statement, 1, bytesOf(key), static_cast<int>(key.size()), SQLITE_STATIC);
    return true;
}

bool SqliteStore::bindValue(sqlite3_stmt* statement, const ValueView& value) {
    auto tag = [&](std::string_view t) {
        sqlite3_bind_text(statement, 2, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
    };
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        tag(kTagInt);
        sqlite3_bind_int64(statement, 3, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
        tag(kTagFloat);
        sqlite3_bind_int64(statement, 3, std::bit_cast<std::uint32_t>(*f));
    } else {
        const std::string_view text = std::get<std::string_view>(value);
        if (text.size() > static_cast<std::size_t>(INT_MAX)) {
            error_ = "the text is too long";
            return false;
        }
        tag(kTagString);
        sqlite3_bind_text(statement, 3, bytesOf(text), static_cast<int>(text.size()),
                          SQLITE_STATIC);
    }
    return true;
}

bool SqliteStore::run(sqlite3_stmt* statement) {
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    if (!done) noteError();
    sqlite3_reset(statement);
    // The bound texts are the caller's views; drop them before the caller's data goes away.
    sqlite3_clear_bindings(statement);
    return done;
}

bool SqliteStore::put(std::string_view key, const ValueView& value) {
    if (bindKey(put_, key) && bindValue(put_, value)) return run(put_);
    sqlite3_clear_bindings(put_);
    return false;
}

bool SqliteStore::remove(std::string_view key) {
    return bindKey(remove_, key) && run(remove_);
}

void SqliteStore::write(std::string_view key, const ValueView& value) {
    // Once a change is held in memory, the ones after it are too, until they can all be stored
    // together: the file then always holds the changes in the order they were made, never a
    // later one without an earlier one.
    if (writable() && pendingChanges() == 0) {
        if (put(key, value)) return;
        reportFailure(Failure::Change, "store \"" + std::string(key) + "\"");
    }
    if (const auto* i = std::get_if<std::int32_t>(&value))
        keepInMemory(key, Value(*i));
    else if (const auto* f = std::get_if<float>(&value))
        keepInMemory(key, Value(*f));
    else
        keepInMemory(key, Value(std::string(std::get<std::string_view>(value))));
}

void SqliteStore::deleteKey(std::string_view key) {
    if (writable() && pendingChanges() == 0) {
        if (remove(key)) return;
        reportFailure(Failure::Change, "delete \"" + std::string(key) + "\"");
    }
    keepInMemory(key, std::nullopt);
}

void SqliteStore::deleteAll() {
    if (writable() && pendingChanges() == 0) {
        if (run(removeAll_)) return;
        reportFailure(Failure::Change, "erase every entry");
    }
    pending_.clear();
    pendingClear_ = true;
}

void SqliteStore::keepInMemory(std::string_view key, std::optional<Value> value) {
    const auto it = pending_.find(key);
    if (it != pending_.end())
        it->second = std::move(value);
    else
        pending_.emplace(std::string(key), std::move(value));
}

bool SqliteStore::storePending() {
    if (!writable()) return false;
    bool ok = run(begin_);
    if (ok && pendingClear_) ok = run(removeAll_);
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        const auto& [key, value] = *it;
        if (!value) {
            ok = remove(key);
        } else if (const auto* i = std::get_if<std::int32_t>(&*value)) {
            ok = put(key, ValueView(*i));
        } else if (const auto* f = std::get_if<float>(&*value)) {
            ok = put(key, ValueView(*f));
        } else {
            ok = put(key, ValueView(std::string_view(std::get<std::string>(*value))));
        }
    }
    if (ok) ok = run(commit_);
    if (!ok) {
        const std::string why = error_;
        if (!sqlite3_get_autocommit(db_)) run(rollback_);
        error_ = why;
        return false;
    }
    const std::size_t stored = pendingChanges();
    pending_.clear();
    pendingClear_ = false;
    failures_ = 0;
    reported_ = {};
    if (log_)
        log_->info("[Store] The " + std::to_string(stored) +
                   " change(s) kept in memory are now stored in " + quoted(path_) + ".");
    return true;
}

void SqliteStore::flush() {
    // A store that could not be made (a full disk at the first start) is made when there is
    // room, so the session's progress is not lost after all.
    if (!db_ && createLater_) {
        if (openFresh()) {
            createLater_ = false;
            if (log_) log_->info("[Store] " + quoted(path_) + " could be created after all.");
        } else {
            closeDatabase();
        }
    }
    if (!writable()) return;
    if (pendingChanges() != 0 && !storePending())
        reportFailure(Failure::Change, "store the changes kept in memory");
    // A full checkpoint syncs the WAL, copies it into the main file and syncs that: everything
    // committed so far then survives a power loss. Syncing at every write instead would stall a
    // frame on each star picked up; the game flushes after each run.
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr) !=
        SQLITE_OK) {
        noteError();
        reportFailure(Failure::Flush, "flush");
    }
}

void SqliteStore::reportFailure(Failure kind, std::string_view what) {
    ++failures_;
    if (!log_) return;
    bool& reported = reported_[static_cast<int>(kind)];
    if (!reported) {
        reported = true;
        static constexpr const char* kConsequence[] = {
            "The game goes on with the default value.",
            "The game goes on; this change and the ones after it are kept in memory and will not "
            "survive unless the store can be written again (tried at each flush).",
            "Everything written so far is kept, but may not survive a power loss.",
        };
        log_->error("[Store] Could not " + std::string(what) + " in " + quoted(path_) + ": " +
                    error_ + ". " + kConsequence[static_cast<int>(kind)]);
        return;
    }
    // Later failures are counted, and only every tenfold count is written.
    std::uint64_t n = failures_;
    while (n % 10 == 0)
        n /= 10;
    if (n != 1) return;
    log_->warning("[Store] " + std::to_string(failures_) + " failures to use " + quoted(path_) +
                  " so far (the latest: could not " + std::string(what) + ": " + error_ + "); " +
                  std::to_string(pendingChanges()) +
                  " change(s) are kept in memory only and will not survive.");
}

}  // namespace engine
