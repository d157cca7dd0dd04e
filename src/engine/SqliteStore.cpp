#include "engine/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Marks a file as ours (PRAGMA application_id) and gives the layout of the prefs table.
constexpr int32_t kApplicationId = 0x53544c50;
constexpr int kSchemaVersion = 1;
// The WAL is checkpointed during play only once it holds this many bytes of frames.
constexpr int64_t kWalSafetyBytes = int64_t{16} << 20;

// The type column; the numbers match platform::KeyType.
constexpr int kTypeInt = 1;
constexpr int kTypeFloat = 2;
constexpr int kTypeString = 3;

// The one table of a save, exactly as the store creates it (the schema keeps this text).
constexpr const char* kCreatePrefs =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value ANY) STRICT";

// A name read from a save, for a log line: control bytes are shown as \xNN so that a key cannot
// write lines of its own into the log.
std::string printable(std::string_view name) {
    std::string out;
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(c));
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

// An SQL identifier in double quotes, whatever it holds.
std::string quoteName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

std::string errorText(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

// Runs a query that yields one row and reads its first column as text.
int queryText(sqlite3* db, const char* sql, std::string& out) {
    Statement s;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s.stmt);
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
    const unsigned char* text = sqlite3_column_text(s.stmt, 0);
    out.assign(text ? reinterpret_cast<const char*>(text) : "", sqlite3_column_bytes(s.stmt, 0));
    return SQLITE_OK;
}

int queryInt(sqlite3* db, const char* sql, int64_t& out) {
    Statement s;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s.stmt);
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
    out = sqlite3_column_int64(s.stmt, 0);
    return SQLITE_OK;
}

// A string_view may hold a null pointer when empty, which SQLite would store as NULL.
void bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    sqlite3_bind_text64(stmt, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string_view columnText(sqlite3_stmt* stmt, int col) {
    const unsigned char* text = sqlite3_column_text(stmt, col);
    if (!text) return {};
    return {reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt, col))};
}

bool pathExists(const std::string& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

uintmax_t fileSize(const std::string& p) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(p, ec);
    return ec ? 0 : size;
}

// Renames without ever replacing an existing file.
bool renameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // The file system cannot rename exclusively: check, then rename.
    if (pathExists(to)) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// Copies the database open on `db` (with whatever its WAL holds) page by page to
// `<path>.salvaged-<time>[-N]`, a name not in use. Nothing of it runs: no trigger, no view.
bool copyAside(sqlite3* db, const std::string& path, std::string& copy, std::string& error) {
    const std::string base = path + ".salvaged-" + timestamp();
    for (int n = 0; n < 10000; ++n) {
        const std::string target = n == 0 ? base : base + "-" + std::to_string(n);
        if (pathExists(target + "-wal") || pathExists(target + "-journal")) continue;
        // Claims the name first, so nothing that appears there meanwhile is replaced.
        const int fd = ::open(target.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error = std::strerror(errno);
            return false;
        }
        ::close(fd);
        sqlite3* out = nullptr;
        int rc = sqlite3_open_v2(target.c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_backup* b = sqlite3_backup_init(out, "main", db, "main");
            if (b) {
                rc = sqlite3_backup_step(b, -1);
                rc = sqlite3_backup_finish(b) == SQLITE_OK && rc == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
                // One self-contained file, whatever journal the save used.
                if (rc == SQLITE_OK)
                    rc = sqlite3_exec(out, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
            } else {
                rc = SQLITE_ERROR;
            }
        }
        if (rc != SQLITE_OK) error = errorText(out);
        sqlite3_close(out);
        if (rc != SQLITE_OK) {
            std::error_code ec;
            fs::remove(target, ec);
            return false;
        }
        copy = target;
        return true;
    }
    error = "no free name to copy it to";
    return false;
}

// Moves `path` and its -wal/-shm companions to `<path>.unreadable-<time>[-N]`, a name not in use.
// On failure nothing is left moved.
bool moveAside(const std::string& path, std::string& aside, std::string& error) {
    static const char* const kCompanions[] = {"-wal", "-shm"};
    const std::string base = path + ".unreadable-" + timestamp();
    std::string target;
    bool moved = false;
    for (int n = 0; n < 10000 && !moved; ++n) {
        target = n == 0 ? base : base + "-" + std::to_string(n);
        if (pathExists(target) || pathExists(target + "-wal") || pathExists(target + "-shm")) continue;
        if (renameNoReplace(path, target)) {
            moved = true;
        } else if (errno != EEXIST) {
            error = std::strerror(errno);
            return false;
        }
    }
    if (!moved) {
        error = "no free name to move it to";
        return false;
    }
    std::vector<std::string> movedCompanions;
    for (const char* suffix : kCompanions) {
        const std::string from = path + suffix;
        if (!pathExists(from)) continue;
        if (!renameNoReplace(from, target + suffix)) {
            error = std::strerror(errno);
            // A WAL left behind would be replayed into the new file: put everything back.
            for (const std::string& s : movedCompanions)
                std::rename((target + s).c_str(), (path + s).c_str());
            std::rename(target.c_str(), path.c_str());
            return false;
        }
        movedCompanions.emplace_back(suffix);
    }
    aside = target;
    return true;
}

}  // namespace

