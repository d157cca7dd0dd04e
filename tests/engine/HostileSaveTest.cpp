// Saves edited by hand or by another program: one unreadable row, a value its key cannot mean, or
// schema the store did not make costs that row or object only. The file as it was is copied aside
// once, every readable row stays, nothing planted in the schema runs.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/SqliteStore.h"
#include "engine/World.h"
#include "platform/core/Log.h"
#include "support/RawSqlite.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using engine::SqliteStore;
using testing_support::TempDir;

using testing_support::rawExec;

// The rows of sqlite_schema as "type name", and the number of prefs rows, read as a foreign program.
std::vector<std::string> schemaOf(const std::string& path) {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return {"unopenable"};
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT type || ' ' || name FROM sqlite_schema ORDER BY 1", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

std::string rawValue(const std::string& path, const std::string& key) {
    sqlite3* db = nullptr;
    std::string out = "<none>";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return out;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT type || ':' || quote(value) FROM prefs WHERE key = ?1", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(s) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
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

struct HostileSave {
    const char* name;
    const char* sql;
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
};

class HostileSaveFile : public ::testing::TestWithParam<HostileSave> {};

TEST_P(HostileSaveFile, KeepsItsReadableRowsAndACopyOfTheOriginal) {
    const HostileSave& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("progress.sqlite");
    makeSave(path);
    rawExec(path, c.sql);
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
