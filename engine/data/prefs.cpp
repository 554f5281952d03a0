#include "engine/data/prefs.h"

#include <sqlite3.h>

#include <cmath>
#include <iterator>
#include <optional>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <variant>

#include "engine/data/data_log.h"
#include "engine/data/stored_file.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Version 1: one row per key, `kind` says which of the three types `value` holds.
constexpr int kSchemaVersion = 1;
constexpr const char* kFileName = "prefs.sqlite3";

enum class Kind : int { Int = 1, Float = 2, String = 3 };

using Value = std::variant<int32_t, float, std::string>;

// Where the values go: nowhere (before open, in-memory tests), the file, nowhere because the file
// cannot be written (saves fail), nowhere because the file belongs to a newer build (left alone).
enum class Mode { Memory, File, CannotWrite, Newer };

struct State {
    std::mutex mutex;
    sqlite3* db = nullptr;
    bool persistent = false;
    Mode mode = Mode::Memory;
    std::string path;                  // the store's file, once open() was called
    std::string whyNotFile;            // CannotWrite: what stopped the file
    int newerVersion = 0;              // Newer: the file's schema version
    bool reportedSaveFailure = false;  // one engine error per run of failed saves
    std::map<std::string, Value, std::less<>> values;
    std::set<std::string, std::less<>> dirty;
    std::set<std::string, std::less<>> deleted;
    bool clearAll = false;  // delete every stored row before writing the dirty ones
    // The save statements, prepared once per open store.
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
};

State& state() {
    static State s;
    return s;
}

std::string sqliteMessage(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// RAII prepared statement.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
    int prepareCode() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

bool isDamageCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

enum class OpenResult { Ok, Damaged, Foreign, Newer, CannotWrite };

// Saves commit to a write-ahead log with normal sync: a commit costs no disk flush, and a killed
// process keeps every committed save (a power cut may lose the last ones; the log is synced
// at checkpoints). Closing checkpoints the log and turns the file back into a rollback-journal
// database, so between runs it is one plain file any SQLite tool reads.
void useWriteAheadLog(sqlite3* db) {
    Statement mode(db, "PRAGMA journal_mode=WAL");
    if (!mode.ok() || sqlite3_step(mode.get()) != SQLITE_ROW) return;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0));
    if (text && std::string_view(text) == "wal") exec(db, "PRAGMA synchronous=NORMAL");
}

void finalizeStatements(State& s) {
    for (sqlite3_stmt** st : {&s.begin, &s.commit, &s.put, &s.del}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
}

// A save statement, prepared on first use; the code of a failed prepare in `rc`.
sqlite3_stmt* cached(State& s, sqlite3_stmt*& slot, const char* sql, int& rc) {
    if (!slot) rc = sqlite3_prepare_v2(s.db, sql, -1, &slot, nullptr);
    if (!slot && rc == SQLITE_OK) rc = SQLITE_ERROR;
    return slot;
}

// Runs a cached statement that returns no rows.
int run(sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void closeDb(State& s) {
    finalizeStatements(s);
    if (s.db && s.persistent) exec(s.db, "PRAGMA journal_mode=DELETE");  // fails harmlessly while shared
    if (s.db) sqlite3_close(s.db);
    s.db = nullptr;
    s.persistent = false;
}

void clearMemory(State& s) {
    s.values.clear();
    s.dirty.clear();
    s.deleted.clear();
    s.clearAll = false;
}

// Reads every row into the map. Rows of an unknown kind are skipped.
int loadRows(State& s) {
    Statement q(s.db, "SELECT key, kind, value FROM prefs");
    if (!q.ok()) return q.prepareCode();
    int rc;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(q.get(), 0)));
        int kind = sqlite3_column_int(q.get(), 1);
        int valueType = sqlite3_column_type(q.get(), 2);
        switch (static_cast<Kind>(kind)) {
            case Kind::Int: s.values[key] = static_cast<int32_t>(sqlite3_column_int64(q.get(), 2)); break;
            case Kind::Float:
                // SQLite stores NaN as NULL.
                s.values[key] = valueType == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                         : static_cast<float>(sqlite3_column_double(q.get(), 2));
                break;
            case Kind::String: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 2));
                s.values[key] = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(q.get(), 2)));
                break;
            }
            default: data_detail::warning("Prefs: skipped a stored key of unknown kind"); break;
        }
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int userVersion(sqlite3* db, int& version) {
    Statement q(db, "PRAGMA user_version");
    if (!q.ok()) return q.prepareCode();
    int rc = sqlite3_step(q.get());
    if (rc != SQLITE_ROW) return rc;
    version = sqlite3_column_int(q.get(), 0);
    return SQLITE_OK;
}