// Runs the safety-net checkpoints on a thread with a connection of its own, so that the write that
// finds the WAL too large does not wait for the copy and its fsyncs. In WAL mode writers go on
// appending while a checkpoint runs.
class SqliteStore::Checkpointer {
  public:
    explicit Checkpointer(std::string path) : path_(std::move(path)), thread_([this] { run(); }) {}
    ~Checkpointer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void request() {
        {
            std::lock_guard lock(mutex_);
            requested_ = true;
        }
        changed_.notify_all();
    }

    // The failure of the last checkpoint, if any, handed over once (the log is written from the
    // store's own thread only).
    std::string takeError() {
        std::lock_guard lock(mutex_);
        return std::exchange(error_, {});
    }

    // Waits until no checkpoint is pending or running.
    void waitIdle() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !requested_ && !running_; });
    }

  private:
    void run() {
        sqlite3* db = nullptr;
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return requested_ || stop_; });
            if (stop_) break;
            requested_ = false;
            running_ = true;
            lock.unlock();
            std::string error;
            if (!db) {
                if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                    nullptr) == SQLITE_OK) {
                    // A connection notices the file is in WAL mode (which a checkpoint needs) on its
                    // first read.
                    sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
                } else {
                    error = "cannot open " + path_ + " to checkpoint it: " + errorText(db);
                    sqlite3_close(db);
                    db = nullptr;
                }
            }
            // The WAL restarts from its beginning only once every frame is copied, and frames written
            // during a copy are left for the next one: repeat while the store keeps writing, so
            // the copy catches up in the first pause.
            for (int round = 0; db && round < 200; ++round) {
                int logPages = 0, copiedPages = 0;
                const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages,
                                                         &copiedPages);
                if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) {
                    error = "checkpoint of " + path_ + " failed: " + errorText(db);
                    break;
                }
                if (rc == SQLITE_OK && logPages == copiedPages) break;
                lock.lock();
                const bool stopping =
                    changed_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stop_; });
                lock.unlock();
                if (stopping) break;
            }
            lock.lock();
            if (!error.empty()) error_ = std::move(error);
            running_ = false;
            changed_.notify_all();
        }
        lock.unlock();
        sqlite3_close(db);
    }

    const std::string path_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool requested_ = false;
    bool running_ = false;
    bool stop_ = false;
    std::string error_;
    std::thread thread_;  // last: starts once the members above exist
};

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path) {
    std::unique_ptr<SqliteStore> store(new SqliteStore());
    store->path_ = path;
    if (path.empty() || path == ":memory:") {
        store->openInMemory();
        return store;
    }

    std::error_code ec;
    const fs::path file(path);
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    const fs::file_status status = fs::status(file, ec);
    const bool existed = fs::exists(status);

    const bool hadWal = pathExists(path + "-wal");
    const bool hadShm = pathExists(path + "-shm");

    std::string reason;
    OpenResult result = OpenResult::Failed;
    if (existed && !fs::is_regular_file(status)) {
        reason = "it is not a regular file";
    } else {
        result = store->openDatabase(path, reason);
        if (result == OpenResult::Ok) return store;
        store->closeDatabase();
        // Looking at a WAL-mode file creates an empty -wal and a -shm; those are ours to remove.
        if (!hadWal && fileSize(path + "-wal") == 0) fs::remove(path + "-wal", ec);
        if (!hadShm) fs::remove(path + "-shm", ec);
    }

    if (result == OpenResult::Unreadable && existed) {
        std::string aside;
        std::string moveError;
        if (moveAside(path, aside, moveError)) {
            store->asidePath_ = aside;
            platform::log("SqliteStore: " + path + " is not a readable store (" + reason +
                          "); moved it aside to " + aside + " and started an empty store");
            result = store->openDatabase(path, reason);
            if (result == OpenResult::Ok) return store;
            store->closeDatabase();
        } else {
            reason += "; could not move it aside: " + moveError;
        }
    }

    platform::log("SqliteStore: cannot use " + path + " (" + reason +
                  "); the file is left untouched and progress will not be saved");
    store->openInMemory();
    return store;
}

