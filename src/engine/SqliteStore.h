#pragma once
// The default key-value store: one SQLite file in WAL mode. Reads come from an in-memory copy loaded
// at open; every write is its own committed statement. A write the file does not take (another
// program holds its write lock past the busy timeout, the disk is full) is kept and committed with
// the next write that gets through, at the next checkpoint or at close; the copy shows it at once,
// and the log says so. No write ever runs a WAL checkpoint: they run in checkpoint() (scene loads),
// at close, and in maintain() between frames, bounded. Not thread-safe: one thread owns a store.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/MemoryStore.h"
#include "platform/store/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqliteStore final : public platform::KeyValueStore {
  public:
    // Opens (or creates) the store at `path`; ":memory:" gives a store that is never saved. Never
    // returns null: a file that is not a readable store is moved aside and an empty store started in
    // its place; if that is impossible the store runs in memory and the log says so. A save that is
    // write-protected, in use by another running game, or written by a later version is read (the
    // later version's is not) and left untouched: the store plays on in memory, and says so once.
    static std::unique_ptr<SqliteStore> open(const std::string& path);
    ~SqliteStore() override;

    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    int32_t getInt(std::string_view key, int32_t defaultValue = 0) const override {
        return cache_.getInt(key, defaultValue);
    }
    float getFloat(std::string_view key, float defaultValue = 0.0f) const override {
        return cache_.getFloat(key, defaultValue);
    }
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const override {
        return cache_.getString(key, defaultValue);
    }
    std::string_view viewString(std::string_view key) const override { return cache_.viewString(key); }
    bool hasKey(std::string_view key) const override { return cache_.hasKey(key); }
    platform::KeyType typeOf(std::string_view key) const override { return cache_.typeOf(key); }
    std::vector<std::string> keys() const override { return cache_.keys(); }

    void setInt(std::string_view key, int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;

    // Commits the writes kept so far (waiting for the file's lock up to the busy timeout), then
    // copies the WAL back into the database file and starts it afresh.
    void checkpoint() override;

    // Between frames: once the WAL holds 4 MiB, a frame without writes copies it back into the
    // database file (a PASSIVE checkpoint, which waits for no lock); at 16 MiB any frame does, so a
    // game that writes every frame keeps it bounded too. The WAL then starts afresh.
    void maintain() override;

    // The path given to open().
    const std::string& path() const { return path_; }
    // True when an unreadable file was found at the path and moved to asidePath().
    bool movedAside() const { return !asidePath_.empty(); }
    const std::string& asidePath() const { return asidePath_; }
    // True when rows or schema objects the store cannot use were removed from the file at open, or
    // the table was rebuilt from its readable rows; copyPath() is the copy of the file as it was.
    bool salvaged() const { return !copyPath_.empty(); }
    const std::string& copyPath() const { return copyPath_; }
    // False when the store runs in memory (":memory:", or the file could not be used or written).
    bool isPersistent() const { return persistent_; }
    // True when a save was found but is only read and left untouched (write-protected, in use by
    // another game, or of a later version).
    bool readOnly() const { return readOnly_; }
    // Writes made but not yet committed to the file (kept because it did not take them).
    size_t unsavedWrites() const { return pending_.keys.size() + (pending_.clearAll ? 1 : 0); }

    // The save layout's version, PRAGMA user_version.
    static constexpr int kSchemaVersion = 1;
    // One step of the save layout: the SQL that turns a save of version `from` into one of
    // version from + 1.
    struct Migration {
        int from;
        const char* sql;
    };
    // Brings the save open on `db` from `version` up to `target` through `steps` (one per version),
    // in one transaction with the new user_version; on failure nothing changes and `error` says why.
    // Returns SQLITE_OK, SQLITE_NOTFOUND when a step is missing, or the failing step's result code.
    static int migrate(sqlite3* db, int version, int target, std::span<const Migration> steps,
                       std::string& error);

  private:
    enum class OpenResult { Ok, Unreadable, Failed, Newer };
    struct Dropped {
        int64_t rowid;
        std::string key;
        std::string reason;
    };
    using Value = std::variant<int32_t, float, std::string>;
    // The writes not yet committed: an erase of everything (before the rest), then the last write of
    // each key (nullopt: deleted).
    struct Pending {
        bool clearAll = false;
        std::map<std::string, std::optional<Value>, std::less<>> keys;
        bool empty() const { return !clearAll && keys.empty(); }
    };

    SqliteStore() = default;

    OpenResult openDatabase(const std::string& file, std::string& reason, bool readOnly = false);
    OpenResult validateAndLoad(bool& fresh, std::string& reason);
    OpenResult salvage(const std::vector<Dropped>& dropped,
                       std::vector<std::pair<std::string, std::string>> extras, const std::string& damage,
                       const MemoryStore& rows, std::string& reason);
    int prepareStatements();
    bool configure(bool fresh, bool memory, std::string& reason);
    void closeDatabase();
    bool openInMemory();
    bool lockSave();

    // One write: committed at once when nothing is waiting, else kept; the copy takes it either way.
    void write(std::string_view what, std::string_view key, std::optional<Value> value,
               bool clearAll = false);
    // Runs one statement of a write, retrying while the file is busy; the SQLite result code.
    int commit(sqlite3_stmt* stmt);
    // The upsert (or, for nullopt, the delete) of `key` with its values bound.
    sqlite3_stmt* bindWrite(std::string_view key, const std::optional<Value>& value);
    // Commits the kept writes in one transaction; `wait` allows waiting for the lock.
    bool flushPending(bool wait);
    void checkpointIfWalLarge();
    // Commits the kept writes and empties the WAL into the database file (TRUNCATE).
    void copyBack();
    // Starts an emptied WAL now, so that the next write does not wait for its header to be synced.
    void restartWal();
    static int onWalCommit(void* self, sqlite3* db, const char* dbName, int walPages);

    std::string path_;
    std::string asidePath_;
    std::string copyPath_;
    bool persistent_ = false;
    bool readOnly_ = false;
    bool writable_ = true;  // false while loading a save that is only read
    int lockFd_ = -1;       // the lock file held while this store owns the save
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    bool wal_ = false;
    int walPages_ = 0;              // frames in the WAL not yet copied back, as of the last commit
    int walIdlePages_ = 0;          // the WAL size (in frames) a frame without writes copies back
    int walBoundPages_ = 0;         // the WAL size any frame copies back
    int commitsSinceMaintain_ = 0;  // commits since the last maintain(): 0 means an idle frame
    Pending pending_;
    std::string pendingError_;  // why the oldest kept write was not committed
    MemoryStore cache_;
    MemoryStore rescued_;  // the readable rows of a save that has to be moved aside after all
};

}  // namespace engine
