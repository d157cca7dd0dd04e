// The same semantic cases over every key-value store backend: the memory store, the SQLite store in
// memory, and the SQLite store on a file (where every check is repeated after closing and reopening).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/MemoryStore.h"
#include "engine/SqliteStore.h"
#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"
#include "support/TempDir.h"

namespace {

using platform::KeyType;
using platform::KeyValueStore;

// Bounds of the stored int type, used below as start values, as expected clamp results and to
// build 64-bit deltas.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

using testing_support::TempDir;

// Each backend offers open() and reopen(), which is all the fixture needs. Here reopen() hands
// back the same object, so the second pass of a check just repeats the reads.
struct MemoryBackend {
    std::unique_ptr<KeyValueStore> open() { return std::make_unique<engine::MemoryStore>(); }
    std::unique_ptr<KeyValueStore> reopen(std::unique_ptr<KeyValueStore> s) { return s; }
};

struct SqliteMemoryBackend {
    std::unique_ptr<KeyValueStore> open() { return engine::SqliteStore::open(":memory:"); }
    // An SQLite ":memory:" database lasts only as long as its connection, so closing it here would
    // lose the data under test. The same store is returned instead.
    std::unique_ptr<KeyValueStore> reopen(std::unique_ptr<KeyValueStore> s) { return s; }
};

struct SqliteFileBackend {
    // Owns the directory of the database file. It outlives each store opened in it, so open()
    // finds the same file again after a close.
    TempDir dir;
    std::unique_ptr<KeyValueStore> open() {
        auto store = engine::SqliteStore::open(dir.file("progress.sqlite"));
        // These expectations run on each open, so a reopen also checks them against a file that
        // already holds data.
        EXPECT_TRUE(store->isPersistent());
        EXPECT_FALSE(store->movedAside());
        return store;
    }
    std::unique_ptr<KeyValueStore> reopen(std::unique_ptr<KeyValueStore> s) {
        // The old store must be gone before the file is opened again. Without this reset it would
        // live until the function returns, and the new store would open while the old one still
        // held the file.
        s.reset();
        return open();
    }
};

template <class Backend>
class StoreTest : public ::testing::Test {
  protected:
    // Runs the check on the store as it is, then again after a close and reopen (a no-op for the
    // stores that live in memory).
    void checkNowAndAfterReopen(const std::function<void(const KeyValueStore&)>& check) {
        {
            // The inner block ends this trace before the second pass, so a failure there is
            // labelled only "after reopen".
            SCOPED_TRACE("before reopen");
            check(*store);
        }
        // For the file backend this destroys the old store, so a reference to *store taken before
        // the call dangles afterwards. Tests must go through this->store again.
        store = backend.reopen(std::move(store));
        SCOPED_TRACE("after reopen");
        check(*store);
    }

