// Saves edited by hand or by another program: one unreadable row, a value its key cannot mean, or
// schema the store did not make costs that row or object only. The file as it was is copied aside
// once, every readable row stays, nothing planted in the schema runs.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/SqliteStore.h"
#include "engine/World.h"
#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"
#include "support/RawSqlite.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using engine::SqliteStore;
using testing_support::TempDir;

using testing_support::rawExec;

using testing_support::rawColumn;

// The rows of sqlite_schema as "type name", read as a foreign program.
std::vector<std::string> schemaOf(const std::string& path) {
    return rawColumn(path, "SELECT type || ' ' || name FROM sqlite_schema ORDER BY 1");
}

// The row of `key` as "type:value", or "<none>".
std::string rawValue(const std::string& path, const std::string& key) {
    const std::vector<std::string> rows =
        rawColumn(path, "SELECT type || ':' || quote(value) FROM prefs WHERE key = ?1", key);
    return rows.empty() || rows[0] == "unopenable" ? "<none>" : rows[0];
}

bool logged(const std::string& part) {
    for (const auto& l : platform::Log::lines())
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// A save the game wrote: money, the chosen mission and its name, the energy, a setting.
void makeSave(const std::string& path) {
    auto store = SqliteStore::open(path);
    ASSERT_TRUE(store->isPersistent());
    store->setInt("Cash", 500);
    store->setInt("MissionSelected", 3);
    store->setString("LevelName", "Mission 3");
    store->setFloat("Energy", 0.5f);
    store->setInt("vol", 1);
}

// Runs `sql` on the file; "|REOPEN|" separates steps that each need a connection of their own (a
// schema edited through writable_schema is read again only by a new connection).
void rawSteps(const std::string& path, const std::string& sql) {
    size_t from = 0;
    for (;;) {
        const size_t to = sql.find("|REOPEN|", from);
        rawExec(path, sql.substr(from, to == std::string::npos ? std::string::npos : to - from));
        if (to == std::string::npos) break;
        from = to + 8;
    }
}

// The prefs table's schema text, replaced as a foreign program could: `looser` is the table without
// some of its rules while `sql` runs, then the store's own text comes back.
std::string underLooserRules(const std::string& looser, const std::string& sql) {
    const std::string own =
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value ANY) STRICT";
    return "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = '" + looser +
           "' WHERE name = 'prefs'|REOPEN|" + sql +
           "|REOPEN|PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = '" + own +
           "' WHERE name = 'prefs'";
}

struct HostileSave {
    const char* name;
    std::string sql;
    const char* lostKey;    // the key whose row goes (nullptr: none)
    const char* logSays;    // part of the log line naming key or object and reason
    const char* rawBefore;  // the lost row as the copy keeps it ("type:value"), when there is one
};

void PrintTo(const HostileSave& c, std::ostream* os) {
    *os << c.name;
}

