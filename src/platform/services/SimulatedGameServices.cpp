// The simulated game-services client and its durable leaderboards.

#include <sqlite3.h>

#include <chrono>
#include <string>

#include "platform/engine/Log.h"
#include "platform/services/GameServices.h"
#include "platform/services/ServiceSimulation.h"

namespace services {
namespace {

// Sign-in, score reports and the two built-in screens are answered by an in-process client, whose
// signed-in flag gates reports and screens. An accepted score becomes a row in a SQLite table, and
// the list and best-score queries read that table directly, without asking the client or needing a
// sign-in. The table is a file once openLeaderboards has been given a usable directory, otherwise
// a database in memory. The accessors prefer an installed client over the simulated one.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS reports ("
    " id INTEGER PRIMARY KEY,"
    " leaderboard TEXT NOT NULL,"
    " value INTEGER NOT NULL,"
    " reported_at INTEGER NOT NULL)";
constexpr const char* kInsert =
    "INSERT INTO reports (leaderboard, value, reported_at) VALUES (?1, ?2, ?3)";
constexpr const char* kAll = "SELECT leaderboard, value FROM reports ORDER BY id";
// An aggregate without GROUP BY gives one row even when nothing matches, and its value is then
// NULL; best() depends on this.
constexpr const char* kBest = "SELECT MAX(value) FROM reports WHERE leaderboard = ?1";

class Leaderboards {
  public:
    ~Leaderboards() { close(); }

    // Drops the current database first, so rows held only in memory are lost here. An empty
    // directory goes straight to memory, as does a file that cannot be opened.
    void open(const std::filesystem::path& dataDir, engine::Log* log) {
        close();
        if (!dataDir.empty()) {
            const std::filesystem::path file = dataDir / kLeaderboardsFileName;
            if (tryOpen(file.string(), log)) return;
        }
        tryOpen(":memory:", log);
    }

    bool add(std::string_view leaderboard, std::int64_t value) {
        // Lets scores be reported before open() was called, or after it failed, by starting a
        // database in memory on demand.
        if (!db_ && !tryOpen(":memory:", nullptr)) return false;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, kInsert, -1, &s, nullptr) != SQLITE_OK) return false;
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        // The length is passed because a string_view need not end in a zero byte. Bind positions
        // count from 1, matching ?1 to ?3.
        sqlite3_bind_text(s, 1, leaderboard.data(), static_cast<int>(leaderboard.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 2, value);
        sqlite3_bind_int64(s, 3, static_cast<sqlite3_int64>(now));
        const bool ok = sqlite3_step(s) == SQLITE_DONE;
        // Finalized whether or not the insert worked: sqlite3_close refuses to close a connection
        // that still has statements open.
        sqlite3_finalize(s);
        return ok;
    }

    // Returns reports in the order they were added. A database that is missing or cannot be read
    // gives an empty list, the same as having no reports.
    std::vector<ScoreReport> all() {
        std::vector<ScoreReport> out;
        if (!db_) return out;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, kAll, -1, &s, nullptr) != SQLITE_OK) return out;
        while (sqlite3_step(s) == SQLITE_ROW) {
            // Result columns count from 0, unlike binds. The text can be null if SQLite runs out
            // of memory, and a string must not be built from null.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            out.push_back(ScoreReport{text ? text : "", sqlite3_column_int64(s, 1)});
        }
        sqlite3_finalize(s);
        return out;
    }

    std::int64_t best(std::string_view leaderboard, std::int64_t otherwise) {
        if (!db_) return otherwise;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, kBest, -1, &s, nullptr) != SQLITE_OK) return otherwise;
        sqlite3_bind_text(s, 1, leaderboard.data(), static_cast<int>(leaderboard.size()),
                          SQLITE_TRANSIENT);
        std::int64_t result = otherwise;
        // Without the NULL check a leaderboard with no reports would read as 0. With otherwise =
        // -1 and no rows, the answer stays -1.
        if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) != SQLITE_NULL)
            result = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return result;
    }

  private:
    // Expects db_ to be null, since it overwrites the handle without closing it; open() closes
    // first and add() checks. db_ is set only once the schema is in place too.
    bool tryOpen(const std::string& name, engine::Log* log) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(name.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc == SQLITE_OK) {
            // Waits up to 250 ms for a lock held by another connection before giving up with an
            // error.
            sqlite3_busy_timeout(db, 250);
            // WAL: a report survives a crash of the game the moment it is written.
            if (name != ":memory:")
                sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
            rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
        }
        if (rc != SQLITE_OK) {
            // The message is read before the close because it belongs to the connection. SQLite
            // usually hands back a handle even when opening fails, so it still has to be closed.
            if (log)
                log->error("Cannot open the leaderboards at \"" + name + "\" (" +
                           (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) +
                           "); reports are kept in memory for this session");
            sqlite3_close(db);
            return false;
        }
        db_ = db;
        return true;
    }
    void close() {
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
    }

    sqlite3* db_ = nullptr;
};