    // Must be declared before store: the initializer of store calls backend.open(), and members
    // are destroyed in reverse order, so the store closes before the backend and its directory go
    // away.
    Backend backend;
    std::unique_ptr<KeyValueStore> store = backend.open();
};

using Backends = ::testing::Types<MemoryBackend, SqliteMemoryBackend, SqliteFileBackend>;
// GoogleTest calls GetName<T> to label each instantiation of the suite. The last return catches
// every other type, so a new backend needs its own branch or it will be reported as SqliteFile.
class BackendNames {
  public:
    template <class T>
    static std::string GetName(int) {
        if (std::is_same_v<T, MemoryBackend>) return "Memory";
        if (std::is_same_v<T, SqliteMemoryBackend>) return "SqliteInMemory";
        return "SqliteFile";
    }
};
TYPED_TEST_SUITE(StoreTest, Backends, BackendNames);

TYPED_TEST(StoreTest, AbsentKeysReadAsTheDefault) {
    // One real key lets the keys() check show that reading "missing" neither lists nor creates it.
    this->store->setInt("present", 5);
    this->checkNowAndAfterReopen([](const KeyValueStore& s) {
        EXPECT_EQ(s.getInt("missing"), 0);
        EXPECT_EQ(s.getFloat("missing"), 0.0f);
        EXPECT_EQ(s.getString("missing"), "");
        EXPECT_EQ(s.getInt("missing", -42), -42);
        EXPECT_EQ(s.getFloat("missing", 2.5f), 2.5f);
        EXPECT_EQ(s.getString("missing", "fallback"), "fallback");
        EXPECT_FALSE(s.hasKey("missing"));
        EXPECT_EQ(s.typeOf("missing"), KeyType::None);
        EXPECT_EQ(s.keys(), std::vector<std::string>{"present"});
    });
}

// Every pair of (first type, second type) written to one key: the second write decides the type,
// and reads as any other type return the caller's default.
TYPED_TEST(StoreTest, AWriteOfAnotherTypeReplacesValueAndType) {
    const KeyType types[] = {KeyType::Int, KeyType::Float, KeyType::String};
    // The written values differ from the defaults passed when reading (-9, -9.5f and "dflt"), so
    // each read shows whether it got the stored value or fell back.
    auto write = [](KeyValueStore& s, const std::string& key, KeyType t) {
        if (t == KeyType::Int) s.setInt(key, 77);
        if (t == KeyType::Float) s.setFloat(key, 1.25f);
        if (t == KeyType::String) s.setString(key, "seventy");
    };
    std::vector<std::pair<std::string, KeyType>> expected;
    for (KeyType first : types) {
        for (KeyType second : types) {
            // One key per ordered pair, nine in all, including pairs where both writes have the
            // same type. The size check on keys() would fail if two pairs shared a name.
            const std::string key = "k" + std::to_string(int(first)) + std::to_string(int(second));
            write(*this->store, key, first);
            write(*this->store, key, second);
            expected.emplace_back(key, second);
        }
    }
    this->checkNowAndAfterReopen([&](const KeyValueStore& s) {
        EXPECT_EQ(s.keys().size(), expected.size());
        for (const auto& [key, type] : expected) {
            SCOPED_TRACE(key);
            EXPECT_EQ(s.typeOf(key), type);
            EXPECT_TRUE(s.hasKey(key));
            EXPECT_EQ(s.getInt(key, -9), type == KeyType::Int ? 77 : -9);
            EXPECT_EQ(s.getFloat(key, -9.5f), type == KeyType::Float ? 1.25f : -9.5f);
            EXPECT_EQ(s.getString(key, "dflt"), type == KeyType::String ? "seventy" : "dflt");
        }
    });
}

TYPED_TEST(StoreTest, DeleteKeyRemovesOnlyThatKeyAndDeleteAllRemovesEverything) {
    KeyValueStore& s = *this->store;
    s.setInt("a", 1);
    s.setFloat("b", 2.0f);
    s.setString("c", "three");
    s.deleteKey("b");
    // Deleting an absent key must leave the others as they are.
    s.deleteKey("never-there");
    this->checkNowAndAfterReopen([](const KeyValueStore& s) {
        EXPECT_FALSE(s.hasKey("b"));
        EXPECT_EQ(s.getFloat("b", 9.0f), 9.0f);
        EXPECT_EQ(s.getInt("a"), 1);
        EXPECT_EQ(s.getString("c"), "three");
        EXPECT_EQ(s.keys(), (std::vector<std::string>{"a", "c"}));
    });
    // Uses this->store and not the local s, because the check above may have replaced the store
    // that s referred to.
    this->store->deleteAll();
    this->checkNowAndAfterReopen([](const KeyValueStore& s) {
        EXPECT_TRUE(s.keys().empty());
        EXPECT_FALSE(s.hasKey("a"));
        EXPECT_EQ(s.getString("c"), "");
    });
    // The store stays usable after deleteAll.
    this->store->setInt("a", 4);
    this->checkNowAndAfterReopen([](const KeyValueStore& s) { EXPECT_EQ(s.getInt("a"), 4); });
}

struct AddCase {
    // 64 bits wide, because the distance from kMin to kMax is 4294967295, which does not fit in
    // int32_t.
    int32_t start;
    int64_t delta;
    int32_t expected;
};
// Shared by the direct test of saturatingAdd and the addInt test. For the full span, -2147483648 +
// 4294967295 = 2147483647, exactly kMax, and one more must clamp. In the last row even the 64-bit
// sum of -1 and the int64 minimum would overflow, so adding first and clamping afterwards is not
// enough.
const AddCase kAddCases[] = {
    {0, 1, 1},
    {-5, 3, -2},
    {kMax - 1, 1, kMax},
    {kMax, 1, kMax},
    {kMax, 1000, kMax},
    {kMax, -1, kMax - 1},
    {kMin + 1, -1, kMin},
    {kMin, -1, kMin},
    {kMin, 1, kMin + 1},
    {kMin, int64_t{kMax} - kMin, kMax},  // exactly the full span: no clamping needed
    {kMax, int64_t{kMin} - kMax, kMin},
    {kMin, int64_t{kMax} - kMin + 1, kMax},
    {0, int64_t{1} << 40, kMax},
    {0, -(int64_t{1} << 40), kMin},
    {kMin, std::numeric_limits<int64_t>::max(), kMax},
    {kMax, std::numeric_limits<int64_t>::min(), kMin},
    {-1, std::numeric_limits<int64_t>::min(), kMin},
};

TEST(SaturatingAdd, ClampsAtTheInt32Bounds) {
    for (const AddCase& c : kAddCases) {
        EXPECT_EQ(platform::saturatingAdd(c.start, c.delta), c.expected) << c.start << " + " << c.delta;
    }
}

TYPED_TEST(StoreTest, AddIntSaturatesAndStoresTheResult) {
    KeyValueStore& s = *this->store;
    int i = 0;
    for (const AddCase& c : kAddCases) {
        // Keys are numbered by table position, "add0" onwards. The check below restarts its own
        // counter at 0 and walks the table in the same order to find them again.
        const std::string key = "add" + std::to_string(i++);
        s.setInt(key, c.start);
        EXPECT_EQ(s.addInt(key, c.delta), c.expected) << c.start << " + " << c.delta;
    }
    // An absent key starts at 0; a key of another type is replaced by an int.
    EXPECT_EQ(s.addInt("fresh", -7), -7);
    s.setString("text", "12");
    // The text "12" is not parsed as a number: the sum starts from 0 and gives 5, not 17.
    EXPECT_EQ(s.addInt("text", 5), 5);
    this->checkNowAndAfterReopen([](const KeyValueStore& s) {
        int i = 0;
        for (const AddCase& c : kAddCases) EXPECT_EQ(s.getInt("add" + std::to_string(i++)), c.expected);
        EXPECT_EQ(s.getInt("fresh"), -7);
        EXPECT_EQ(s.typeOf("text"), KeyType::Int);
        EXPECT_EQ(s.getInt("text"), 5);
    });
}

TYPED_TEST(StoreTest, KeysAreCaseSensitiveAndListedSorted) {
    KeyValueStore& s = *this->store;
    s.setInt("coins", 1);
    s.setInt("Coins", 2);
    s.setInt("COINS", 3);
    s.setString("b", "x");
    s.setFloat("a", 1.0f);
    this->checkNowAndAfterReopen([](const KeyValueStore& s) {
        EXPECT_EQ(s.getInt("coins"), 1);
        EXPECT_EQ(s.getInt("Coins"), 2);
        EXPECT_EQ(s.getInt("COINS"), 3);
        EXPECT_FALSE(s.hasKey("cOins"));
        // The order is by byte value, so upper case comes before lower case: "COINS" and "Coins"
        // precede "a". A case-insensitive order would put "a" and "b" first.
        EXPECT_EQ(s.keys(), (std::vector<std::string>{"COINS", "Coins", "a", "b", "coins"}));
    });
}

TYPED_TEST(StoreTest, UnicodeEmptyAndBinaryStringsRoundTrip) {
    // Strings with an embedded NUL are built with an explicit length, since a plain literal would
    // stop at the first NUL. The "long" value is exactly kMaxStringBytes, the largest accepted
    // size, and its "end" suffix exposes a cut tail. Keys and values that look like SQL must come
    // back as plain data.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"größe", "Straße über Brücke"},
        {"日本語キー", "値 🏎️💨"},
        {"", "value under the empty key"},
        {"empty", ""},
        {"nul", std::string("a\0b\0", 4)},
        {std::string("key\0with nul", 12), "v"},
        {"long", std::string(platform::kMaxStringBytes - 3, 'x') + "end"},
        {"quote'", "it's \"quoted\""},
        {"'); DROP TABLE prefs;--", "'); DROP TABLE prefs;--"},
        {"Robert'); DELETE FROM prefs WHERE ('1'='1", "x' OR '1'='1"},
    };
    for (const auto& [key, value] : cases) this->store->setString(key, value);
    this->store->setInt("'; DROP TABLE prefs; --int", 9);
    this->store->setFloat("\"; DELETE FROM prefs; --float", 0.5f);
    this->checkNowAndAfterReopen([&](const KeyValueStore& s) {
        for (const auto& [key, value] : cases) {
            // Keeps the failure label short by showing at most 40 bytes of the key.
            SCOPED_TRACE(key.substr(0, 40));
            EXPECT_TRUE(s.hasKey(key));
            EXPECT_EQ(s.typeOf(key), KeyType::String);
            // The non-empty default separates a stored empty string from a missing key.
            EXPECT_EQ(s.getString(key, "dflt"), value);
        }
        EXPECT_EQ(s.getInt("'; DROP TABLE prefs; --int"), 9);
        EXPECT_EQ(s.getFloat("\"; DELETE FROM prefs; --float"), 0.5f);
        // The extra two are the int and float keys written after the loop.
        EXPECT_EQ(s.keys().size(), cases.size() + 2);
    });
}