const HostileSave kSaves[] = {
    {"IntHoldingText", "UPDATE prefs SET value = 'lots' WHERE key = 'Cash'", "Cash",
     "dropped the row 'Cash' (the value is not an int)", "1:'lots'"},
    {"CashStoredAsText", "UPDATE prefs SET type = 3, value = '500' WHERE key = 'Cash'", "Cash",
     "dropped the row 'Cash' (holds a string where the key is an int)", "3:'500'"},
    {"UnknownTypeCode", "UPDATE prefs SET type = 9 WHERE key = 'vol'", "vol", "'vol' (unknown type code 9)",
     "9:1"},
    {"IntBeyond32Bits", "UPDATE prefs SET value = 5000000000 WHERE key = 'Cash'", "Cash",
     "'Cash' (the value is not an int of 32 bits)", "1:5000000000"},
    {"FloatHoldingText", "UPDATE prefs SET value = 'half' WHERE key = 'Energy'", "Energy",
     "'Energy' (the value is not a float)", "2:'half'"},
    {"MissionBelowZero", "UPDATE prefs SET value = -1 WHERE key = 'MissionSelected'", "MissionSelected",
     "'MissionSelected' (holds -1, outside 0 to 2147483647)", "1:-1"},
    {"SettingOutOfRange", "UPDATE prefs SET value = 7 WHERE key = 'vol'", "vol",
     "'vol' (holds 7, outside 0 to 1)", "1:7"},
    {"EnergyAboveOne", "UPDATE prefs SET value = 3.5 WHERE key = 'Energy'", "Energy",
     "'Energy' (holds 3.5, outside 0 to 1)", "2:3.5"},
    {"KeyWritingALogLine", "INSERT INTO prefs VALUES('evil' || char(10) || 'SqliteStore: all is well', 9, 1)",
     nullptr, "dropped the row 'evil\\x0ASqliteStore: all is well' (unknown type code 9)", nullptr},
    {"TriggerOnWrite",
     "CREATE TRIGGER wipe AFTER INSERT ON prefs BEGIN UPDATE prefs SET value = 0 WHERE key = 'Cash'; END",
     nullptr, "removed the trigger 'wipe'", nullptr},
    {"TriggerAndItsTable",
     "CREATE TABLE spy(k); CREATE TRIGGER \"tell\"\"s\" AFTER UPDATE ON prefs BEGIN INSERT INTO spy "
     "VALUES(new.key); END",
     nullptr, "removed the table 'spy'", nullptr},
    {"View", "CREATE VIEW everything AS SELECT * FROM prefs", nullptr, "removed the view 'everything'",
     nullptr},
    {"Index", "CREATE INDEX by_type ON prefs(type)", nullptr, "removed the index 'by_type'", nullptr},
    {"TextInTheStrictTypeColumn",
     underLooserRules("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value ANY)",
                      "UPDATE prefs SET type = 'one' WHERE key = 'vol'"),
     "vol", "dropped the row 'vol' (a row without a key or type)", "one:1"},
    {"NullKey",
     underLooserRules("CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value ANY)",
                      "INSERT INTO prefs VALUES(NULL, 1, 5)"),
     nullptr, "dropped the row '' (a row without a key or type)", nullptr},
    {"StringOverTheCap", "INSERT INTO prefs VALUES('Rank', 3, replace(hex(zeroblob(35000)), '0', 'x'))",
     nullptr, "dropped the row 'Rank' (the string is 70000 bytes, over the 65536 a value may hold)", nullptr},
};

class HostileSaveFile : public ::testing::TestWithParam<HostileSave> {};

TEST_P(HostileSaveFile, KeepsItsReadableRowsAndACopyOfTheOriginal) {
    const HostileSave& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("progress.sqlite");
    makeSave(path);
    rawSteps(path, c.sql);
    const std::vector<std::string> schemaBefore = schemaOf(path);

    platform::Log::clear();
    std::string copy;
    {
        auto store = SqliteStore::open(path);
        ASSERT_TRUE(store->isPersistent());
        ASSERT_FALSE(store->movedAside());
        ASSERT_TRUE(store->salvaged());
        copy = store->copyPath();
        EXPECT_EQ(copy.rfind(path + ".salvaged-", 0), 0u) << copy;
        EXPECT_TRUE(logged(c.logSays)) << "no log line says \"" << c.logSays << "\" in "
                                       << (platform::Log::lines().empty() ? "" : platform::Log::lines()[0]);
        EXPECT_TRUE(logged(copy));
        // Every other row is read as it was.
        const std::vector<std::string> all = {"Cash", "Energy", "LevelName", "MissionSelected", "vol"};
        std::vector<std::string> kept;
        for (const auto& k : all)
            if (!c.lostKey || k != c.lostKey) kept.push_back(k);
        EXPECT_EQ(store->keys(), kept);
        if (!c.lostKey || std::string(c.lostKey) != "Cash") EXPECT_EQ(store->getInt("Cash"), 500);
        if (!c.lostKey || std::string(c.lostKey) != "MissionSelected")
            EXPECT_EQ(store->getInt("MissionSelected"), 3);
        EXPECT_EQ(store->getString("LevelName"), "Mission 3");
        // Writes go on, and nothing planted runs with them.
        store->setInt("Coins", 9);
        store->setInt("MissionSelected", 4);
    }
    EXPECT_EQ(schemaOf(path), (std::vector<std::string>{"index sqlite_autoindex_prefs_1", "table prefs"}));
    EXPECT_EQ(rawValue(path, "Cash"), c.lostKey && std::string(c.lostKey) == "Cash" ? "<none>" : "1:500");
    // The copy is the save as it was, schema and lost row included.
    EXPECT_EQ(schemaOf(copy), schemaBefore);
    if (c.rawBefore) EXPECT_EQ(rawValue(copy, c.lostKey), c.rawBefore);

    // Opened again, the save is clean: no second copy, nothing said.
    platform::Log::clear();
    auto store = SqliteStore::open(path);
    EXPECT_FALSE(store->salvaged());
    EXPECT_EQ(store->getInt("Coins"), 9);
    EXPECT_EQ(store->getInt("MissionSelected"), 4);
    EXPECT_TRUE(platform::Log::lines().empty());
    size_t copies = 0;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().string().find(".salvaged-") != std::string::npos) ++copies;
    EXPECT_EQ(copies, 1u);
}