int integrityCheck(sqlite3* db, bool& intact) {
    Statement q(db, "PRAGMA integrity_check");
    if (!q.ok()) return q.prepareCode();
    int rc = sqlite3_step(q.get());
    if (rc != SQLITE_ROW) return rc;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
    intact = text && std::string_view(text) == "ok";
    return SQLITE_OK;
}

int createSchema(sqlite3* db) {
    const char* sql =
        "BEGIN IMMEDIATE;"
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
        "PRAGMA user_version = 1;"
        "COMMIT;";
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) exec(db, "ROLLBACK");
    return rc;
}

// One whole number from a query; `out` is left alone when there is no row.
int queryInt(sqlite3* db, const char* sql, int64_t& out) {
    Statement q(db, sql);
    if (!q.ok()) return q.prepareCode();
    int rc = sqlite3_step(q.get());
    if (rc == SQLITE_ROW) {
        out = sqlite3_column_int64(q.get(), 0);
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// True when the prefs table has exactly the columns this build writes.
int prefsTableIsOurs(sqlite3* db, bool& ours) {
    Statement q(db, "PRAGMA table_info(prefs)");
    if (!q.ok()) return q.prepareCode();
    struct Column {
        const char* name;
        const char* type;
        int notNull;
        int primaryKey;
    };
    static const Column expected[] = {{"key", "TEXT", 1, 1}, {"kind", "INTEGER", 1, 0}, {"value", "", 0, 0}};
    size_t n = 0;
    ours = true;
    int rc;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1));
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 2));
        if (n >= std::size(expected) || !name || !type || std::string_view(name) != expected[n].name ||
            std::string_view(type) != expected[n].type || sqlite3_column_int(q.get(), 3) != expected[n].notNull ||
            sqlite3_column_int(q.get(), 5) != expected[n].primaryKey)
            ours = false;
        ++n;
    }
    if (n != std::size(expected)) ours = false;
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Decides, by reading only, whether the open file is a store of ours (or an empty database that
// becomes one), another program's database, or a store of a newer build. Nothing is written
// before this is known, so a file that is not ours keeps every byte.
OpenResult classify(sqlite3* db, int& version, std::string& why, int& code) {
    bool intact = false;
    if ((code = integrityCheck(db, intact)) != SQLITE_OK) return OpenResult::Damaged;
    if (!intact) {
        why = "integrity check failed";
        return OpenResult::Damaged;
    }
    if ((code = userVersion(db, version)) != SQLITE_OK) return OpenResult::Damaged;
    int64_t objects = 0, prefsTable = 0, others = 0;
    if ((code = queryInt(db, "SELECT count(*) FROM sqlite_master", objects)) != SQLITE_OK) return OpenResult::Damaged;
    if ((code = queryInt(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'",
                         prefsTable)) != SQLITE_OK)
        return OpenResult::Damaged;
    // The primary key's own index is named "sqlite_autoindex_prefs_1".
    if ((code = queryInt(db, "SELECT count(*) FROM sqlite_master WHERE name <> 'prefs' AND substr(name, 1, 7) <> 'sqlite_'",
                         others)) != SQLITE_OK)
        return OpenResult::Damaged;
    if (objects == 0 && version == 0) return OpenResult::Ok;  // a new (or empty) file
    if (prefsTable == 0) {
        why = "a database without a prefs table";
        return OpenResult::Foreign;
    }
    if (version > kSchemaVersion) {
        why = "schema version " + std::to_string(version) + ", this build reads " + std::to_string(kSchemaVersion);
        return OpenResult::Newer;
    }
    bool ours = false;
    if ((code = prefsTableIsOurs(db, ours)) != SQLITE_OK) return OpenResult::Damaged;
    if (!ours) {
        why = "a prefs table of another shape";
        return OpenResult::Foreign;
    }
    if (others > 0) {
        why = "a database with tables of another program";
        return OpenResult::Foreign;
    }
    return OpenResult::Ok;
}

// Opens the file, checks it and loads its rows into the (empty) map.
OpenResult openFile(State& s, const fs::path& path, std::string& why) {
    int rc = sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        why = sqliteMessage(s.db);
        closeDb(s);
        return OpenResult::CannotWrite;
    }
    sqlite3_busy_timeout(s.db, 50);
    // Until the file is known to be ours no statement may write, and closing must not fold a
    // write-ahead log into a file that is not ours.
    sqlite3_db_config(s.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    exec(s.db, "PRAGMA query_only = 1");
    auto fail = [&](int code) {
        if (why.empty()) why = sqliteMessage(s.db);
        closeDb(s);
        clearMemory(s);
        return isDamageCode(code) ? OpenResult::Damaged : OpenResult::CannotWrite;
    };
    int version = 0;
    int code = SQLITE_OK;
    const OpenResult kind = classify(s.db, version, why, code);
    if (code != SQLITE_OK) return fail(code);
    if (kind != OpenResult::Ok) {
        if (kind == OpenResult::Newer) s.newerVersion = version;
        closeDb(s);
        return kind;
    }
    // Ours from here on: set up for writing.
    exec(s.db, "PRAGMA query_only = 0");
    sqlite3_db_config(s.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (version < kSchemaVersion) {
        if (int c = createSchema(s.db); c != SQLITE_OK) return fail(c);
    }
    if (int c = loadRows(s); c != SQLITE_OK) return fail(c);
    if (sqlite3_db_readonly(s.db, "main") == 1) {
        // Keep what was read; later writes live in memory only.
        why = "the file is read-only";
        sqlite3_close(s.db);
        s.db = nullptr;
        return OpenResult::CannotWrite;
    }
    useWriteAheadLog(s.db);
    s.persistent = true;
    return OpenResult::Ok;
}

// Renames the store and its journal files to "<name>.<label>-<stamp>". The new name, or none.
std::optional<std::string> moveStoreAside(const fs::path& path, const char* label, std::string& why) {
    std::optional<std::string> target = moveAside(path.string(), label, &why);
    if (!target) return std::nullopt;
    std::error_code ec;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        fs::path side = path.string() + suffix;
        if (fs::exists(side, ec)) fs::rename(side, *target + suffix, ec);
    }
    return target;
}

void openMemoryDb(State& s) {
    closeDb(s);
    if (sqlite3_open(":memory:", &s.db) != SQLITE_OK || createSchema(s.db) != SQLITE_OK) {
        data_detail::error("Prefs: could not create the in-memory store: " + sqliteMessage(s.db));
        closeDb(s);
    }
}

void ensureOpen(State& s) {
    if (!s.db) openMemoryDb(s);
}

const Value* find(State& s, std::string_view key) {
    auto it = s.values.find(key);
    return it == s.values.end() ? nullptr : &it->second;
}

void set(std::string_view key, Value value) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.values.find(key);
    if (it == s.values.end()) {
        it = s.values.emplace(std::string(key), std::move(value)).first;
    } else {
        it->second = std::move(value);
    }
    if (auto d = s.deleted.find(key); d != s.deleted.end()) s.deleted.erase(d);
    if (!s.dirty.contains(key)) s.dirty.emplace(key);
}

