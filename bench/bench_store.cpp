// Key-value store costs: a read from the in-memory copy, a committed SQLite write, and the spread of
// write times over a run of 5000 writes (the slowest one is what could stall a frame).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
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

// 5000 committed writes (ints, floats and strings over the 200 keys), each timed on its own.
void BM_SqliteStoreWriteLatency(benchmark::State& state) {
    constexpr int kWrites = 5000;
    const auto keys = makeKeys();
    std::vector<double> micros;
    micros.reserve(kWrites);
    for (auto _ : state) {
        state.PauseTiming();
        TempDir dir;
        auto store = engine::SqliteStore::open(dir.file("progress.sqlite"));
        fill(*store, keys);
        store->checkpoint();  // as at a scene load
        micros.clear();
        state.ResumeTiming();
        for (int i = 0; i < kWrites; ++i) {
            const std::string& key = keys[(i * 7) % kKeys];
            const auto start = std::chrono::steady_clock::now();
            switch (i % 3) {
                case 0:
                    store->setInt(key, i);
                    break;
                case 1:
                    store->setFloat(key, float(i) * 0.5f);
                    break;
                default:
                    store->setString(key, "value" + std::to_string(i));
                    break;
            }
            const auto end = std::chrono::steady_clock::now();
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_write_us"] = micros[micros.size() / 2];
    state.counters["p99_write_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_write_ms"] = micros.back() / 1000.0;
}
BENCHMARK(BM_SqliteStoreWriteLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