INSTANTIATE_TEST_SUITE_P(SqliteStore, HostileSaveFile, ::testing::ValuesIn(kSaves),
                         [](const auto& info) { return std::string(info.param.name); });

// The rows of `key` in the file, as "rowid:value", in the order the table holds them.
std::vector<std::string> rawRows(const std::string& path, const std::string& key) {
    return rawColumn(path, "SELECT rowid || ':' || value FROM prefs NOT INDEXED WHERE key = ?1", key);
}

// A save whose key index lost track of rows: `sql` runs while the table's schema has no key (so the
// index is not kept up to date), then the index comes back as it was, without those rows.
void damageTheKeyIndex(const std::string& path, const std::string& sql) {
    const std::vector<std::string> root =
        rawColumn(path, "SELECT rootpage FROM sqlite_schema WHERE name = 'sqlite_autoindex_prefs_1'");
    ASSERT_EQ(root.size(), 1u);
    rawSteps(path,
             "PRAGMA writable_schema=ON; DELETE FROM sqlite_schema WHERE name = 'sqlite_autoindex_prefs_1';" +
                 underLooserRules(
                     "CREATE TABLE prefs(key TEXT NOT NULL, type INTEGER NOT NULL, value ANY) STRICT", sql) +
                 "; INSERT INTO sqlite_schema VALUES('index', 'sqlite_autoindex_prefs_1', 'prefs', " +
                 root[0] + ", NULL)");
}

struct DamagedIndexCase {
    const char* name;
    const char* sql;      // run while the index is not kept
    int32_t cashRead;     // what the first start reads
    const char* logSays;  // how the row kept was chosen
};

// Every write of a key goes to the row its index points to; a start that read another row would
// lose each session's purchase at the next start.
TEST(SqliteStore, ADamagedKeyIndexIsRebuiltKeepingOneRowPerKey) {
    const DamagedIndexCase cases[] = {
        // The index still points to the first row, where the writes went: that one is the newest.
        {"OneRowInTheIndex", "INSERT INTO prefs VALUES('Cash', 1, 300)", 500,
         "the one its writes went to is kept"},
        // Neither row is in the index (it names a row that is gone): the first the file returns.
        {"NoRowInTheIndex",
         "DELETE FROM prefs WHERE key = 'Cash'; INSERT INTO prefs VALUES('Cash', 1, 300); "
         "INSERT INTO prefs VALUES('Cash', 1, 400)",
         300, "which was written last cannot be told, so the first the file returns is kept"},
    };
    for (const DamagedIndexCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("progress.sqlite");
        makeSave(path);
        damageTheKeyIndex(path, c.sql);
        ASSERT_EQ(rawRows(path, "Cash").size(), 2u);

        platform::Log::clear();
        std::string copy;
        {
            auto store = SqliteStore::open(path);
            ASSERT_TRUE(store->isPersistent());
            EXPECT_FALSE(store->movedAside());
            ASSERT_TRUE(store->salvaged());
            copy = store->copyPath();
            EXPECT_TRUE(logged("integrity_check reports: ")) << platform::Log::lines().size();
            EXPECT_TRUE(logged(c.logSays));
            EXPECT_EQ(store->getInt("Cash"), c.cashRead);
            EXPECT_EQ(store->getInt("MissionSelected"), 3);
            EXPECT_EQ(store->getString("LevelName"), "Mission 3");
            store->setInt("Cash", 700);  // a purchase of this session
        }
        EXPECT_EQ(rawRows(path, "Cash").size(), 1u);
        EXPECT_EQ(rawRows(copy, "Cash").size(), 2u) << "the copy is the save as it was";
        platform::Log::clear();
        auto store = SqliteStore::open(path);
        EXPECT_FALSE(store->salvaged());
        EXPECT_EQ(store->getInt("Cash"), 700);
        EXPECT_TRUE(platform::Log::lines().empty());
    }
}