bool bindKey(sqlite3_stmt* stmt, int index, const std::string& key) {
    return sqlite3_bind_text(stmt, index, key.data(), static_cast<int>(key.size()), SQLITE_STATIC) == SQLITE_OK;
}

int writeChanges(State& s) {
    int rc = SQLITE_OK;
    if (s.clearAll && !exec(s.db, "DELETE FROM prefs")) return sqlite3_errcode(s.db);
    if (!s.deleted.empty()) {
        sqlite3_stmt* del = cached(s, s.del, "DELETE FROM prefs WHERE key = ?1", rc);
        if (!del) return rc;
        for (const std::string& key : s.deleted) {
            if (!bindKey(del, 1, key)) return sqlite3_errcode(s.db);
            if ((rc = run(del)) != SQLITE_OK) return rc;
        }
    }
    if (!s.dirty.empty()) {
        // An existing row is updated in place (its key index is left alone), so a save of one
        // key writes one page.
        sqlite3_stmt* put = cached(s, s.put,
                                   "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                                   "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                                   rc);
        if (!put) return rc;
        for (const std::string& key : s.dirty) {
            const Value* value = find(s, key);
            if (!value) continue;
            sqlite3_clear_bindings(put);
            rc = bindKey(put, 1, key) ? SQLITE_OK : SQLITE_ERROR;
            if (rc == SQLITE_OK) {
                if (const auto* i = std::get_if<int32_t>(value)) {
                    sqlite3_bind_int(put, 2, static_cast<int>(Kind::Int));
                    rc = sqlite3_bind_int64(put, 3, *i);
                } else if (const auto* f = std::get_if<float>(value)) {
                    sqlite3_bind_int(put, 2, static_cast<int>(Kind::Float));
                    rc = sqlite3_bind_double(put, 3, static_cast<double>(*f));
                } else {
                    const auto& str = std::get<std::string>(*value);
                    sqlite3_bind_int(put, 2, static_cast<int>(Kind::String));
                    rc = sqlite3_bind_text(put, 3, str.data(), static_cast<int>(str.size()), SQLITE_STATIC);
                }
            }
            if (rc != SQLITE_OK) return rc;
            if ((rc = run(put)) != SQLITE_OK) return rc;
        }
    }
    return SQLITE_OK;
}

}  // namespace

