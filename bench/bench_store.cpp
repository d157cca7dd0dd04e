// Key-value store costs: a read from the in-memory copy, a committed SQLite write, and the spread of
// write times over a long run of writes (the slowest one is what could stall a frame).
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/TempDir.h"
#include "engine/MemoryStore.h"
#include "engine/SqliteStore.h"

namespace {

constexpr int kKeys = 200;

using testing_support::TempDir;

std::vector<std::string> makeKeys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) keys.push_back("Level" + std::to_string(i) + "Stars");
    return keys;
}

void fill(platform::KeyValueStore& store, const std::vector<std::string>& keys) {
    for (int i = 0; i < kKeys; ++i) {
        if (i % 4 == 0) store.setString(keys[i] + "Name", "name");
        store.setInt(keys[i], i);
    }
}

// Reads cycle over a few keys so the hash lookups are not one repeated, perfectly predicted access.
void readInts(benchmark::State& state, const platform::KeyValueStore& store,
              const std::vector<std::string>& keys) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.getInt(keys[i]));
        i = (i + 37) % keys.size();
    }
}

void BM_MemoryStoreGetInt(benchmark::State& state) {
    const auto keys = makeKeys();
    engine::MemoryStore store;
    fill(store, keys);
    readInts(state, store, keys);
}
BENCHMARK(BM_MemoryStoreGetInt);

void BM_SqliteStoreGetInt(benchmark::State& state) {
    TempDir dir;
    const auto keys = makeKeys();
    auto store = engine::SqliteStore::open(dir.file("progress.sqlite"));
    fill(*store, keys);
    readInts(state, *store, keys);
}
BENCHMARK(BM_SqliteStoreGetInt);

void BM_SqliteStoreSetInt(benchmark::State& state) {
    TempDir dir;
    const auto keys = makeKeys();
    auto store = engine::SqliteStore::open(dir.file("progress.sqlite"));
    fill(*store, keys);
    store->checkpoint();
    int i = 0;
    for (auto _ : state) {
        store->setInt(keys[i % kKeys], i);
        ++i;
    }
}
BENCHMARK(BM_SqliteStoreSetInt)->Unit(benchmark::kMicrosecond);

// The spread of committed write times over 100,000 writes on one core, as a game makes them: frames
// of three writes (ints, floats and strings over the 200 keys) and every fourth frame without any,
// the store's upkeep at the end of each frame as the runtime runs it. Printed: the store's median,
// p99, p99.9 and max write, the slowest upkeep between frames, and the same writes through SQLite
// with the settings the store used before (a checkpoint of the WAL at 16 MiB inside the write that
// crosses it; or on a thread of its own, sharing the core).
constexpr int kLatencyWrites = 100000;

// Pins the calling thread (and the threads it starts) to one core of those it may use.
void pinToOneCore() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            sched_setaffinity(0, sizeof one, &one);
            return;
        }
}

struct Spread {
    std::vector<double> micros;
    double slowestUpkeepMicros = 0;
    void report(benchmark::State& state, const char* prefix) {
        std::sort(micros.begin(), micros.end());
        const size_t n = micros.size();
        state.counters[std::string(prefix) + "median_us"] = micros[n / 2];
        state.counters[std::string(prefix) + "p99_us"] = micros[n * 99 / 100];
        state.counters[std::string(prefix) + "p999_us"] = micros[n * 999 / 1000];
        state.counters[std::string(prefix) + "max_ms"] = micros.back() / 1000.0;
    }
};

// Runs the frames of writes: `write(i, key)` makes write i, `endFrame()` runs after each frame.
template <class Write, class EndFrame>
void writeFrames(const std::vector<std::string>& keys, Spread& spread, Write&& write, EndFrame&& endFrame) {
    spread.micros.clear();
    spread.micros.reserve(kLatencyWrites);
    for (int i = 0, frame = 0; i < kLatencyWrites; ++frame) {
        if (frame % 4 != 3)
            for (int w = 0; w < 3 && i < kLatencyWrites; ++w, ++i) {
                const std::string& key = keys[(i * 7) % kKeys];
                const auto start = std::chrono::steady_clock::now();
                write(i, key);
                const auto end = std::chrono::steady_clock::now();
                spread.micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            }
        const auto start = std::chrono::steady_clock::now();
        endFrame();
        const auto end = std::chrono::steady_clock::now();
        spread.slowestUpkeepMicros = std::max(spread.slowestUpkeepMicros,
                                              std::chrono::duration<double, std::micro>(end - start).count());
    }
}