SqliteStore::~SqliteStore() {
    checkpoint();
    closeDatabase();
}

bool SqliteStore::openInMemory() {
    closeDatabase();
    persistent_ = false;
    std::string reason;
    if (openDatabase(":memory:", reason) == OpenResult::Ok) return true;
    // Writes will then fail and log; reads still work from the copy.
    platform::log("SqliteStore: cannot open an in-memory database (" + reason + ")");
    closeDatabase();
    return false;
}

void SqliteStore::closeDatabase() {
    checkpointer_.reset();
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    sqlite3_finalize(deleteAll_);
    upsert_ = delete_ = deleteAll_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    wal_ = false;
    walPages_ = 0;
}

SqliteStore::OpenResult SqliteStore::openDatabase(const std::string& file, std::string& reason) {
    const bool memory = file == ":memory:";
    int rc = sqlite3_open_v2(file.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        reason = errorText(db_);
        return OpenResult::Failed;
    }
    sqlite3_extended_result_codes(db_, 1);
    // A save comes from outside: nothing its schema holds may run (no trigger fires, no view is
    // read, no function of the schema is called) and SQL cannot damage the file's structure.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // Until the file is known to be ours, closing must not write to it (no checkpoint on close).
    if (!memory) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    bool fresh = false;
    OpenResult result = validateAndLoad(fresh, reason);
    if (result != OpenResult::Ok) return result;
    if (!configure(fresh, memory, reason)) return OpenResult::Failed;
    persistent_ = !memory;
    return OpenResult::Ok;
}

