#include "engine/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "platform/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Marks a file as ours (PRAGMA application_id).
constexpr int32_t kApplicationId = 0x53544c50;
// Between frames, a WAL of this many bytes of frames is copied back in the first frame without
// writes; one of kWalBoundBytes in any frame, so frames that all write keep it bounded too.
constexpr int64_t kWalIdleBytes = int64_t{4} << 20;
constexpr int64_t kWalBoundBytes = int64_t{16} << 20;

// The type column; the numbers match platform::KeyType.
constexpr int kTypeInt = 1;
constexpr int kTypeFloat = 2;
constexpr int kTypeString = 3;

// The one table of a save, exactly as the store creates it (the schema keeps this text).
constexpr const char* kCreatePrefs =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value ANY) STRICT";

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

// Flushes a file (or a folder's entries) to the disk.
bool syncPath(const std::string& p, bool directory = false) {
    const int fd = ::open(p.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Copies the database open on `db` (with whatever its WAL holds) page by page to
// `<path>.salvaged-<time>[-N]`, a name not in use. Nothing of it runs: no trigger, no view. The copy
// is written as `<name>.partial` and takes its name only once it holds every page and is on the
// disk, so a copy under the final name is always whole.
bool copyAside(sqlite3* db, const std::string& path, std::string& copy, std::string& error) {
    int64_t sourcePages = 0;
    if (queryInt(db, "PRAGMA page_count", sourcePages) != SQLITE_OK) {
        error = errorText(db);
        return false;
    }
    const std::string base = path + ".salvaged-" + timestamp();
    for (int n = 0; n < 10000; ++n) {
        const std::string target = n == 0 ? base : base + "-" + std::to_string(n);
        const std::string partial = target + ".partial";
        if (pathExists(target) || pathExists(target + "-wal") || pathExists(target + "-journal") ||
            pathExists(partial + "-journal"))
            continue;
        // Claims the name first, so nothing that appears there meanwhile is replaced.
        const int fd = ::open(partial.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error = std::strerror(errno);
            return false;
        }
        ::close(fd);
        sqlite3* out = nullptr;
        int rc = sqlite3_open_v2(partial.c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_backup* b = sqlite3_backup_init(out, "main", db, "main");
            if (b) {
                rc = sqlite3_backup_step(b, -1);
                rc = sqlite3_backup_finish(b) == SQLITE_OK && rc == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
                // One self-contained file, whatever journal the save used.
                if (rc == SQLITE_OK)
                    rc = sqlite3_exec(out, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
                int64_t copiedPages = -1;
                if (rc == SQLITE_OK) rc = queryInt(out, "PRAGMA page_count", copiedPages);
                if (rc == SQLITE_OK && copiedPages != sourcePages) {
                    rc = SQLITE_ERROR;
                    error = "the copy holds " + std::to_string(copiedPages) + " of " +
                            std::to_string(sourcePages) + " pages";
                }
            } else {
                rc = SQLITE_ERROR;
            }
        }
        if (rc != SQLITE_OK && error.empty()) error = errorText(out);
        sqlite3_close(out);
        if (rc == SQLITE_OK && !syncPath(partial)) {
            rc = SQLITE_IOERR;
            error = std::string("writing it to the disk: ") + std::strerror(errno);
        }
        if (rc == SQLITE_OK && !renameNoReplace(partial, target)) {
            const int e = errno;
            std::error_code ec;
            fs::remove(partial, ec);
            if (e == EEXIST) continue;
            error = std::strerror(e);
            return false;
        }
        if (rc != SQLITE_OK) {
            std::error_code ec;
            fs::remove(partial, ec);
            return false;
        }
        syncPath(fs::path(target).parent_path().empty() ? "." : fs::path(target).parent_path().string(),
                 true);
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

namespace {

// How long a write waits for another holder of the file's write lock, and how often a commit that
// still finds the file busy is tried.
constexpr int kBusyTimeoutMs = 250;
constexpr int kCommitAttempts = 2;
// At close the kept writes get a longer wait: it is their last chance.
constexpr int kCloseBusyTimeoutMs = 2000;

// The steps that bring an older save up to the current version, one per version. Every release so
// far wrote version 1, so there is none yet.
constexpr std::array<SqliteStore::Migration, 0> kMigrations{};

bool isBusy(int rc) {
    rc &= 0xff;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

std::string shown(std::string_view key) {
    return platform::shownInLog(key);
}

}  // namespace

int SqliteStore::migrate(sqlite3* db, int version, int target, std::span<const Migration> steps,
                         std::string& error) {
    if (version == target) return SQLITE_OK;
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int v = version; rc == SQLITE_OK && v < target; ++v) {
        const auto step =
            std::find_if(steps.begin(), steps.end(), [v](const Migration& m) { return m.from == v; });
        if (step == steps.end()) {
            error = "no step leads from save version " + std::to_string(v) + " to " + std::to_string(v + 1);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return SQLITE_NOTFOUND;
        }
        rc = sqlite3_exec(db, step->sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            error = "the step from save version " + std::to_string(v) + " failed: " + errorText(db);
    }
    if (rc == SQLITE_OK) {
        const std::string setVersion = "PRAGMA user_version = " + std::to_string(target);
        rc = sqlite3_exec(db, setVersion.c_str(), nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) error = errorText(db);
    } else if (error.empty()) {
        error = errorText(db);
    }
    if (rc != SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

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
    // Looking at a WAL-mode file creates an empty -wal and a -shm; those are ours to remove.
    auto removeOurCompanions = [&] {
        if (!hadWal && fileSize(path + "-wal") == 0) fs::remove(path + "-wal", ec);
        if (!hadShm) fs::remove(path + "-shm", ec);
    };
    // The save is only read: the store plays on in memory from what was read, and says why once.
    auto playInMemory = [&](const std::string& message) {
        platform::log("SqliteStore: " + path + " " + message);
        store->readOnly_ = true;
        MemoryStore read = std::move(store->cache_);
        store->openInMemory();
        store->cache_ = std::move(read);
        return std::move(store);
    };

    std::string reason;
    OpenResult result = OpenResult::Failed;
    if (existed && !fs::is_regular_file(status)) {
        reason = "it is not a regular file";
    } else if (!store->lockSave()) {
        // Another game holds the save: it is read without a single change.
        result = store->openDatabase(path, reason, /*readOnly=*/true);
        store->closeDatabase();
        if (result != OpenResult::Ok) store->cache_.deleteAll();
        return playInMemory(
            result == OpenResult::Ok
                ? "is in use by another running game: this one reads it, keeps its own progress in "
                  "memory only and saves nothing"
                : "is in use by another running game and cannot be read now (" + reason +
                      "): this one starts empty, keeps its progress in memory only and saves nothing");
    } else {
        result = store->openDatabase(path, reason);
        if (result == OpenResult::Ok && store->writable_) return store;
        const bool writeProtected = !store->writable_;
        store->closeDatabase();
        removeOurCompanions();
        if (result != OpenResult::Ok) store->cache_.deleteAll();
        if (writeProtected)
            return playInMemory(result == OpenResult::Ok || result == OpenResult::Newer
                                    ? "is write-protected: it is left untouched, and progress is kept in "
                                      "memory only and not saved" +
                                          (result == OpenResult::Newer ? " (" + reason + ")" : std::string())
                                    : "is write-protected and cannot be read (" + reason +
                                          "): it is left untouched, and progress is kept in memory only");
        if (result == OpenResult::Newer)
            return playInMemory("holds " + reason + ": it is left untouched and progress will not be saved");
    }

    if (result == OpenResult::Unreadable && existed) {
        std::string aside;
        std::string moveError;
        MemoryStore rescued = std::move(store->rescued_);
        if (moveAside(path, aside, moveError)) {
            store->asidePath_ = aside;
            platform::log("SqliteStore: " + path + " is not a readable store (" + reason +
                          "); moved it aside to " + aside + " and started an empty store");
            result = store->openDatabase(path, reason);
            if (result == OpenResult::Ok && store->writable_) {
                // What could be read of it goes on in the new store.
                const std::vector<std::string> keys = rescued.keys();
                for (const std::string& key : keys) {
                    switch (rescued.typeOf(key)) {
                        case platform::KeyType::Int:
                            store->setInt(key, rescued.getInt(key));
                            break;
                        case platform::KeyType::Float:
                            store->setFloat(key, rescued.getFloat(key));
                            break;
                        default:
                            store->setString(key, rescued.viewString(key));
                            break;
                    }
                }
                if (!keys.empty())
                    platform::log("SqliteStore: " + path + ": wrote the " + std::to_string(keys.size()) +
                                  " readable rows of " + aside + " to the new store");
                return store;
            }
            store->closeDatabase();
        } else {
            reason += "; could not move it aside: " + moveError;
        }
    }

    platform::log("SqliteStore: cannot use " + path + " (" + reason +
                  "); the file is left untouched and progress will not be saved");
    store->cache_.deleteAll();
    store->openInMemory();
    return store;
}

SqliteStore::~SqliteStore() {
    if (!pending_.empty() && db_) sqlite3_busy_timeout(db_, kCloseBusyTimeoutMs);
    copyBack();
    if (!pending_.empty()) {
        std::string keys;
        for (const auto& [key, value] : pending_.keys)
            keys += (keys.empty() ? "'" : ", '") + shown(key) + "'";
        if (pending_.clearAll) keys = "the erase of every key" + (keys.empty() ? "" : " and " + keys);
        platform::log("SqliteStore: " + path_ + ": " + std::to_string(unsavedWrites()) +
                      " writes could not be saved before closing (" + pendingError_ + "): " + keys);
    }
    closeDatabase();
    if (lockFd_ >= 0) ::close(lockFd_);
}

// One game at a time owns a save: it holds an exclusive lock on `<path>-lock` while it runs. False
// when another holds it; a folder where no lock file can be made has nothing to guard against.
bool SqliteStore::lockSave() {
    const std::string lockPath = path_ + "-lock";
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    lockFd_ = fd;
    return true;
}

bool SqliteStore::openInMemory() {
    closeDatabase();
    persistent_ = false;
    std::string reason;
    if (openDatabase(":memory:", reason) == OpenResult::Ok) return true;
    // Writes will then be kept and logged; reads still work from the copy.
    platform::log("SqliteStore: cannot open an in-memory database (" + reason + ")");
    closeDatabase();
    return false;
}

void SqliteStore::closeDatabase() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    sqlite3_finalize(deleteAll_);
    upsert_ = delete_ = deleteAll_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    wal_ = false;
    walPages_ = 0;
}

SqliteStore::OpenResult SqliteStore::openDatabase(const std::string& file, std::string& reason,
                                                  bool readOnly) {
    const bool memory = file == ":memory:";
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(file.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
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
    // Another program (a backup tool) may hold the write lock for a moment: writes wait for it.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // SQLite opens a file it may not write read-only.
    writable_ = !readOnly && sqlite3_db_readonly(db_, "main") == 0;

    bool fresh = false;
    OpenResult result = validateAndLoad(fresh, reason);
    if (result != OpenResult::Ok || !writable_) return result;
    if (!configure(fresh, memory, reason)) return OpenResult::Failed;
    persistent_ = !memory;
    return OpenResult::Ok;
}

// Decides whether the file is an empty database, one of ours (loading it), or neither. A save that
// is not quite right is mended here (salvage) unless it is only read.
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

    int64_t tables = 0, applicationId = 0, version = 0;
    if (int rc = queryInt(db_, "PRAGMA application_id", applicationId); rc != SQLITE_OK)
        return fail(rc, "reading the application id");
    if (int rc = queryInt(db_, "PRAGMA user_version", version); rc != SQLITE_OK)
        return fail(rc, "reading the schema version");
    if (int rc = queryInt(db_, "SELECT count(*) FROM sqlite_schema", tables); rc != SQLITE_OK)
        return fail(rc, "reading the schema");
    if (tables == 0 && applicationId == 0 && version == 0) {
        fresh = true;
        return OpenResult::Ok;
    }
    if (applicationId != kApplicationId) {
        reason = "a database of another application";
        return OpenResult::Unreadable;
    }
    if (version > kSchemaVersion) {
        // A later release's save: nothing of it is read or changed.
        reason = "save version " + std::to_string(version) +
                 ", written by a later version of the game (this one reads versions up to " +
                 std::to_string(kSchemaVersion) + ")";
        return OpenResult::Newer;
    }
    if (version < kSchemaVersion) {
        if (!writable_) {
            reason = "save version " + std::to_string(version) + " needs updating, and the file is only read";
            return OpenResult::Failed;
        }
        std::string error;
        if (int rc = migrate(db_, int(version), kSchemaVersion, kMigrations, error); rc != SQLITE_OK) {
            reason = "save version " + std::to_string(version) + " cannot be updated: " + error;
            return rc == SQLITE_NOTFOUND ? OpenResult::Unreadable : fail(rc, reason);
        }
        platform::log("SqliteStore: " + path_ + ": updated the save from version " + std::to_string(version) +
                      " to " + std::to_string(kSchemaVersion));
    }

    // The full check, indexes included: a key index that lost track of a row would have every write
    // of that key go to one row while a read takes another.
    std::string check;
    {
        Statement s;
        int rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check(10)", -1, &s.stmt, nullptr);
        if (rc == SQLITE_OK) rc = SQLITE_ROW;
        while (rc == SQLITE_ROW && (rc = sqlite3_step(s.stmt)) == SQLITE_ROW)
            check += (check.empty() ? "" : "; ") + std::string(columnText(s.stmt, 0));
        if (rc != SQLITE_DONE) return fail(rc, "integrity_check");
    }
    bool damaged = check != "ok";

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

    // The rows one by one, from the table itself (not through its index): a row that breaks the
    // table's own rules costs that row only.
    struct Row {
        int64_t rowid;
        std::string key;
        Value value;
    };
    std::vector<Row> rows;
    std::vector<Dropped> dropped;
    Statement select;
    if (int rc = sqlite3_prepare_v2(db_, "SELECT rowid, key, type, value FROM prefs NOT INDEXED", -1,
                                    &select.stmt, nullptr);
        rc != SQLITE_OK)
        return fail(rc, "damaged schema");
    int rc;
    while ((rc = sqlite3_step(select.stmt)) == SQLITE_ROW) {
        sqlite3_stmt* row = select.stmt;
        const int64_t rowid = sqlite3_column_int64(row, 0);
        const std::string_view key = columnText(row, 1);
        if (sqlite3_column_type(row, 1) != SQLITE_TEXT || sqlite3_column_type(row, 2) != SQLITE_INTEGER) {
            dropped.push_back(
                {rowid, std::string(key.substr(0, platform::kMaxKeyBytes)), "a row without a key or type"});
            continue;
        }
        const int64_t type = sqlite3_column_int64(row, 2);
        const int valueType = sqlite3_column_type(row, 3);
        const int64_t number = sqlite3_column_int64(row, 3);
        platform::StoredValue value;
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
            value.stringValue = columnText(row, 3);
        } else {
            const char* what = type == kTypeInt      ? "an int"
                               : type == kTypeFloat  ? "a float"
                               : type == kTypeString ? "a string"
                                                     : nullptr;
            dropped.push_back(
                {rowid, std::string(key.substr(0, platform::kMaxKeyBytes)),
                 what ? std::string("the value is not ") + what +
                            (type == kTypeInt && valueType == SQLITE_INTEGER ? " of 32 bits" : "")
                      : "unknown type code " + std::to_string(type)});
            continue;
        }
        std::string refused = platform::sizeRefusal(key, value);
        if (refused.empty()) refused = platform::checkSaved(key, value);
        if (!refused.empty()) {
            dropped.push_back(
                {rowid, std::string(key.substr(0, platform::kMaxKeyBytes)), std::move(refused)});
            continue;
        }
        Row r{rowid, std::string(key), int32_t{0}};
        if (value.type == platform::KeyType::Float)
            r.value = value.floatValue;
        else if (value.type == platform::KeyType::String)
            r.value = std::string(value.stringValue);
        else
            r.value = value.intValue;
        rows.push_back(std::move(r));
    }
    if (rc != SQLITE_DONE) {
        // Damaged pages part of the way: what was read before them is kept.
        if (!damaged || rows.empty()) return fail(rc, "reading the rows");
        check += "; the rows after the first " + std::to_string(rows.size() + dropped.size()) +
                 " cannot be read (" + errorText(db_) + ")";
    }
    sqlite3_reset(select.stmt);

    // Two rows of one key (a damaged index lets a second one in): every write of the key went to
    // the row the index points to, so that one is the newest. When that cannot be told (both or
    // neither in the index), the first the file returns is kept.
    std::unordered_map<std::string_view, std::vector<size_t>> rowsOfKey;
    for (size_t i = 0; i < rows.size(); ++i) rowsOfKey[rows[i].key].push_back(i);
    std::vector<bool> kept(rows.size(), true);
    for (const auto& [key, indices] : rowsOfKey) {
        if (indices.size() < 2) continue;
        std::vector<int64_t> indexed;
        Statement lookup;
        if (sqlite3_prepare_v2(db_,
                               "SELECT rowid FROM prefs INDEXED BY sqlite_autoindex_prefs_1 WHERE key = ?1",
                               -1, &lookup.stmt, nullptr) == SQLITE_OK) {
            bindText(lookup.stmt, 1, key);
            while (sqlite3_step(lookup.stmt) == SQLITE_ROW)
                indexed.push_back(sqlite3_column_int64(lookup.stmt, 0));
        }
        std::vector<size_t> inIndex;
        for (size_t i : indices)
            if (std::find(indexed.begin(), indexed.end(), rows[i].rowid) != indexed.end())
                inIndex.push_back(i);
        const bool told = inIndex.size() == 1;
        const size_t keep = told ? inIndex[0] : indices[0];
        for (size_t i : indices) {
            if (i == keep) continue;
            kept[i] = false;
            dropped.push_back({rows[i].rowid, rows[i].key,
                               told
                                   ? "a second row of the key; the one its writes went to is kept"
                                   : "a second row of the key; which was written last cannot be told, so the "
                                     "first the file returns is kept"});
        }
    }
    std::sort(dropped.begin(), dropped.end(),
              [](const Dropped& a, const Dropped& b) { return a.rowid < b.rowid; });

    MemoryStore loaded;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!kept[i]) continue;
        const Row& r = rows[i];
        if (const auto* n = std::get_if<int32_t>(&r.value))
            loaded.setInt(r.key, *n);
        else if (const auto* f = std::get_if<float>(&r.value))
            loaded.setFloat(r.key, *f);
        else
            loaded.setString(r.key, std::get<std::string>(r.value));
    }
    rows.clear();

    if (!dropped.empty() || !extras.empty() || damaged) {
        if (!writable_) {
            // Only read: the same rows are left out, and the file stays as it is.
            if (damaged)
                platform::log("SqliteStore: " + path_ + ": integrity_check reports: " + shown(check) +
                              " (the file is only read and is left as it is)");
            for (const Dropped& d : dropped)
                platform::log("SqliteStore: " + path_ + ": skipped the row '" + shown(d.key) + "' (" +
                              d.reason + "); the file is only read and is left as it is");
        } else if (OpenResult r = salvage(dropped, extras, damaged ? check : std::string(), loaded, reason);
                   r != OpenResult::Ok) {
            if (r == OpenResult::Unreadable) rescued_ = std::move(loaded);
            return r;
        }
    }
    cache_ = std::move(loaded);
    return OpenResult::Ok;
}

namespace {

// Binds a value as the store keeps it: the type code, then the value.
void bindValue(sqlite3_stmt* stmt, int typeIndex, int valueIndex,
               const std::variant<int32_t, float, std::string>& v) {
    sqlite3_bind_int(stmt, typeIndex, static_cast<int>(v.index()) + kTypeInt);
    if (const auto* n = std::get_if<int32_t>(&v)) {
        sqlite3_bind_int(stmt, valueIndex, *n);
    } else if (const auto* f = std::get_if<float>(&v)) {
        if (std::isnan(*f))
            sqlite3_bind_int64(stmt, valueIndex, std::bit_cast<uint32_t>(*f));
        else
            sqlite3_bind_double(stmt, valueIndex, static_cast<double>(*f));  // exact: every float is a double
    } else {
        bindText(stmt, valueIndex, std::get<std::string>(v));
    }
}

}  // namespace

// Keeps the readable rows of a save: the file as it was is copied aside once, then the rows that
// cannot be read and everything in the schema that is not the store's are removed, in one
// transaction, each with a log line. A save that fails its integrity check (`damage` is the report)
// has its table rebuilt from `rows`, one row per key, and the file rewritten.
SqliteStore::OpenResult SqliteStore::salvage(const std::vector<Dropped>& dropped,
                                             std::vector<std::pair<std::string, std::string>> extras,
                                             const std::string& damage, const MemoryStore& rows,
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
    if (damage.empty()) {
        for (const Dropped& d : dropped)
            sql += "DELETE FROM prefs WHERE rowid = " + std::to_string(d.rowid) + ";";
        sql += "COMMIT;";
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            reason = "removing what the store cannot use failed: " + errorText(db_);
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return OpenResult::Failed;
        }
    } else {
        // The statements name the old table: they are made again for the new one.
        sqlite3_finalize(upsert_);
        sqlite3_finalize(delete_);
        sqlite3_finalize(deleteAll_);
        upsert_ = delete_ = deleteAll_ = nullptr;
        sql += "DROP TABLE prefs;";
        sql += kCreatePrefs;
        sql += ";";
        int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
        {
            Statement insert;
            if (rc == SQLITE_OK)
                rc = sqlite3_prepare_v2(db_, "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1,
                                        &insert.stmt, nullptr);
            for (const std::string& key : rows.keys()) {
                if (rc != SQLITE_OK) break;
                Value v;
                if (rows.typeOf(key) == platform::KeyType::Int)
                    v = rows.getInt(key);
                else if (rows.typeOf(key) == platform::KeyType::Float)
                    v = rows.getFloat(key);
                else
                    v = rows.getString(key);
                bindText(insert.stmt, 1, key);
                bindValue(insert.stmt, 2, 3, v);
                rc = sqlite3_step(insert.stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
                sqlite3_reset(insert.stmt);
            }
        }
        if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            reason = "integrity_check reports: " + shown(damage) +
                     "; rebuilding the table failed: " + errorText(db_);
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return OpenResult::Unreadable;
        }
        // The whole file written anew from its tables: damaged pages outside them go too.
        std::string check;
        if (sqlite3_exec(db_, "VACUUM", nullptr, nullptr, nullptr) != SQLITE_OK ||
            queryText(db_, "PRAGMA integrity_check", check) != SQLITE_OK || check != "ok") {
            reason = "integrity_check reports: " + shown(damage) + "; the rebuilt file still fails it";
            return OpenResult::Unreadable;
        }
        if (int prc = prepareStatements(); prc != SQLITE_OK) {
            reason = "preparing statements: " + errorText(db_);
            return OpenResult::Failed;
        }
        platform::log("SqliteStore: " + path_ +
                      ": integrity_check reports: " + platform::shownInLog(damage, 400) +
                      "; rebuilt the table from its " + std::to_string(rows.size()) +
                      " readable rows, one per key; the save as it was is kept at " + copy);
    }
    for (const Dropped& d : dropped)
        platform::log("SqliteStore: " + path_ + ": dropped the row '" + shown(d.key) + "' (" + d.reason +
                      "); the save as it was is kept at " + copy);
    for (const auto& [type, name] : extras)
        platform::log(
            "SqliteStore: " + path_ + ": removed the " + type + " '" + shown(name) +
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
        // No write may stall on an automatic checkpoint; they run between frames (maintain()) and
        // at scene loads (checkpoint()) instead. (The WAL hook installed below would replace the
        // automatic one anyway.)
        sqlite3_exec(db_, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
        if (wal_) {
            int64_t pageSize = 4096;
            queryInt(db_, "PRAGMA page_size", pageSize);
            pageSize = std::max<int64_t>(pageSize, 512);
            walIdlePages_ = static_cast<int>(kWalIdleBytes / pageSize);
            walBoundPages_ = static_cast<int>(kWalBoundBytes / pageSize);
            sqlite3_wal_hook(db_, &SqliteStore::onWalCommit, this);
        }
    }
    if (fresh) {
        const std::string create = "BEGIN IMMEDIATE;" + std::string(kCreatePrefs) +
                                   ";PRAGMA application_id = " + std::to_string(kApplicationId) +
                                   ";PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";COMMIT;";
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
    store->walPages_ = walPages;
    ++store->commitsSinceMaintain_;
    return SQLITE_OK;
}

int SqliteStore::commit(sqlite3_stmt* stmt) {
    int rc = SQLITE_MISUSE;
    for (int attempt = 0; attempt < kCommitAttempts; ++attempt) {
        rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        // A busy file was already waited for; a write that lost a race with another writer's
        // commit (a stale snapshot) succeeds when tried again.
        if (rc == SQLITE_DONE || !isBusy(rc)) break;
    }
    return rc;
}

sqlite3_stmt* SqliteStore::bindWrite(std::string_view key, const std::optional<Value>& value) {
    sqlite3_stmt* stmt = value ? upsert_ : delete_;
    if (!stmt) return nullptr;
    bindText(stmt, 1, key);
    if (value) bindValue(stmt, 2, 3, *value);
    return stmt;
}

void SqliteStore::write(std::string_view what, std::string_view key, std::optional<Value> value,
                        bool clearAll) {
    if (value) {
        platform::StoredValue stored;
        stored.type = platform::KeyType::String;
        if (const auto* s = std::get_if<std::string>(&*value)) stored.stringValue = *s;
        if (std::string refused = platform::sizeRefusal(key, stored); !refused.empty()) {
            platform::log("SqliteStore: " + std::string(what) + " '" + shown(key) + "' refused: " + refused);
            return;
        }
    }
    auto keep = [&] {
        if (clearAll) {
            pending_.clearAll = true;
            pending_.keys.clear();
        } else {
            pending_.keys.insert_or_assign(std::string(key), value);
        }
    };
    bool saved = false;
    if (pending_.empty()) {
        sqlite3_stmt* stmt = clearAll ? deleteAll_ : bindWrite(key, value);
        const int rc = stmt ? commit(stmt) : SQLITE_MISUSE;
        saved = rc == SQLITE_DONE;
        if (!saved) {
            pendingError_ = stmt ? errorText(db_) : "no database";
            keep();
        }
    } else {
        keep();
        saved = flushPending(/*wait=*/false);
    }
    if (!saved)
        platform::log("SqliteStore: " + std::string(what) + " '" + shown(key) + "' is not saved yet (" +
                      pendingError_ + "); it is kept with " + std::to_string(unsavedWrites()) +
                      " unsaved writes and saved once the file takes writes again");
    // The copy shows the write whether it is saved now or later.
    if (clearAll)
        cache_.deleteAll();
    else if (!value)
        cache_.deleteKey(key);
    else if (const auto* n = std::get_if<int32_t>(&*value))
        cache_.setInt(key, *n);
    else if (const auto* f = std::get_if<float>(&*value))
        cache_.setFloat(key, *f);
    else
        cache_.setString(key, std::get<std::string>(*value));
    if (saved) checkpointIfWalLarge();
}

bool SqliteStore::flushPending(bool wait) {
    if (pending_.empty()) return true;
    if (!db_ || !upsert_) {
        pendingError_ = "no database";
        return false;
    }
    if (!wait) sqlite3_busy_timeout(db_, 0);
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && pending_.clearAll)
        rc = commit(deleteAll_) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    for (auto it = pending_.keys.begin(); rc == SQLITE_OK && it != pending_.keys.end(); ++it)
        rc = commit(bindWrite(it->first, it->second)) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    for (int attempt = 0; rc == SQLITE_OK && attempt < kCommitAttempts; ++attempt) {
        rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        if (!isBusy(rc)) break;
    }
    if (rc != SQLITE_OK) {
        pendingError_ = errorText(db_);
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (!wait) sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    if (rc != SQLITE_OK) return false;
    platform::log("SqliteStore: " + path_ + ": saved the " + std::to_string(unsavedWrites()) +
                  " writes kept while the file did not take them");
    pending_ = {};
    pendingError_.clear();
    checkpointIfWalLarge();
    return true;
}

void SqliteStore::setInt(std::string_view key, int32_t value) {
    write("setInt", key, Value(value));
}

void SqliteStore::setFloat(std::string_view key, float value) {
    write("setFloat", key, Value(value));
}

void SqliteStore::setString(std::string_view key, std::string_view value) {
    write("setString", key, Value(std::in_place_type<std::string>, value));
}

void SqliteStore::deleteKey(std::string_view key) {
    write("deleteKey", key, std::nullopt);
}

void SqliteStore::deleteAll() {
    write("deleteAll", "*", std::nullopt, /*clearAll=*/true);
}

void SqliteStore::checkpointIfWalLarge() {
    // Only a store whose owner never runs its upkeep (no frames) gets this far: the WAL is emptied
    // in the write itself, the one stall that keeps it bounded all the same.
    if (!wal_ || walPages_ < 4 * walBoundPages_) return;
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK)
        walPages_ = 0;
}

void SqliteStore::maintain() {
    const bool idle = commitsSinceMaintain_ == 0;
    commitsSinceMaintain_ = 0;
    if (!wal_ || !db_ || walPages_ < walIdlePages_) return;
    if (!idle && walPages_ < walBoundPages_) return;
    // PASSIVE: copies what it can without waiting for any lock, so it never holds up a write (none
    // runs now: the store has one thread) nor another program's reader. It copies each page once,
    // however many frames of it the WAL holds: at most the WAL's frames, which this bounds.
    int logPages = 0, copiedPages = 0;
    const int rc =
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copiedPages);
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) {
        platform::log("SqliteStore: checkpoint of " + path_ + " failed: " + errorText(db_));
        return;
    }
    // All of it copied: the WAL starts again from its beginning.
    if (rc == SQLITE_OK && logPages == copiedPages) {
        walPages_ = 0;
        restartWal();
    }
}

void SqliteStore::copyBack() {
    flushPending(/*wait=*/true);
    if (!wal_ || !db_) return;
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY)
        platform::log("SqliteStore: checkpoint of " + path_ + " failed: " + errorText(db_));
    walPages_ = 0;
    commitsSinceMaintain_ = 0;
}

void SqliteStore::restartWal() {
    // The first write into an emptied WAL writes its header and waits for the disk to take it (an
    // fsync, milliseconds on a busy disk); this one, between frames, rewrites the save's version as
    // it is, so the game's next write only appends.
    if (!wal_ || !db_ || !writable_ || !upsert_) return;
    static const std::string rewrite = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
    sqlite3_exec(db_, rewrite.c_str(), nullptr, nullptr, nullptr);
    commitsSinceMaintain_ = 0;
}

void SqliteStore::checkpoint() {
    copyBack();
    restartWal();
}

}  // namespace engine