// A value or key longer than a store keeps is refused with a log line; what was there stays.
TYPED_TEST(StoreTest, AStringOrKeyOverTheCapIsRefusedWithALogLine) {
    // One byte over the key limit, so it tests the boundary itself.
    const std::string longKey(platform::kMaxKeyBytes + 1, 'k');
    this->store->setString("Rank", "Boss");
    // The log is shared by the whole process, so it is emptied after the accepted write. The three
    // lines counted below then come from the three refused writes, one each.
    platform::Log::clear();
    this->store->setString("Rank", std::string(platform::kMaxStringBytes + 1, 'x'));
    this->store->setInt(longKey, 1);
    this->store->setString(longKey, "v");
    EXPECT_EQ(platform::Log::lines().size(), 3u);
    for (const std::string& line : platform::Log::lines())
        EXPECT_NE(line.find("refused"), std::string::npos) << line;
    this->checkNowAndAfterReopen([&](const KeyValueStore& s) {
        EXPECT_EQ(s.getString("Rank"), "Boss");
        // viewString must agree with getString after the refused overwrite.
        EXPECT_EQ(s.viewString("Rank"), "Boss");
        EXPECT_EQ(s.keys(), std::vector<std::string>{"Rank"});
    });
}

TYPED_TEST(StoreTest, FloatsAreBitExact) {
    const std::vector<float> values = {
        0.0f,
        -0.0f,
        1.0f / 3.0f,
        0.1f,
        -123456.789f,
        16777215.0f,
        std::numeric_limits<float>::min(),
        std::numeric_limits<float>::denorm_min(),
        -std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::max(),
        std::numeric_limits<float>::lowest(),
        std::numeric_limits<float>::epsilon(),
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(),
        std::bit_cast<float>(uint32_t{0x7fc12345}),  // NaN with a payload
        std::bit_cast<float>(uint32_t{0xffc00001}),  // negative NaN
    };
    // Keys use the index and not the value, because several values, such as the NaNs, could print
    // alike.
    for (size_t i = 0; i < values.size(); ++i) this->store->setFloat("f" + std::to_string(i), values[i]);
    this->checkNowAndAfterReopen([&](const KeyValueStore& s) {
        for (size_t i = 0; i < values.size(); ++i) {
            const std::string key = "f" + std::to_string(i);
            EXPECT_EQ(s.typeOf(key), KeyType::Float) << key;
            // Compares bit patterns because == would not do: -0.0f equals 0.0f, which would hide a
            // lost sign, and a NaN never equals itself. This also checks that NaN sign and payload
            // bits survive.
            EXPECT_EQ(std::bit_cast<uint32_t>(s.getFloat(key, 99.0f)), std::bit_cast<uint32_t>(values[i]))
                << key << " = " << values[i];
        }
    });
}

TYPED_TEST(StoreTest, ExtremeIntsRoundTrip) {
    const int32_t values[] = {0, 1, -1, kMax, kMin, 123456789, -987654321};
    for (int32_t v : values) this->store->setInt("i" + std::to_string(v), v);
    this->checkNowAndAfterReopen([&](const KeyValueStore& s) {
        // The default 42 is not among the values, so a missing key cannot pass. With the usual
        // default of 0, a lost "i0" would go unnoticed.
        for (int32_t v : values) EXPECT_EQ(s.getInt("i" + std::to_string(v), 42), v);
    });
}

}  // namespace