// Reads only: decides whether the file is an empty database, one of ours (loading it), or neither.
SqliteStore::OpenResult SqliteStore::validateAndLoad(bool& fresh, std::string& reason) {
    auto fail = [&](int rc, const std::string& what) {
        reason = what + ": " + errorText(db_);
        switch (rc & 0xff) {
            case SQLITE_NOTADB:
            case SQLITE_CORRUPT:
            case SQLITE_FORMAT:
            case SQLITE_ERROR:  // missing table or column, bad constraint
                return OpenResult::Unreadable;
            default:  // busy, I/O, permissions, memory: the file itself may be fine
                return OpenResult::Failed;
        }
    };

    std::string check;
    if (int rc = queryText(db_, "PRAGMA quick_check", check); rc != SQLITE_OK) return fail(rc, "quick_check");
    if (check != "ok") {
        reason = "quick_check reports: " + check;
        return OpenResult::Unreadable;
    }
    int64_t tables = 0, applicationId = 0, version = 0;
    if (int rc = queryInt(db_, "SELECT count(*) FROM sqlite_schema", tables); rc != SQLITE_OK)
        return fail(rc, "reading the schema");
    if (int rc = queryInt(db_, "PRAGMA application_id", applicationId); rc != SQLITE_OK)
        return fail(rc, "reading the application id");
    if (int rc = queryInt(db_, "PRAGMA user_version", version); rc != SQLITE_OK)
        return fail(rc, "reading the schema version");
    if (tables == 0 && applicationId == 0 && version == 0) {
        fresh = true;
        return OpenResult::Ok;
    }
    if (applicationId != kApplicationId) {
        reason = "a database of another application";
        return OpenResult::Unreadable;
    }
    if (version != kSchemaVersion) {
        reason = "unknown schema version " + std::to_string(version);
        return OpenResult::Unreadable;
    }

    // Preparing the write statements now also checks the table's layout (the upsert needs the
    // unique key).
    if (int rc = prepareStatements(); rc != SQLITE_OK) return fail(rc, "damaged schema");

    // Anything in the schema besides the prefs table (and its key's index) is not the store's.
    std::vector<std::pair<std::string, std::string>> extras;  // type, name
    {
        Statement schema;
        if (int rc = sqlite3_prepare_v2(db_, "SELECT type, name, sql FROM sqlite_schema", -1, &schema.stmt,
                                        nullptr);
            rc != SQLITE_OK)
            return fail(rc, "reading the schema");
        bool prefsTable = false;
        int rc;
        while ((rc = sqlite3_step(schema.stmt)) == SQLITE_ROW) {
            const std::string type(columnText(schema.stmt, 0)), name(columnText(schema.stmt, 1));
            const bool noSql = sqlite3_column_type(schema.stmt, 2) == SQLITE_NULL;
            if (type == "table" && name == "prefs") {
                prefsTable = columnText(schema.stmt, 2) == kCreatePrefs;
                if (!prefsTable) {
                    reason = "damaged schema: the prefs table is not the store's";
                    return OpenResult::Unreadable;
                }
            } else if (!(type == "index" && name == "sqlite_autoindex_prefs_1" && noSql)) {
                if (type != "trigger" && type != "view" && type != "index" && type != "table") {
                    reason = "damaged schema: an entry of unknown type";
                    return OpenResult::Unreadable;
                }
                extras.emplace_back(type, name);
            }
        }
        if (rc != SQLITE_DONE) return fail(rc, "reading the schema");
        if (!prefsTable) {
            reason = "damaged schema: no prefs table";
            return OpenResult::Unreadable;
        }
    }

    Statement select;
    if (int rc =
            sqlite3_prepare_v2(db_, "SELECT rowid, key, type, value FROM prefs", -1, &select.stmt, nullptr);
        rc != SQLITE_OK)
        return fail(rc, "damaged schema");
    MemoryStore loaded;
    std::vector<Dropped> dropped;
    int rc;
    while ((rc = sqlite3_step(select.stmt)) == SQLITE_ROW) {
        sqlite3_stmt* row = select.stmt;
        const int64_t rowid = sqlite3_column_int64(row, 0);
        const std::string key(columnText(row, 1));
        if (sqlite3_column_type(row, 1) != SQLITE_TEXT || sqlite3_column_type(row, 2) != SQLITE_INTEGER) {
            dropped.push_back({rowid, key, "a row without a key or type"});
            continue;
        }
        const int64_t type = sqlite3_column_int64(row, 2);
        const int valueType = sqlite3_column_type(row, 3);
        const int64_t number = sqlite3_column_int64(row, 3);
        platform::StoredValue value;
        std::string text;
        if (type == kTypeInt && valueType == SQLITE_INTEGER &&
            number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max()) {
            value.type = platform::KeyType::Int;
            value.intValue = static_cast<int32_t>(number);
        } else if (type == kTypeFloat && valueType == SQLITE_FLOAT) {
            value.type = platform::KeyType::Float;
            value.floatValue = static_cast<float>(sqlite3_column_double(row, 3));
        } else if (type == kTypeFloat && valueType == SQLITE_INTEGER && number >= 0 &&
                   number <= std::numeric_limits<uint32_t>::max()) {
            // NaNs are kept as their bit pattern (SQLite would turn a NaN REAL into NULL).
            value.type = platform::KeyType::Float;
            value.floatValue = std::bit_cast<float>(static_cast<uint32_t>(number));
        } else if (type == kTypeString && valueType == SQLITE_TEXT) {
            value.type = platform::KeyType::String;
            text = std::string(columnText(row, 3));
            value.stringValue = text;
        } else {
            const char* what = type == kTypeInt      ? "an int"
                               : type == kTypeFloat  ? "a float"
                               : type == kTypeString ? "a string"
                                                     : nullptr;
            dropped.push_back(
                {rowid, key,
                 what ? std::string("the value is not ") + what +
                            (type == kTypeInt && valueType == SQLITE_INTEGER ? " of 32 bits" : "")
                      : "unknown type code " + std::to_string(type)});
            continue;
        }
        if (std::string refused = platform::checkSaved(key, value); !refused.empty()) {
            dropped.push_back({rowid, key, std::move(refused)});
            continue;
        }
        switch (value.type) {
            case platform::KeyType::Int:
                loaded.setInt(key, value.intValue);
                break;
            case platform::KeyType::Float:
                loaded.setFloat(key, value.floatValue);
                break;
            default:
                loaded.setString(key, text);
                break;
        }
    }
    if (rc != SQLITE_DONE) return fail(rc, "reading the rows");
    sqlite3_reset(select.stmt);
    if (!dropped.empty() || !extras.empty()) {
        if (OpenResult r = salvage(dropped, extras, reason); r != OpenResult::Ok) return r;
    }
    cache_ = std::move(loaded);
    return OpenResult::Ok;
}