void Prefs::open(const std::string& dataDir) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    closeDb(s);
    clearMemory(s);
    s.mode = Mode::Memory;
    s.whyNotFile.clear();
    s.newerVersion = 0;
    s.reportedSaveFailure = false;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    fs::path path = fs::path(dataDir) / kFileName;
    s.path = path.string();
    std::string why;
    // A folder (or anything but a file) in the store's place would keep every later run in memory.
    const fs::file_status status = fs::symlink_status(path, ec);
    OpenResult result = OpenResult::Damaged;
    if (fs::exists(status) && !fs::is_regular_file(status)) why = "not a file";
    else result = openFile(s, path, why);
    if (result == OpenResult::Damaged || result == OpenResult::Foreign) {
        const bool damaged = result == OpenResult::Damaged;
        std::string line = "Prefs: the store " + path.string() +
                           (damaged ? " is damaged (" : " is not a preference store of this game (") + why + ")";
        std::string moveWhy;
        if (std::optional<std::string> aside = moveStoreAside(path, damaged ? "damaged" : "foreign", moveWhy)) {
            data_detail::error(line + "; it is moved aside as " + fs::path(*aside).filename().string() +
                               " and an empty store is used");
            why.clear();
            result = openFile(s, path, why);
        } else {
            data_detail::error(line + "; it could not be moved aside (" + moveWhy + ")");
            why = "it could not be moved aside";
            result = OpenResult::CannotWrite;
        }
    }
    if (result == OpenResult::Newer) {
        data_detail::warning("Prefs: the store " + path.string() + " was written by a newer version of the game (" + why +
                             "); it is left untouched and this run keeps its preferences in memory only");
        openMemoryDb(s);
        s.mode = Mode::Newer;
        return;
    }
    if (result != OpenResult::Ok) {
        data_detail::error("Prefs: cannot write " + path.string() + " (" + why + "); preferences are kept in memory only");
        openMemoryDb(s);
        s.mode = Mode::CannotWrite;
        s.whyNotFile = why;
        return;
    }
    s.mode = Mode::File;
}

