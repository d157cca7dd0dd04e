// Behaviour of the SQLite store that the memory store has no counterpart for: durability across a
// killed process, unreadable files kept aside, failed writes, and when the WAL is checkpointed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/SqliteStore.h"
#include "platform/core/Log.h"
#include "support/RawSqlite.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::SqliteStore;

using testing_support::TempDir;

// A missing file gives nullopt and an empty file gives an empty string, so comparing two results
// also compares whether the files exist.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A file that is missing or can't be measured counts as 0 bytes, so a size check of 0 on a WAL
// holds whether it was emptied or removed.
uintmax_t fileSize(const std::string& path) {
    std::error_code ec;
    uintmax_t size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

using testing_support::rawExec;

// Builds a genuine store for the cases that then damage it. 300 values of 40 characters spread the
// table over several pages, which DamagedPages needs. The store is closed on return, so the caller
// can alter the file without an open connection in the way.
void makeStore(const std::string& path) {
    auto store = SqliteStore::open(path);
    ASSERT_TRUE(store->isPersistent());
    for (int i = 0; i < 300; ++i) store->setString("key" + std::to_string(i), std::string(40, 'a' + i % 26));
    store->setInt("n", 3);
}

// Sees whatever the log has gathered since the last Log::clear(), so a test clears it just before
// the call whose message it looks for.
bool logHasLineContaining(const std::string& text) {
    for (const std::string& line : platform::Log::lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

TEST(SqliteStore, CreatesParentDirectoriesAndKeepsValuesAcrossReopen) {
    TempDir dir;
    const std::string path = dir.file("a/b/c/progress.sqlite");
    {
        // The inner block closes this store before the second open, so the values checked below
        // come from the file and not from a live object.
        auto store = SqliteStore::open(path);
        EXPECT_TRUE(store->isPersistent());
        store->setInt("coins", 1200);
        store->setFloat("volume", 0.75f);
        store->setString("name", "Rider");
        store->setInt("gone", 1);
        store->deleteKey("gone");
    }
    EXPECT_TRUE(fs::is_regular_file(path));
    auto store = SqliteStore::open(path);
    EXPECT_TRUE(store->isPersistent());
    EXPECT_FALSE(store->movedAside());
    EXPECT_EQ(store->getInt("coins"), 1200);
    EXPECT_EQ(store->getFloat("volume"), 0.75f);
    EXPECT_EQ(store->getString("name"), "Rider");
    // The comparison depends on order: the keys come back sorted, not in the order they were set
    // (coins, volume, name). The absence of "gone" shows that the deletion was persisted too.
    EXPECT_EQ(store->keys(), (std::vector<std::string>{"coins", "name", "volume"}));
}

TEST(SqliteStore, InMemoryStoreIsNotPersistent) {
    auto store = SqliteStore::open(":memory:");
    EXPECT_FALSE(store->isPersistent());
    EXPECT_FALSE(store->movedAside());
    store->setInt("a", 1);
    // With no file behind the store, checkpoint() must still be callable and leave the values as
    // they are.
    store->checkpoint();
    EXPECT_EQ(store->getInt("a"), 1);
}

// A child writes keys one committed write at a time and reports each over a pipe; it is killed with
// SIGKILL in the middle of writing. Every write it reported must be in the file, in order, no gaps.
TEST(SqliteStore, AKilledWriterLosesNoCommittedWrite) {
    TempDir dir;
    const std::string path = dir.file("progress.sqlite");
    constexpr int kReportedBeforeKill = 400;
    // Parent and child compute the same value from the index, so only the index has to travel
    // through the pipe. For example, 0 gives -1000 and 143 gives 1.
    auto valueOf = [](int i) { return i * 7 - 1000; };

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The store is opened after the fork, in the child alone, because a SQLite connection must not
    // be carried across a fork.
    if (child == 0) {
        close(fds[0]);
        auto store = SqliteStore::open(path);
        // The bound is far more than the child can reach before the parent has read 400 reports,
        // so the kill lands while the loop is still running.
        for (int i = 0; i < 10000000; ++i) {
            const std::string key = "k" + std::to_string(i);
            if (i % 3 == 0) store->setInt(key, valueOf(i));
            if (i % 3 == 1) store->setString(key, std::to_string(valueOf(i)));
            if (i % 3 == 2) store->setFloat(key, float(valueOf(i)));
            // The index is sent only after the set call has returned, so a number the parent
            // receives stands for a finished write. _exit leaves at once, which keeps the child
            // from returning into the test runner it inherited as a copy.
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
        }
        _exit(0);
    }
    // The parent must drop its own write end. Otherwise read() would block forever if the child
    // died early, instead of returning 0 and failing the assertion in the loop.
    close(fds[1]);
    int received = 0;
    int last = -1;
    while (received < kReportedBeforeKill) {
        int i = 0;
        ssize_t n = read(fds[0], &i, sizeof i);
        ASSERT_EQ(n, ssize_t(sizeof i)) << "child stopped early";
        ASSERT_EQ(i, last + 1);
        last = i;
        ++received;
    }
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed mid-way";
    // This has to be checked before the store is reopened, since opening and closing the database
    // may fold the WAL into the main file and remove it.
    EXPECT_TRUE(fs::exists(path + "-wal")) << "the writes were expected to sit in the WAL";

    auto store = SqliteStore::open(path);
    ASSERT_TRUE(store->isPersistent());
    ASSERT_FALSE(store->movedAside());
    // The count may exceed 400, because the child goes on writing until the signal arrives. With
    // 450 keys, say, the loop demands k0 to k449, so a lost write in the middle shows up as a
    // missing key.
    const size_t present = store->keys().size();
    EXPECT_GE(present, size_t(kReportedBeforeKill));
    // Every present key (reported or written just before the kill) holds its value, without gaps.
    for (int i = 0; i < int(present); ++i) {
        const std::string key = "k" + std::to_string(i);
        ASSERT_TRUE(store->hasKey(key)) << key;
        switch (i % 3) {
            case 0:
                EXPECT_EQ(store->getInt(key), valueOf(i)) << key;
                break;
            case 1:
                EXPECT_EQ(store->getString(key), std::to_string(valueOf(i))) << key;
                break;
            default:
                EXPECT_EQ(store->getFloat(key), float(valueOf(i))) << key;
                break;
        }
    }
}

// One way for a file to be unusable as a store. `make` creates it at the given path, and `hasWal`
// tells whether a "-wal" file must lie beside it afterwards.
struct UnreadableCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    bool hasWal = false;
};

// GoogleTest finds this overload by its name and prints the case's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const UnreadableCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<UnreadableCase>& unreadableCases() {
    static const std::vector<UnreadableCase> cases = {
        {"RandomBytes",
         [](const std::string& path) {
             std::mt19937 rng(1234);
             std::string bytes(8192, '\0');
             for (char& c : bytes) c = char(rng());
             writeFile(path, bytes);
         }},
        {"TextFile", [](const std::string& path) { writeFile(path, "coins=100\nname=Rider\n"); }},
        {"ForeignDatabase",
         [](const std::string& path) {
             rawExec(path, "CREATE TABLE users(id INTEGER, name TEXT); INSERT INTO users VALUES(1, 'ann');");
         }},
        {"ForeignTableNamedPrefs",
         [](const std::string& path) {
             rawExec(path, "CREATE TABLE prefs(a, b); INSERT INTO prefs VALUES(1, 2);");
         }},
        {"ForeignDatabaseWithWal",
         [](const std::string& path) {
             rawExec(path,
                     "PRAGMA journal_mode=WAL; CREATE TABLE scores(v); INSERT INTO scores VALUES(1),(2),(3);",
                     /*keepWal=*/true);
         },
         /*hasWal=*/true},
        {"DamagedSchema",
         [](const std::string& path) {
             makeStore(path);
             rawExec(path, "DROP TABLE prefs; CREATE TABLE prefs(key TEXT, type INTEGER);");
         }},
        {"KeyNotUnique",
         [](const std::string& path) {
             makeStore(path);
             rawExec(path, "DROP TABLE prefs; CREATE TABLE prefs(key TEXT, type INTEGER, value ANY);");
         }},
        {"OlderVersionWithoutAStep",
         [](const std::string& path) {
             makeStore(path);
             rawExec(path, "PRAGMA user_version = 0;");
         }},
        {"DamagedPages",
         [](const std::string& path) {
             makeStore(path);
             std::string bytes = *readFile(path);
             ASSERT_GT(bytes.size(), 3 * 4096u);
             for (size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = char(0xA5 ^ i);
             writeFile(path, bytes);
         }},
    };
    return cases;
}

class UnreadableFile : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableFile, IsMovedAsideIntactAndAnEmptyStoreTakesItsPlace) {
    TempDir dir;
    const std::string path = dir.file("progress.sqlite");
    GetParam().make(path);
    // The bytes are taken before the store touches the path, since they are the reference for both
    // later comparisons of the aside file.
    const std::optional<std::string> original = readFile(path);
    ASSERT_TRUE(original.has_value());
    const std::optional<std::string> originalWal = readFile(path + "-wal");
    // Checks the case itself: a WAL has to exist exactly where the case declares one, or the
    // comparison of the moved WAL would prove nothing.
    ASSERT_EQ(originalWal.has_value(), GetParam().hasWal);

    platform::Log::clear();
    std::string aside;
    {
        auto store = SqliteStore::open(path);
        ASSERT_TRUE(store->movedAside());
        aside = store->asidePath();
        // The suffix is eight digits, a dash and six digits, with an optional dash and number
        // after them for a name that is already taken.
        EXPECT_TRUE(
            std::regex_match(aside, std::regex(".*/progress\\.sqlite\\.unreadable-\\d{8}-\\d{6}(-\\d+)?")))
            << aside;
        EXPECT_TRUE(logHasLineContaining(aside)) << "no log line names " << aside;
        EXPECT_EQ(readFile(aside), original) << "the unreadable file's bytes changed";
        // Where the case has no WAL both sides are nullopt, so this also fails if one turns up
        // beside the aside file. Where there is one, it has to move along, because committed rows
        // may exist only in it.
        EXPECT_EQ(readFile(aside + "-wal"), originalWal);
        EXPECT_FALSE(fs::exists(aside + "-shm") && !GetParam().hasWal);

        EXPECT_TRUE(store->isPersistent());
        EXPECT_TRUE(store->keys().empty());
        store->setInt("coins", 5);
        store->setString("name", "after");
    }
    // Clearing here lets the last check show that reopening the replacement store logs nothing at
    // all.
    platform::Log::clear();
    auto store = SqliteStore::open(path);
    EXPECT_FALSE(store->movedAside());
    EXPECT_EQ(store->getInt("coins"), 5);
    EXPECT_EQ(store->getString("name"), "after");
    EXPECT_EQ(readFile(aside), original) << "the aside file changed after reopening";
    EXPECT_TRUE(platform::Log::lines().empty());
}

// The case name becomes part of the test name, so it may contain only letters, digits and
// underscores and must be unique in the list.
INSTANTIATE_TEST_SUITE_P(SqliteStore, UnreadableFile, ::testing::ValuesIn(unreadableCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteStore, EachUnreadableFileGetsAnAsideNameOfItsOwn) {
    TempDir dir;
    const std::string path = dir.file("progress.sqlite");
    std::vector<std::string> asides;
    // The rounds follow each other quickly enough to fall within the same second, where a time in
    // the name would not tell them apart. Each round's store is closed at the end of the body,
    // before the next round overwrites the file at the path.
    for (int round = 0; round < 3; ++round) {
        writeFile(path, "not a database, round " + std::to_string(round));
        auto store = SqliteStore::open(path);
        ASSERT_TRUE(store->movedAside());
        asides.push_back(store->asidePath());
    }
    EXPECT_NE(asides[0], asides[1]);
    EXPECT_NE(asides[1], asides[2]);
    EXPECT_NE(asides[0], asides[2]);
    // Distinct names are not enough: the contents show that no later move replaced an earlier
    // aside file.
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(readFile(asides[round]), "not a database, round " + std::to_string(round));
}

// The immutable attribute stops even root from renaming inside a directory.
class ImmutableGuard {
  public:
    explicit ImmutableGuard(const std::string& path) : path_(path) { ok_ = setFlag(true); }
    // The flag has to come off again or the temporary directory could not be deleted. The guard is
    // declared after the TempDir in the test, so it is destroyed first.
    ~ImmutableGuard() {
        if (ok_) setFlag(false);
    }
    bool ok() const { return ok_; }

  private:
    // Reads the current flags and changes one bit, so the directory's other attributes survive. It
    // returns false where the file system has no such flags or the process lacks the privilege,
    // and the test is then skipped.
    bool setFlag(bool on) {
        int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }
    std::string path_;
    bool ok_ = false;
};

TEST(SqliteStore, AnUnreadableFileThatCannotBeMovedIsLeftAloneAndTheStoreRunsInMemory) {
    TempDir dir;
    const std::string folder = dir.file("locked");
    fs::create_directory(folder);
    const std::string path = folder + "/progress.sqlite";
    writeFile(path, "definitely not a database");
    // The file has to be written before this line, as an immutable directory accepts no new
    // entries.
    ImmutableGuard guard(folder);
    if (!guard.ok()) GTEST_SKIP() << "cannot make a directory immutable here";

    platform::Log::clear();
    auto store = SqliteStore::open(path);
    EXPECT_FALSE(store->movedAside());
    EXPECT_FALSE(store->isPersistent());
    EXPECT_TRUE(logHasLineContaining("will not be saved"));
    EXPECT_EQ(readFile(path), "definitely not a database");
    // The single entry is the original file, so the attempt left no aside copy, journal or other
    // side file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    store->setInt("coins", 3);
    EXPECT_EQ(store->getInt("coins"), 3);
}

TEST(SqliteStore, ADirectoryAtThePathIsLeftAloneAndTheStoreRunsInMemory) {
    TempDir dir;
    const std::string path = dir.file("progress.sqlite");
    fs::create_directory(path);
    // A file inside the directory gives the test something to lose if the path were cleared or
    // replaced.
    writeFile(path + "/inside", "x");

    platform::Log::clear();
    auto store = SqliteStore::open(path);
    EXPECT_FALSE(store->movedAside());
    EXPECT_FALSE(store->isPersistent());
    EXPECT_TRUE(logHasLineContaining("will not be saved"));
    EXPECT_EQ(readFile(path + "/inside"), "x");
    store->setString("k", "v");
    EXPECT_EQ(store->getString("k"), "v");
}

// The prefs rows as a foreign program reads them, "key=value" in key order.
std::vector<std::string> rawRows(const std::string& path) {
    return testing_support::rawColumn(path, "SELECT key || '=' || value FROM prefs ORDER BY key");
}

// Another program (a backup tool) holding the write lock: a short hold is waited for; through a
// long one the writes are kept, shown by the reads, said in the log and saved once the lock goes.
TEST(SqliteStore, AWriteWaitsForAShortLockAndIsKeptThroughALongOne) {
    TempDir dir;
    const std::string path = dir.file("progress.sqlite");
    auto store = SqliteStore::open(path);
    store->setInt("coins", 10);
    store->setString("name", "Rider");

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([other] {
        usleep(100 * 1000);
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    platform::Log::clear();
    store->setInt("coins", 11);
    release.join();
    EXPECT_TRUE(platform::Log::lines().empty()) << platform::Log::lines()[0];
    EXPECT_EQ(store->unsavedWrites(), 0u);
    EXPECT_EQ(rawRows(path), (std::vector<std::string>{"coins=11", "name=Rider"}));

    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->setInt("coins", 12);
    EXPECT_EQ(store->addInt("coins", 5), 17);
    store->setString("new", "x");
    store->deleteKey("name");
    EXPECT_EQ(platform::Log::lines().size(), 4u);
    for (const std::string& line : platform::Log::lines())
        EXPECT_NE(line.find("is not saved yet (database is locked)"), std::string::npos) << line;
    EXPECT_EQ(store->unsavedWrites(), 3u);
    EXPECT_EQ(store->keys(), (std::vector<std::string>{"coins", "new"}));
    EXPECT_EQ(rawRows(path), (std::vector<std::string>{"coins=11", "name=Rider"}));

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    platform::Log::clear();
    store->checkpoint();  // a scene load
    EXPECT_TRUE(logHasLineContaining("saved the 3 writes kept while the file did not take them"));
    EXPECT_EQ(rawRows(path), (std::vector<std::string>{"coins=17", "new=x"}));

    // Still locked at exit: the log names every write that is lost.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->setInt("coins", 20);
    store->deleteAll();
    store->setInt("Cash", 1);
    platform::Log::clear();
    store.reset();
    EXPECT_TRUE(
        logHasLineContaining("2 writes could not be saved before closing (database is locked): the erase "
                             "of every key and 'Cash'"));
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(rawRows(path), (std::vector<std::string>{"coins=17", "new=x"}));
}

// A second game on the same save reads it, says so once and saves nothing; the first plays on.
TEST(SqliteStore, ASecondGameOnTheSameSaveReadsItAndSavesNothing) {
    TempDir dir;
    const std::string path = dir.file("progress.sqlite");
    auto first = SqliteStore::open(path);
    first->setInt("Cash", 100);

    platform::Log::clear();
    auto second = SqliteStore::open(path);
    EXPECT_FALSE(second->isPersistent());
    EXPECT_TRUE(second->readOnly());
    EXPECT_FALSE(second->movedAside() || second->salvaged());
    ASSERT_EQ(platform::Log::lines().size(), 1u);
    EXPECT_NE(platform::Log::lines()[0].find(path + " is in use by another running game"), std::string::npos);
    EXPECT_EQ(second->getInt("Cash"), 100);
    second->setInt("Cash", 5);
    second->setString("Rank", "Boss");
    EXPECT_EQ(second->getInt("Cash"), 5);
    EXPECT_EQ(platform::Log::lines().size(), 1u);

    first->setInt("Cash", 150);
    EXPECT_EQ(first->unsavedWrites(), 0u);
    second.reset();
    first.reset();
    EXPECT_EQ(rawRows(path), (std::vector<std::string>{"Cash=150"}));
    // Once the first game has gone, a game owns the save again.
    EXPECT_TRUE(SqliteStore::open(path)->isPersistent());

    // The same with the first game in a process of its own.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        close(done[1]);
        auto game = SqliteStore::open(path);
        game->setInt("Cash", 200);
        char c = game->isPersistent() ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1) _exit(3);
        (void)read(done[0], &c, 1);  // until the parent closes its end
        _exit(0);
    }
    close(ready[1]);
    close(done[0]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    platform::Log::clear();
    {
        auto other = SqliteStore::open(path);
        EXPECT_TRUE(other->readOnly());
        EXPECT_FALSE(other->isPersistent());
        EXPECT_EQ(other->getInt("Cash"), 200);
        EXPECT_TRUE(logHasLineContaining("is in use by another running game"));
    }
    close(done[1]);
    close(ready[0]);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_TRUE(SqliteStore::open(path)->isPersistent());
}

// A save the game may not write is read, said once, played on in memory and left byte for byte.
TEST(SqliteStore, AWriteProtectedSaveIsReadAndLeftUntouched) {
    TempDir dir;
    const std::string path = dir.file("progress.sqlite");
    makeStore(path);
    const std::optional<std::string> before = readFile(path);
    ImmutableGuard guard(path);
    if (!guard.ok()) GTEST_SKIP() << "cannot make a file immutable here";

    platform::Log::clear();
    {
        auto store = SqliteStore::open(path);
        EXPECT_FALSE(store->isPersistent());
        EXPECT_TRUE(store->readOnly());
        EXPECT_FALSE(store->movedAside() || store->salvaged());
        EXPECT_EQ(store->getInt("n"), 3);
        store->setInt("n", 4);
        store->setString("key1", "changed");
        store->deleteKey("key2");
        store->checkpoint();
        EXPECT_EQ(store->getInt("n"), 4);
        EXPECT_EQ(store->getString("key1"), "changed");
    }
    ASSERT_EQ(platform::Log::lines().size(), 1u);
    EXPECT_NE(platform::Log::lines()[0].find(path + " is write-protected"), std::string::npos);
    EXPECT_EQ(readFile(path), before);
    EXPECT_FALSE(fs::exists(path + "-wal"));
    EXPECT_FALSE(fs::exists(path + "-shm"));
}

// The steps of the save layout run in order from the save's version, in one transaction: a missing
// or failing step leaves the file as it was.
TEST(SqliteStore, MigrationsRunOneStepPerVersionOrNotAtAll) {
    const SqliteStore::Migration steps[] = {
        {1, "ALTER TABLE prefs ADD COLUMN note TEXT"},
        {2, "UPDATE prefs SET note = 'from 2'"},
        {3, "UPDATE no_such_table SET x = 1"},
    };
    struct Case {
        int from, to;
        int rc;
        int versionAfter;
        const char* notes;  // the note column after, "-" when there is none
    };
    const Case cases[] = {
        {1, 3, SQLITE_OK, 3, "from 2"},  // both steps
        {2, 3, SQLITE_OK, 3, "from 2"},  // only the second (the column is there already)
        {1, 2, SQLITE_OK, 2, ""},        // only the first
        {1, 4, SQLITE_ERROR, 1, "-"},    // the third fails: nothing stays
        {4, 5, SQLITE_NOTFOUND, 4, ""},  // no step from 4
        {3, 3, SQLITE_OK, 3, ""},        // already there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        const std::string setup =
            "CREATE TABLE prefs(key TEXT PRIMARY KEY, value ANY); INSERT INTO prefs "
            "VALUES('Cash', 5); PRAGMA user_version = " +
            std::to_string(c.from) + (c.from >= 2 ? "; ALTER TABLE prefs ADD COLUMN note TEXT" : "");
        ASSERT_EQ(sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        std::string error;
        EXPECT_EQ(SqliteStore::migrate(db, c.from, c.to, steps, error) & 0xff, c.rc) << error;
        EXPECT_EQ(error.empty(), c.rc == SQLITE_OK) << error;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
        sqlite3_step(s);
        EXPECT_EQ(sqlite3_column_int(s, 0), c.versionAfter);
        sqlite3_finalize(s);
        std::string notes = "-";
        if (sqlite3_prepare_v2(db, "SELECT coalesce(note, '') FROM prefs", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            notes = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        EXPECT_EQ(notes, c.notes);
        sqlite3_close(db);
    }
}

// The two salts of a WAL file's header (bytes 16 to 23): new ones each time the WAL starts afresh.
std::string walSalts(const std::string& wal) {
    std::ifstream in(wal, std::ios::binary);
    std::string salts(8, '\0');
    in.seekg(16);
    in.read(salts.data(), 8);
    return in ? salts : std::string();
}

// Writes never checkpoint: the WAL is copied back between frames (maintain()), in a frame without
// writes once it holds 4 MiB and in any frame at 16 MiB, and started afresh there (not in the next
// write, which would wait for its header to reach the disk); checkpoint() empties it, and closing
// leaves everything in the main file.
TEST(SqliteStore, TheWalIsCheckpointedOnlyBetweenFramesOrOnRequest) {
    TempDir dir;
    const std::string path = dir.file("progress.sqlite");
    const std::string wal = path + "-wal";
    auto store = SqliteStore::open(path);
    const uintmax_t mainAtStart = fileSize(path);

    // Each insert adds about two frames: well past the usual automatic checkpoint (1000 pages).
    int written = 0;
    for (; written < 1500; ++written) store->setInt("key" + std::to_string(written), written);
    EXPECT_GT(fileSize(wal), 2500u * 4096u) << "the WAL was reset by an automatic checkpoint";
    EXPECT_EQ(fileSize(path), mainAtStart) << "something checkpointed during writes";

    // The end of the frame that wrote them: short of 16 MiB, it leaves the WAL for an idle frame.
    store->maintain();
    EXPECT_EQ(fileSize(path), mainAtStart) << "a frame with writes checkpointed a WAL short of its bound";
    // A frame without writes copies it back and starts the WAL afresh (new salts in its header).
    const std::string saltsBefore = walSalts(wal);
    store->maintain();
    EXPECT_GT(fileSize(path), mainAtStart) << "an idle frame left a WAL of over 4 MiB";
    const std::string saltsAfter = walSalts(wal);
    EXPECT_NE(saltsAfter, saltsBefore) << "the WAL was not started afresh between frames";
    // It then fills from its beginning instead of growing on, the writes only appending.
    const uintmax_t walAfterCopy = fileSize(wal);
    for (; written < 2500; ++written) {
        store->setInt("key" + std::to_string(written), written);
        if (written % 10 == 0) store->maintain();
    }
    EXPECT_EQ(fileSize(wal), walAfterCopy);
    EXPECT_EQ(walSalts(wal), saltsAfter);

    // A small WAL stays where it is, idle frames or not.
    store->checkpoint();
    EXPECT_GT(fileSize(wal), 0u) << "checkpoint() left the WAL's fresh start to the next write";
    store->setInt("small", 1);
    store->maintain();
    const uintmax_t mainBeforeSmall = fileSize(path);
    for (int f = 0; f < 3; ++f) store->maintain();
    EXPECT_EQ(fileSize(path), mainBeforeSmall);
    EXPECT_GT(fileSize(wal), 0u);

    // Frames that all write keep it bounded too.
    for (int i = 0; i < 12000; ++i) {
        store->setInt("key" + std::to_string(i % 2500), i);
        store->maintain();
        // 4096 frames of a 4 KiB page and its 24-byte header, and the few of one frame's write.
        ASSERT_LE(fileSize(wal), uintmax_t(4096 + 16) * (4096 + 24)) << "after write " << i;
    }
    // And writes without any frame end: emptied in the write only far past the bound.
    for (int i = 0; i < 25000; ++i) store->setInt("key" + std::to_string(i % 4000), i);
    EXPECT_LE(fileSize(wal), uintmax_t(66) << 20);

    store->setString("last", "word");
    store->checkpoint();
    // Its header and the one rewritten page of its fresh start.
    EXPECT_LE(fileSize(wal), 32u + 4096u + 24u);
    store.reset();
    EXPECT_EQ(fileSize(wal), 0u);

    // The main file alone holds every write.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 4000 + 2) << "key0 to key3999, small and last";
    sqlite3_finalize(count);
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'key3999'", -1, &count, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 23999);
    sqlite3_finalize(count);
    sqlite3_close(db);
}

}  // namespace