Leaderboards& leaderboards() {
    static Leaderboards boards;
    return boards;
}

enum class Screen { None, Leaderboards, Achievements };

class SimulatedClient : public GameServicesClient {
  public:
    void setDebugLog(bool on) override { debugLog_ = on; }
    void initialize(const GameServicesConfiguration& configuration) override {
        configuration_ = configuration;
        initialized_ = true;
    }
    void activate() override { active_ = true; }
    // The callback runs before this returns. A failed attempt does not undo an earlier sign-in.
    void authenticate(bool /*silent*/, std::function<void(bool)> callback) override {
        // Without initialisation the client has nothing to sign in to.
        const bool ok = initialized_ && gameServicesSimulation().signInSucceeds();
        if (ok) signedIn_ = true;
        if (callback) callback(ok);
    }
    void signOut() override { signedIn_ = false; }
    bool isAuthenticated() const override { return signedIn_; }
    void showLeaderboards() override {
        if (signedIn_) screen_ = Screen::Leaderboards;
    }
    void showAchievements() override {
        if (signedIn_) screen_ = Screen::Achievements;
    }
    void reportScore(std::int64_t value, std::string_view leaderboardId,
                     std::function<void(bool)> callback) override {
        // The order matters: nothing is written unless the player is signed in and the id is not
        // empty. The callback gets false for those cases and for a failed write alike.
        const bool ok =
            signedIn_ && !leaderboardId.empty() && leaderboards().add(leaderboardId, value);
        if (callback) callback(ok);
    }

    bool active() const { return active_; }
    Screen screen() const { return screen_; }
    void closeScreen() { screen_ = Screen::None; }
    // Assigning a new client returns every flag to its default; the stored reports live elsewhere
    // and are kept.
    void reset() { *this = SimulatedClient{}; }

  private:
    GameServicesConfiguration configuration_{};
    bool debugLog_ = false;
    bool initialized_ = false;
    bool active_ = false;
    bool signedIn_ = false;
    Screen screen_ = Screen::None;
};

SimulatedClient& simulated() {
    static SimulatedClient client;
    return client;
}

GameServicesClient* current = nullptr;

}  // namespace

GameServicesClient& gameServices() {
    return current ? *current : simulated();
}
void setGameServices(GameServicesClient* client) {
    current = client;
}

// An installed client is returned whether or not it was activated; the simulated one appears only
// after activate(), so callers must handle null.
GameServicesClient* socialPlatform() {
    if (current) return current;
    return simulated().active() ? &simulated() : nullptr;
}

void openLeaderboards(const std::filesystem::path& dataDir, engine::Log* log) {
    leaderboards().open(dataDir, log);
}
std::vector<ScoreReport> leaderboardReports() {
    return leaderboards().all();
}
std::int64_t bestScore(std::string_view leaderboardId, std::int64_t otherwise) {
    return leaderboards().best(leaderboardId, otherwise);
}

// The game-services half of the simulation's surface.
bool GameServicesSimulation::signedIn() const {
    return simulated().isAuthenticated();
}
std::string GameServicesSimulation::screenShowing() const {
    switch (simulated().screen()) {
        case Screen::Leaderboards:
            return "leaderboards";
        case Screen::Achievements:
            return "achievements";
        case Screen::None:
            break;
    }
    // No screen open gives an empty string.
    return {};
}
void GameServicesSimulation::closeScreen() {
    simulated().closeScreen();
}
void resetSimulatedGameServices() {
    simulated().reset();
}

}  // namespace services
