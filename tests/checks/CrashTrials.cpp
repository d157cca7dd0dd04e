// Crash trials of the save: a child process writes progress through the real store (with the
// checkpoints of scene loads among the writes) and is killed with SIGKILL at a random moment. After
// each kill the file must pass SQLite's integrity check, hold every write the child saw committed,
// open without being moved aside or repaired, and the game must start on it normally.
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "checks/Checks.h"
#include "engine/Content.h"
#include "engine/SqliteStore.h"
#include "engine/World.h"
#include "platform/core/Log.h"

namespace checks {

namespace {

std::string integrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return result;
}

constexpr int kChildCouldNotOpen = 4;

// The child: raises "Cash" by one per write (reporting each committed value on `fd`), notes the
// value under a key of its own every few writes, and checkpoints as a scene load does.
[[noreturn]] void writer(const std::string& path, int fd) {
    auto store = engine::SqliteStore::open(path);
    if (!store->isPersistent()) {
        // Writes would go to memory only: say why instead of reporting them as committed.
        for (const auto& line : platform::Log::lines()) std::fprintf(stderr, "child: %s\n", line.c_str());
        _exit(kChildCouldNotOpen);
    }
    const int32_t base = store->getInt("Cash");
    for (int32_t i = 1;; ++i) {
        store->setInt("Cash", base + i);
        if (i % 7 == 0) store->setString("Note" + std::to_string(i % 50), std::to_string(base + i));
        if (i % 64 == 0) store->checkpoint();
        // A write the file did not take at once is kept, not committed: only committed ones count.
        if (store->unsavedWrites() != 0) continue;
        const int32_t committed = base + i;
        if (write(fd, &committed, sizeof committed) != sizeof committed) _exit(3);
    }
}

}  // namespace

int crashTrials(const Options& o) {
    TempDir dir;
    const std::string path = dir.file("progress.sqlite");
    auto content = engine::Content::load(sourcePath("content"));
    if (content->scenes().empty()) {
        std::fprintf(stderr, "crash trials: the content has no scenes\n");
        return 1;
    }
    std::mt19937_64 rng(o.seed);
    int failures = 0;
    size_t killedMidWrite = 0;
    int64_t writesSeen = 0;
    const auto began = std::chrono::steady_clock::now();
    size_t trial = 0;
    for (; trial < o.iterations && failures == 0; ++trial) {
        int fds[2];
        if (pipe(fds) != 0) return 1;
        const pid_t child = fork();
        if (child < 0) return 1;
        if (child == 0) {
            close(fds[0]);
            writer(path, fds[1]);
        }
        close(fds[1]);
        // Anywhere from while the child opens the store to well into its writes.
        const auto delay = std::chrono::microseconds(rng() % 30000);
        std::this_thread::sleep_for(delay);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // Every value the child reported was committed before it was reported.
        int32_t last = -1, value = 0;
        while (read(fds[0], &value, sizeof value) == sizeof value) {
            last = value;
            ++writesSeen;
        }
        close(fds[0]);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++killedMidWrite;

        auto problem = [&](const std::string& what) {
            ++failures;
            std::fprintf(stderr, "CRASH TRIAL %zu FAILED (seed %llu, kill after %lld us): %s\n", trial,
                         static_cast<unsigned long long>(o.seed), static_cast<long long>(delay.count()),
                         what.c_str());
        };
        if (WIFEXITED(status) && WEXITSTATUS(status) == kChildCouldNotOpen) {
            problem("the child could not open the save (its log is above)");
            break;
        }
        if (std::string check = integrityCheck(path); check != "ok") {
            problem("integrity_check: " + check);
            break;
        }
        platform::Log::clear();
        auto store = engine::SqliteStore::open(path);
        if (!store->isPersistent() || store->movedAside() || store->salvaged()) {
            problem("the save did not open as it is");
            break;
        }
        const int32_t cash = store->getInt("Cash");
        // The write after the last report may have committed too, before the kill.
        if (last >= 0 && cash != last && cash != last + 1) {
            problem("Cash is " + std::to_string(cash) + " after the child saw " + std::to_string(last) +
                    " committed");
            break;
        }
        // The game starts on it: the launch scene loads and runs its first second.
        engine::WorldOptions wo;
        wo.content = content;
        wo.store = std::move(store);
        engine::World world(std::move(wo));
        if (auto err = world.loadSceneNow(content->scenes().front().name)) {
            problem("the game did not start: " + *err);
            break;
        }
        for (int f = 0; f < 60; ++f) world.frame(1.0f / 60.0f);
        if (world.store().getInt("Cash") != cash) problem("starting the game changed Cash");
        for (const auto& line : platform::Log::lines())
            if (line.find("SqliteStore") != std::string::npos) problem("the store said: " + line);
    }
    platform::Log::clear();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf(
        "crash trials: %zu kills with SIGKILL (%zu mid-write), %lld writes seen committed, all kept; "
        "%.1f ms a trial, %d failures\n",
        trial, killedMidWrite, static_cast<long long>(writesSeen),
        trial ? 1000.0 * seconds / static_cast<double>(trial) : 0.0, failures);
    return failures ? 1 : 0;
}

}  // namespace checks