// Keeps the readable rows of a save: the file as it was is copied aside once, then the rows that
// cannot be read and everything in the schema that is not the store's are removed, in one
// transaction, each with a log line.
SqliteStore::OpenResult SqliteStore::salvage(const std::vector<Dropped>& dropped,
                                             std::vector<std::pair<std::string, std::string>> extras,
                                             std::string& reason) {
    std::string copy, error;
    if (!copyAside(db_, path_, copy, error)) {
        reason = "it holds rows or schema the store cannot use, and a copy could not be kept: " + error;
        return OpenResult::Failed;
    }
    copyPath_ = copy;
    // Triggers and views go before the tables they name; a table takes its own indexes along.
    auto rank = [](const std::string& type) {
        return type == "trigger" ? 0 : type == "view" ? 1 : type == "index" ? 2 : 3;
    };
    std::stable_sort(extras.begin(), extras.end(),
                     [&](const auto& a, const auto& b) { return rank(a.first) < rank(b.first); });
    std::string sql = "BEGIN IMMEDIATE;";
    for (const auto& [type, name] : extras) {
        std::string upper = type;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        sql += "DROP " + upper + " IF EXISTS " + quoteName(name) + ";";
    }
    for (const Dropped& d : dropped)
        sql += "DELETE FROM prefs WHERE rowid = " + std::to_string(d.rowid) + ";";
    sql += "COMMIT;";
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        reason = "removing what the store cannot use failed: " + errorText(db_);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return OpenResult::Failed;
    }
    for (const Dropped& d : dropped)
        platform::log("SqliteStore: " + path_ + ": dropped the row '" + printable(d.key) + "' (" + d.reason +
                      "); the save as it was is kept at " + copy);
    for (const auto& [type, name] : extras)
        platform::log(
            "SqliteStore: " + path_ + ": removed the " + type + " '" + printable(name) +
            "' (a save holds only its prefs table; it was not run); the save as it was is kept at " + copy);
    return OpenResult::Ok;
}

