#pragma once
// SQLite's integrity check of a store file as the game's next start would find it, without
// touching the file itself.
//
// A WAL database opened read-only cannot recover a WAL left by a killed writer, so that check can
// be refused ("attempt to write a readonly database") when nothing is wrong. Opening the original
// read-write would recover it, but then the store's own open, which the tests check next, would no
// longer see the kill's leftovers. So the file and its -wal and -shm are copied to a folder of
// their own and the copy is opened read-write: it recovers as the game would, then is checked.

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "helpers/TempDir.h"

namespace testhelp {

// "ok" for a sound database; otherwise SQLite's findings or why the check could not run.
inline std::string storeIntegrity(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    TempDir copyDir("integrity");
    if (!copyDir.made()) return "cannot make a folder for the copy";
    const fs::path copy = copyDir / file.filename().string();
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const fs::path from = file.string() + suffix;
        std::error_code ec;
        if (!fs::exists(from, ec)) continue;
        if (!fs::copy_file(from, copy.string() + suffix, ec))
            return "cannot copy " + from.string() + ": " + ec.message();
    }
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
            result += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            rc = SQLITE_OK;
        }
        if (rc != SQLITE_DONE) result += std::string("(") + sqlite3_errmsg(db) + ")";
        sqlite3_finalize(s);
    } else {
        result = db ? sqlite3_errmsg(db) : "cannot open";
    }
    sqlite3_close(db);
    return result;
}

}  // namespace testhelp