void Prefs::openInMemory() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    clearMemory(s);
    openMemoryDb(s);
    s.mode = Mode::Memory;
    s.path.clear();
    s.reportedSaveFailure = false;
}

void Prefs::close() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    closeDb(s);
    clearMemory(s);
    s.mode = Mode::Memory;
    s.path.clear();
}

bool Prefs::isPersistent() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.persistent && s.mode == Mode::File;
}

int32_t Prefs::getInt(std::string_view key, int32_t def) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    const Value* v = find(s, key);
    const auto* i = v ? std::get_if<int32_t>(v) : nullptr;
    return i ? *i : def;
}

float Prefs::getFloat(std::string_view key, float def) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    const Value* v = find(s, key);
    const auto* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : def;
}

std::string Prefs::getString(std::string_view key, std::string_view def) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    const Value* v = find(s, key);
    const auto* str = v ? std::get_if<std::string>(v) : nullptr;
    return str ? *str : std::string(def);
}

bool Prefs::hasKey(std::string_view key) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return find(s, key) != nullptr;
}

void Prefs::setInt(std::string_view key, int32_t value) { set(key, value); }
void Prefs::setFloat(std::string_view key, float value) { set(key, value); }
void Prefs::setString(std::string_view key, std::string_view value) { set(key, std::string(value)); }

void Prefs::deleteKey(std::string_view key) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.values.find(key);
    if (it == s.values.end()) return;
    s.values.erase(it);
    if (auto d = s.dirty.find(key); d != s.dirty.end()) s.dirty.erase(d);
    if (!s.clearAll) s.deleted.emplace(key);
}

void Prefs::deleteAll() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.values.clear();
    s.dirty.clear();
    s.deleted.clear();
    s.clearAll = true;
}

namespace {

// A failed save is an engine error (it counts in the run's summary), reported once until a save
// succeeds again.
bool saveFailed(State& s, const std::string& why) {
    if (!s.reportedSaveFailure) {
        s.reportedSaveFailure = true;
        data_detail::engineError("Prefs: save failed (" + why + "); the changes stay pending");
    }
    return false;
}

bool saveLocked(State& s) {
    if (s.dirty.empty() && s.deleted.empty() && !s.clearAll) return true;
    if (s.mode == Mode::Newer) return false;  // said at start and at quit
    if (s.mode == Mode::CannotWrite) return saveFailed(s, "cannot write " + s.path + ": " + s.whyNotFile);
    ensureOpen(s);
    if (!s.db) return saveFailed(s, "no store");
    int rc = SQLITE_OK;
    if (sqlite3_stmt* begin = cached(s, s.begin, "BEGIN IMMEDIATE", rc)) rc = run(begin);
    if (rc == SQLITE_OK) rc = writeChanges(s);
    if (rc == SQLITE_OK)
        if (sqlite3_stmt* commit = cached(s, s.commit, "COMMIT", rc)) rc = run(commit);
    if (rc != SQLITE_OK) {
        std::string why = sqliteMessage(s.db);
        if (!sqlite3_get_autocommit(s.db)) exec(s.db, "ROLLBACK");
        return saveFailed(s, why);
    }
    s.dirty.clear();
    s.deleted.clear();
    s.clearAll = false;
    s.reportedSaveFailure = false;
    return true;
}

}  // namespace

bool Prefs::save() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return saveLocked(s);
}

bool Prefs::saveAtQuit() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.mode == Mode::Newer) {
        const bool pending = !s.dirty.empty() || !s.deleted.empty() || s.clearAll;
        data_detail::warning("Prefs: the store " + s.path + " has the newer schema version " +
                             std::to_string(s.newerVersion) + " and was left untouched" +
                             (pending ? "; the preferences of this run are not kept" : ""));
        return true;
    }
    return saveLocked(s);
}

int Prefs::pendingChanges() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return static_cast<int>(s.dirty.size() + s.deleted.size()) + (s.clearAll ? 1 : 0);
}

void Prefs::resetForTests() { close(); }

}  // namespace engine