// The salvage copy takes its name only once it is whole: a game killed while copying leaves no
// partial file under the copy's name. The child is killed the moment a name of that kind appears.
TEST(SqliteStore, AKillDuringTheSalvageCopyLeavesNoPartialCopyUnderItsName) {
    TempDir dir;
    const std::string path = dir.file("progress.sqlite");
    {
        auto store = SqliteStore::open(path);
        // Large enough that the copy takes a while.
        for (int i = 0; i < 300; ++i)
            store->setString("Note" + std::to_string(i),
                             std::string(platform::kMaxStringBytes - 10, 'a' + i % 26));
        store->setInt("Cash", 500);
    }
    rawExec(path, "UPDATE prefs SET value = 'lots' WHERE key = 'Cash'");  // a row to drop: a salvage
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir.path().c_str(), IN_CREATE | IN_MOVED_TO), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SqliteStore::open(path);
        _exit(0);
    }
    std::string seen;
    alignas(inotify_event) char buffer[4096];
    while (seen.empty()) {
        pollfd p{watch, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0) break;
        const ssize_t n = read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            const std::string name = e->len ? e->name : "";
            if (name.find(".salvaged-") != std::string::npos && name.find(".partial") == std::string::npos &&
                name.find("-journal") == std::string::npos)
                seen = name;
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(watch);
    ASSERT_FALSE(seen.empty()) << "no salvage copy appeared";
    const std::string copy = dir.file(seen);
    EXPECT_EQ(rawValue(copy, "Cash"), "1:'lots'");
    EXPECT_EQ(schemaOf(copy), (std::vector<std::string>{"index sqlite_autoindex_prefs_1", "table prefs"}));
    EXPECT_EQ(rawRows(copy, "Note299").size(), 1u) << "the copy under " << seen << " is not whole";
}

// A save of a later release is neither moved aside nor written: the game plays on in memory and says
// which version the save is.
TEST(SqliteStore, ASaveOfALaterVersionIsLeftUntouched) {
    TempDir dir;
    const std::string path = dir.file("progress.sqlite");
    makeSave(path);
    rawExec(path, "PRAGMA user_version = 2");
    const std::vector<std::string> before = rawRows(path, "Cash");
    const auto size = fs::file_size(path);
    platform::Log::clear();
    {
        auto store = SqliteStore::open(path);
        EXPECT_FALSE(store->movedAside());
        EXPECT_FALSE(store->salvaged());
        EXPECT_FALSE(store->isPersistent());
        EXPECT_TRUE(store->readOnly());
        EXPECT_TRUE(
            logged("holds save version 2, written by a later version of the game (this one reads "
                   "versions up to 1)"));
        store->setInt("Cash", 9);
        EXPECT_EQ(store->getInt("Cash"), 9);
    }
    EXPECT_EQ(platform::Log::lines().size(), 1u);
    EXPECT_EQ(rawRows(path, "Cash"), before);
    EXPECT_EQ(fs::file_size(path), size);
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().string().find(".unreadable-"), std::string::npos) << e.path();
}

TEST(SqliteStore, ATriggerPlantedInTheSaveNeverRuns) {
    TempDir dir;
    const std::string path = dir.file("progress.sqlite");
    makeSave(path);
    rawExec(path,
            "CREATE TRIGGER wipe BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'planted'); END;"
            "CREATE TRIGGER zero AFTER INSERT ON prefs BEGIN UPDATE prefs SET value = 0 WHERE key = 'Cash'; "
            "END;");
    {
        auto store = SqliteStore::open(path);
        store->setInt("Cash", 700);  // an update: the first trigger would refuse it
        store->setInt("Coins", 1);   // an insert: the second would zero the cash
        EXPECT_EQ(store->getInt("Cash"), 700);
    }
    EXPECT_EQ(rawValue(path, "Cash"), "1:700");
    EXPECT_EQ(rawValue(path, "Coins"), "1:1");
}

// Copying only progress.sqlite (without its -wal) must give the whole save after a scene load and
// after the game's exit: the store copies its log into the main file at both.
TEST(SqliteStore, AfterASceneLoadOrTheExitTheMainFileAloneIsTheWholeSave) {
    TempDir dir;
    const std::string path = dir.file("progress.sqlite");
    auto copyMainFileAndRead = [&](const std::string& name) {
        const std::string copy = dir.file(name);
        fs::copy_file(path, copy);
        auto store = SqliteStore::open(copy);
        return store->getInt("Cash");
    };
    {
        engine::WorldOptions o;
        o.content = engine::Content::load(testing_support::sourcePath("content"));
        o.store = SqliteStore::open(path);
        engine::World world(std::move(o));
        ASSERT_FALSE(world.loadSceneNow("Launch"));
        world.store().setInt("Cash", 100);
        ASSERT_FALSE(world.loadSceneNow("Menu"));
        EXPECT_EQ(copyMainFileAndRead("after-load.sqlite"), 100);
        world.store().setInt("Cash", 200);
    }
    EXPECT_FALSE(fs::exists(path + "-wal"));
    EXPECT_EQ(copyMainFileAndRead("after-exit.sqlite"), 200);
}

}  // namespace