void storeWrite(platform::KeyValueStore& store, int i, const std::string& key) {
    switch (i % 3) {
        case 0:
            store.setInt(key, i);
            break;
        case 1:
            store.setFloat(key, float(i) * 0.5f);
            break;
        default:
            store.setString(key, "value" + std::to_string(i));
            break;
    }
}

// SQLite as the store set it up before: WAL, synchronous=NORMAL, the same table and upsert, and the
// WAL checkpointed once it holds 16 MiB, either by SQLite's automatic checkpoint in the write that
// crosses it, or by a thread with a connection of its own (on the same core).
class OldSettings {
  public:
    OldSettings(const std::string& path, bool onThread) : path_(path) {
        sqlite3_open(path.c_str(), &db_);
        sqlite3_exec(db_,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
                     "WITHOUT ROWID",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db_, onThread ? "PRAGMA wal_autocheckpoint=0" : "PRAGMA wal_autocheckpoint=4096",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db_,
                           "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) ON CONFLICT(key) DO "
                           "UPDATE SET type = excluded.type, value = excluded.value",
                           -1, &upsert_, nullptr);
        if (onThread) {
            sqlite3_wal_hook(db_, &OldSettings::onCommit, this);
            thread_ = std::thread([this] { checkpoints(); });
        }
    }
    ~OldSettings() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        sqlite3_finalize(upsert_);
        sqlite3_close(db_);
    }
    void write(int i, const std::string& key) {
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        const std::string text = "value" + std::to_string(i);
        switch (i % 3) {
            case 0:
                sqlite3_bind_int(upsert_, 2, 1);
                sqlite3_bind_int(upsert_, 3, i);
                break;
            case 1:
                sqlite3_bind_int(upsert_, 2, 2);
                sqlite3_bind_double(upsert_, 3, float(i) * 0.5f);
                break;
            default:
                sqlite3_bind_int(upsert_, 2, 3);
                sqlite3_bind_text(upsert_, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
                break;
        }
        sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
    }

  private:
    static int onCommit(void* self, sqlite3*, const char*, int pages) {
        auto* s = static_cast<OldSettings*>(self);
        if (pages < s->lastPages_) s->nextAt_ = 4096;
        s->lastPages_ = pages;
        if (pages >= s->nextAt_) {
            s->nextAt_ = pages + 256;
            {
                std::lock_guard lock(s->mutex_);
                s->requested_ = true;
            }
            s->wake_.notify_all();
        }
        return SQLITE_OK;
    }
    void checkpoints() {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return requested_ || stop_; });
            if (stop_) break;
            requested_ = false;
            lock.unlock();
            for (int round = 0; round < 200; ++round) {
                int logPages = 0, copied = 0;
                const int rc =
                    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied);
                if (rc == SQLITE_OK && logPages == copied) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            lock.lock();
        }
        lock.unlock();
        sqlite3_close(db);
    }

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    int lastPages_ = 0, nextAt_ = 4096;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false, stop_ = false;
    std::thread thread_;
};

void BM_SqliteStoreWriteLatency(benchmark::State& state) {
    pinToOneCore();
    const auto keys = makeKeys();
    Spread store, inWrite, onThread;
    for (auto _ : state) {
        {
            TempDir dir;
            auto s = engine::SqliteStore::open(dir.file("progress.sqlite"));
            fill(*s, keys);
            s->checkpoint();  // as at a scene load
            writeFrames(
                keys, store, [&](int i, const std::string& key) { storeWrite(*s, i, key); },
                [&] { s->maintain(); });
        }
        {
            TempDir dir;
            OldSettings old(dir.file("old.sqlite"), /*onThread=*/false);
            writeFrames(
                keys, inWrite, [&](int i, const std::string& key) { old.write(i, key); }, [] {});
        }
        {
            TempDir dir;
            OldSettings old(dir.file("old.sqlite"), /*onThread=*/true);
            writeFrames(
                keys, onThread, [&](int i, const std::string& key) { old.write(i, key); }, [] {});
        }
    }
    store.report(state, "");
    state.counters["upkeep_max_ms"] = store.slowestUpkeepMicros / 1000.0;
    inWrite.report(state, "before_in_write_");
    onThread.report(state, "before_on_thread_");
}
BENCHMARK(BM_SqliteStoreWriteLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