int SqliteStore::prepareStatements() {
    static const char* const kUpsert =
        "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
    const unsigned flags = SQLITE_PREPARE_PERSISTENT;
    int rc = sqlite3_prepare_v3(db_, kUpsert, -1, flags, &upsert_, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(db_, "DELETE FROM prefs WHERE key = ?1", -1, flags, &delete_, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v3(db_, "DELETE FROM prefs", -1, flags, &deleteAll_, nullptr);
    return rc;
}

bool SqliteStore::configure(bool fresh, bool memory, std::string& reason) {
    if (!memory) {
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        std::string mode;
        queryText(db_, "PRAGMA journal_mode=WAL", mode);
        wal_ = mode == "wal";
        if (!wal_)
            platform::log("SqliteStore: " + path_ + " could not switch to WAL mode: " + errorText(db_));
        // Commits in WAL mode need no fsync; a killed process still loses nothing committed.
        sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        // No write may stall on an automatic checkpoint; they run in checkpoint() instead. (The WAL
        // hook installed below would replace the automatic one anyway.)
        sqlite3_exec(db_, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
        if (wal_) {
            int64_t pageSize = 4096;
            queryInt(db_, "PRAGMA page_size", pageSize);
            walSafetyPages_ = static_cast<int>(kWalSafetyBytes / std::max<int64_t>(pageSize, 512));
            walCheckpointPages_ = walSafetyPages_;
            sqlite3_wal_hook(db_, &SqliteStore::onWalCommit, this);
        }
    }
    if (fresh) {
        const std::string create =
            "BEGIN IMMEDIATE;"
            "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value ANY) STRICT;"
            "PRAGMA application_id = " +
            std::to_string(kApplicationId) + ";PRAGMA user_version = " + std::to_string(kSchemaVersion) +
            ";COMMIT;";
        if (sqlite3_exec(db_, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            reason = "creating the store: " + errorText(db_);
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
        if (prepareStatements() != SQLITE_OK) {
            reason = "preparing statements: " + errorText(db_);
            return false;
        }
    }
    return true;
}

int SqliteStore::onWalCommit(void* self, sqlite3*, const char*, int walPages) {
    auto* store = static_cast<SqliteStore*>(self);
    // Fewer frames than before: the WAL restarted after a complete checkpoint.
    if (walPages < store->walPages_) store->walCheckpointPages_ = store->walSafetyPages_;
    store->walPages_ = walPages;
    return SQLITE_OK;
}

sqlite3_stmt* SqliteStore::bindUpsert(std::string_view key, int type) {
    if (!upsert_) return nullptr;
    bindText(upsert_, 1, key);
    sqlite3_bind_int(upsert_, 2, type);
    return upsert_;
}

bool SqliteStore::step(sqlite3_stmt* stmt, std::string_view what, std::string_view key) {
    if (!stmt) {
        platform::log(std::string("SqliteStore: ") + std::string(what) + " '" + std::string(key) +
                      "' failed: no database");
        return false;
    }
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
        const std::string message = errorText(db_);
        sqlite3_reset(stmt);
        platform::log(std::string("SqliteStore: ") + std::string(what) + " '" + std::string(key) +
                      "' failed: " + message);
        return false;
    }
    sqlite3_reset(stmt);
    checkpointIfWalLarge();
    return true;
}

void SqliteStore::setInt(std::string_view key, int32_t value) {
    sqlite3_stmt* s = bindUpsert(key, kTypeInt);
    if (s) sqlite3_bind_int(s, 3, value);
    if (step(s, "setInt", key)) cache_.setInt(key, value);
}

void SqliteStore::setFloat(std::string_view key, float value) {
    sqlite3_stmt* s = bindUpsert(key, kTypeFloat);
    if (s) {
        if (std::isnan(value)) {
            sqlite3_bind_int64(s, 3, std::bit_cast<uint32_t>(value));
        } else {
            sqlite3_bind_double(s, 3, static_cast<double>(value));  // exact: every float is a double
        }
    }
    if (step(s, "setFloat", key)) cache_.setFloat(key, value);
}

void SqliteStore::setString(std::string_view key, std::string_view value) {
    sqlite3_stmt* s = bindUpsert(key, kTypeString);
    if (s) bindText(s, 3, value);
    if (step(s, "setString", key)) cache_.setString(key, value);
}

void SqliteStore::deleteKey(std::string_view key) {
    if (delete_) bindText(delete_, 1, key);
    if (step(delete_, "deleteKey", key)) cache_.deleteKey(key);
}

void SqliteStore::deleteAll() {
    if (step(deleteAll_, "deleteAll", "*")) cache_.deleteAll();
}

void SqliteStore::checkpointIfWalLarge() {
    if (!wal_ || walPages_ < walCheckpointPages_) return;
    if (walPages_ >= 4 * walSafetyPages_) {
        // Writes without any pause never let the background copy catch up; past four times the
        // bound the store waits for it and empties the WAL in the write itself, the one stall it
        // accepts to keep the WAL bounded however busy the machine is.
        if (checkpointer_) checkpointer_->waitIdle();
        const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            walPages_ = 0;
            walCheckpointPages_ = walSafetyPages_;
        }
        return;
    }
    // Asked again each time the WAL grows by a sixteenth of the bound while it has not restarted
    // (a restart resets the trigger, see onWalCommit).
    walCheckpointPages_ = walPages_ + std::max(walSafetyPages_ / 16, 1);
    if (!checkpointer_) checkpointer_ = std::make_unique<Checkpointer>(path_);
    if (std::string error = checkpointer_->takeError(); !error.empty())
        platform::log("SqliteStore: " + error);
    checkpointer_->request();
}

void SqliteStore::waitForBackgroundCheckpoint() {
    if (!checkpointer_) return;
    checkpointer_->request();
    checkpointer_->waitIdle();
}

void SqliteStore::checkpoint() {
    if (!wal_ || !db_) return;
    if (checkpointer_) {
        checkpointer_->waitIdle();
        if (std::string error = checkpointer_->takeError(); !error.empty())
            platform::log("SqliteStore: " + error);
    }
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY)
        platform::log("SqliteStore: checkpoint of " + path_ + " failed: " + errorText(db_));
    walPages_ = 0;
    walCheckpointPages_ = walSafetyPages_;
}

}  // namespace engine
