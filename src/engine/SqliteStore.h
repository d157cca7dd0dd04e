#pragma once
// The default key-value store: one SQLite file in WAL mode. Reads come from an in-memory copy loaded
// at open; every write is its own committed statement, and the copy changes only once the write has
// committed. WAL checkpoints run in checkpoint() (scene loads) and at close; while playing, only when
// the WAL grows very large, and then on a background thread. Not thread-safe: one thread owns a store.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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
    // its place; if that is impossible the store runs in memory and the log says so.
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
    bool hasKey(std::string_view key) const override { return cache_.hasKey(key); }
    platform::KeyType typeOf(std::string_view key) const override { return cache_.typeOf(key); }
    std::vector<std::string> keys() const override { return cache_.keys(); }

    void setInt(std::string_view key, int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;

    // Copies the WAL back into the database file and empties it.
    void checkpoint() override;

    // If a background checkpoint was ever started: has it copy whatever the WAL holds now and waits
    // until it is done (the WAL then restarts at the next write).
    void waitForBackgroundCheckpoint();

    // The path given to open().
    const std::string& path() const { return path_; }
    // True when an unreadable file was found at the path and moved to asidePath().
    bool movedAside() const { return !asidePath_.empty(); }
    const std::string& asidePath() const { return asidePath_; }
    // True when rows or schema objects the store cannot use were removed from the file at open;
    // copyPath() is the copy of the file as it was.
    bool salvaged() const { return !copyPath_.empty(); }
    const std::string& copyPath() const { return copyPath_; }
    // False when the store runs in memory (":memory:", or the file could not be used).
    bool isPersistent() const { return persistent_; }

  private:
    enum class OpenResult { Ok, Unreadable, Failed };
    class Checkpointer;
    struct Dropped {
        int64_t rowid;
        std::string key;
        std::string reason;
    };

    SqliteStore() = default;

    OpenResult openDatabase(const std::string& file, std::string& reason);
    OpenResult validateAndLoad(bool& fresh, std::string& reason);
    OpenResult salvage(const std::vector<Dropped>& dropped,
                       std::vector<std::pair<std::string, std::string>> extras, std::string& reason);
    int prepareStatements();
    bool configure(bool fresh, bool memory, std::string& reason);
    void closeDatabase();
    bool openInMemory();

    // Binds the key and type of the upsert statement; the caller binds the value.
    sqlite3_stmt* bindUpsert(std::string_view key, int type);
    bool step(sqlite3_stmt* stmt, std::string_view what, std::string_view key);
    void checkpointIfWalLarge();
    static int onWalCommit(void* self, sqlite3* db, const char* dbName, int walPages);

    std::string path_;
    std::string asidePath_;
    std::string copyPath_;
    bool persistent_ = false;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    bool wal_ = false;
    int walPages_ = 0;            // frames in the WAL after the last commit
    int walSafetyPages_ = 0;      // the WAL size (in frames) that triggers a checkpoint during play
    int walCheckpointPages_ = 0;  // the next such trigger
    std::unique_ptr<Checkpointer> checkpointer_;  // started the first time the WAL grows too large
    MemoryStore cache_;
};

}  // namespace engine
