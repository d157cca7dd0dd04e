// Content a hostile or careless author could write: refused at its place, quickly, with nothing
// left behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/yaml/Yaml.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/scene/SceneManager.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

using testing_support::sourcePath;
using testing_support::TestWorld;

namespace {

// The stream is a temporary, so it is flushed and closed when the statement ends and the file is
// complete before a test starts the binary on it.
void write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// Runs the built program through the shell and returns its stdout and stderr merged, so a test can
// search for an error wherever it was printed. exitCode becomes -1 if the program did not exit
// normally, and stays untouched if the pipe cannot be opened; both callers start it at 0 and
// expect another value, so that case fails their test.
std::string runBinary(const std::string& args, int& exitCode) {
    const std::string cmd = std::string(STREETLINE_BINARY) + " " + args + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = pclose(p);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A component with one float field declared to take NaN and infinities, and one that is not.
struct NonFiniteProbe : platform::Behaviour {
    float limit = 0;
    float speed = 0;
    static void reflect(platform::Reflect<NonFiniteProbe>& r) {
        // acceptsNonFinite() applies to the field declared just before it, so limit takes .inf and
        // .nan while speed keeps the default check.
        r.field("limit", &NonFiniteProbe::limit).acceptsNonFinite().field("speed", &NonFiniteProbe::speed);
    }
};

}  // namespace

TEST(HostileContent, AnAliasBombIsRefusedAtTheAliasThatPassesTheLimit) {
    const std::string file = sourcePath("tests/fixtures/hostile/alias_bomb.yaml");
    TestWorld w;
    // Counted after the world exists, so its own handles are part of the baseline and an equal
    // count after the refused load means that no object of the scene survived.
    const size_t live = platform::HandleTable::liveCount();
    const auto started = std::chrono::steady_clock::now();
    const auto err = w->loadSceneFile(file);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(err);
    EXPECT_NE(err->find("alias_bomb.yaml:"), std::string::npos) << *err;
    EXPECT_NE(err->find(": alias *"), std::string::npos) << *err;
    EXPECT_NE(err->find("with its aliases written out"), std::string::npos) << *err;
    EXPECT_EQ(platform::HandleTable::liveCount(), live);
    std::printf("alias bomb (%zu bytes, 24 levels) refused in %.4f s\n", std::filesystem::file_size(file),
                seconds);

    // The limit grows with the file: aliases that repeat a little stay fine.
    std::string fine = "objects:\n  - &a {name: A, children: [{name: B}, {name: C}]}\n";
    // One anchored object and 200 aliases to it give 201 small copies, which must still load.
    for (int i = 0; i < 200; ++i) fine += "  - *a\n";
    EXPECT_FALSE(w.tryLoadYaml(fine, "fine.yaml"));
    // A list of aliases to the same big node is counted whole, each time.
    std::string wide = "a: &a [";
    // With the closing x this makes 2001 items; the list itself is a node too, hence the 2002 in
    // the expected message.
    for (int i = 0; i < 2000; ++i) wide += "x, ";
    wide += "x]\nb: [";
    // Together with the last one these are 201 aliases, which would write out to 201 * 2002 =
    // 402402 nodes from a text of about 7 KB.
    for (int i = 0; i < 200; ++i) wide += "*a, ";
    wide += "*a]\n";
    try {
        engine::yaml::parse(wide, "wide.yaml");
        ADD_FAILURE() << "200 copies of a 2001-node list were taken";
    } catch (const engine::yaml::Error& e) {
        EXPECT_EQ(e.line(), 2);
        EXPECT_NE(e.message().find("alias *a (2002 nodes)"), std::string::npos) << e.what();
    }
}

// Memory that runs out while a scene is built refuses the scene: freeing what was built so far
// must not allocate (an allocation that fails there, in a destructor, would end the program).
TEST(HostileContent, ASceneThatRunsOutOfMemoryWhileBuiltIsRefusedWhole) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address space limits do not apply under AddressSanitizer";
#else
    std::string text = "objects:\n";
    // Each entry makes two objects and a Camera, 400000 objects in all, so that building them
    // needs far more than the headroom granted below.
    for (int i = 0; i < 200000; ++i) text += "  - {name: O, children: [{name: C}], components: [Camera]}\n";
    // Parsed in the parent before any limit is set, so the memory runs out while the scene is
    // being built and not while its text is read.
    const engine::yaml::Document doc = engine::yaml::parse(text, "big.yaml");
    TestWorld w;
    std::fflush(nullptr);
    // The limit goes on a child process because it covers the whole address space and would
    // otherwise starve the rest of the test run. The child reports only through its exit code: 3
    // if the limit could not be set, 4 if the scene loaded, 5 if handles were left over, 0 if it
    // was refused whole.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        long pages = 0;
        // The first number in statm is the process's total virtual size in pages, the same
        // quantity that RLIMIT_AS restricts. The limit is therefore what is already mapped plus 48
        // MiB.
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t limit =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (48u << 20);
        const rlimit r{limit, limit};
        if (setrlimit(RLIMIT_AS, &r) != 0) _exit(3);
        const size_t live = platform::HandleTable::liveCount();
        const auto err = w->loadSceneDocument(doc);
        if (!err) _exit(4);  // it fitted after all: nothing was tried
        // _exit skips static destructors and exit handlers, which belong to the parent's test run.
        _exit(platform::HandleTable::liveCount() == live ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An exception that escapes a destructor during the unwinding ends the child by a signal, so
    // this is where such a failure shows.
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal "
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    if (WEXITSTATUS(status) == 4) GTEST_SKIP() << "the scene fitted in the limit";
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

TEST(HostileContent, NonFiniteAndOverflowingFloatsAreRefusedInEveryFloatField) {
    struct Case {
        const char* components;
        // The column is that of the offending number, not of its field: in the first case .nan
        // starts at column 46, just after the bracket that opens the list. 1e308 and 3.5e38 are
        // finite as doubles but exceed the largest float, about 3.4028e38, so the range has to be
        // checked before narrowing.
        const char* error;
    } cases[] = {
        {"[RectTransform: {sizeDelta: [.nan, 10]}]",
         "t.yaml:3:46: RectTransform.sizeDelta: expected a finite"},
        {"[RectTransform: {anchoredPosition: [0, .inf]}]",
         "t.yaml:3:56: RectTransform.anchoredPosition: expected a finite"},
        {"[RectTransform: {sizeDelta: [1e308, 1]}]", "beyond the float range"},
        {"[RectTransform: {pivot: [3.5e38, 0]}]",
         "t.yaml:3:42: RectTransform.pivot: expected a finite number, "
         "got 3.5e38 (beyond the float range)"},
        {"[Image: {color: [1, -.inf, 0]}]", "t.yaml:3:37: Image.color: expected a finite"},
        {"[Image: {fillAmount: .NaN}]", "t.yaml:3:38: Image.fillAmount: expected a finite"},
    };
    TestWorld w;
    const size_t live = platform::HandleTable::liveCount();
    for (const auto& c : cases) {
        const std::string text = std::string("objects:\n  - name: A\n    components: ") + c.components + "\n";
        auto err = w.tryLoadYaml(text, "t.yaml");
        ASSERT_TRUE(err) << text;
        EXPECT_NE(err->find(c.error), std::string::npos) << *err;
        EXPECT_EQ(platform::HandleTable::liveCount(), live);
    }
    // A field declared to take them does.
    platform::Registry::instance().component<NonFiniteProbe>("NonFiniteProbe");
    EXPECT_FALSE(
        w.tryLoadYaml("objects:\n  - name: P\n    components: [NonFiniteProbe: {limit: .inf}]\n", "t.yaml"));
    auto* probe = platform::find("P")->getComponent<NonFiniteProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(std::isinf(probe->limit));
    // Both fields get .nan, but only speed may be named in the error, since limit accepts it.
    auto err = w.tryLoadYaml(
        "objects:\n  - name: P\n    components: [NonFiniteProbe: {limit: .nan, speed: .nan}]\n", "t.yaml");
    ASSERT_TRUE(err);
    EXPECT_NE(err->find("NonFiniteProbe.speed: expected a finite number"), std::string::npos) << *err;
    // The largest float is still a float.
    EXPECT_FALSE(
        w.tryLoadYaml("objects:\n  - name: A\n    components: [RectTransform: {sizeDelta: [3.4e38, "
                      "-3.4e38]}]\n",
                      "t.yaml"));
}

TEST(HostileContent, AnEmptySceneFileIsRefusedAndAnEmptyLaunchSceneSaysSo) {
    TestWorld w;
    auto err = w->loadSceneFile(sourcePath("tests/fixtures/hostile/empty.yaml"));
    ASSERT_TRUE(err);
    EXPECT_NE(err->find("empty.yaml:1:1: an empty scene file"), std::string::npos) << *err;

    testing_support::TempDir dir;
    write(dir.file("scenes.yaml"), "scenes: [Launch]\n");
    // A file holding only a comment has no content to point at, so the error is expected at 1:1,
    // as for the empty file above.
    write(dir.file("scenes/Launch.yaml"), "# nothing here\n");
    int code = 0;
    const std::string out = runBinary("play --seconds 1 --save :memory: --content " + dir.path(), code);
    EXPECT_NE(code, 0) << out;
    EXPECT_NE(out.find("scenes/Launch.yaml:1:1: an empty scene file"), std::string::npos) << out;
}

TEST(HostileContent, AnErrorInASharedTemplateIsReportedOnce) {
    testing_support::TempDir dir;
    std::string list = "scenes: [";
    // Builds "scenes: [S0, S1, ..., S14]" along with one file per scene, all 15 using the same
    // template, so an error repeated for each use would be counted 15 times.
    for (int i = 0; i < 15; ++i) {
        const std::string name = "S" + std::to_string(i);
        list += (i ? ", " : "") + name;
        write(dir.file("scenes/" + name + ".yaml"), "objects:\n  - template: Shared\n");
    }
    write(dir.file("scenes.yaml"), list + "]\n");
    write(dir.file("templates/Shared.yaml"), "name: Shared\ncomponents: [NoSuchThing]\n");
    int code = 0;
    const std::string out = runBinary("check --content " + dir.path(), code);
    EXPECT_EQ(code, 1) << out;
    // The exact count matters: 0 would mean the error was lost, and more than 1 that it was
    // repeated for other scenes using the template.
    EXPECT_EQ(count(out, "unknown component \"NoSuchThing\""), 1u) << out;
}

// Every refusal names the file and line that caused it: the scene list's entry for a scene file
// that is not there, the include of a part that leads out of the content folder, the `file:` of a
// scenario whose name the system cannot take.
TEST(HostileContent, RefusalsAreToldWhereTheCauseIsWritten) {
    testing_support::TempDir dir;
    const std::string content = dir.file("content");
    write(content + "/scenes.yaml", "scenes:\n  - Home\n  - Gone\n  - Odd\n");
    write(content + "/scenes/Home.yaml", "objects:\n  - include: Out\n");
    write(content + "/scenes/Odd.yaml", "objects: []\n\"\\e[2J\\x85\": 1\n");
    write(dir.file("elsewhere/Out.yaml"), "name: Out\n");
    std::filesystem::create_directories(content + "/parts");
    std::filesystem::create_symlink(dir.file("elsewhere/Out.yaml"), content + "/parts/Out.yaml");
    int code = 0;
    const std::string out = runBinary("check --content " + content, code);
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find(content + "/scenes.yaml:3:5: scene \"Gone\": scenes/Gone.yaml: cannot read file"),
              std::string::npos)
        << out;
    EXPECT_NE(
        out.find(content +
                 "/scenes/Home.yaml:2:14: include: scene part \"Out\": \"parts/Out.yaml\" leaves the content "
                 "folder"),
        std::string::npos)
        << out;
    // Control characters of the file come out as escapes.
    EXPECT_NE(out.find("Odd.yaml:2:1: unknown key \"\\x1B[2J\\u0085\""), std::string::npos) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;

    const std::string scenario = dir.file("long.yaml");
    write(scenario, "file: " + std::string(300, 'x') + ".yaml\nsteps: []\n");
    const std::string ran = runBinary("run " + scenario, code);
    EXPECT_EQ(code, 1) << ran;
    EXPECT_NE(ran.find(scenario + ":1:7: "), std::string::npos) << ran;
    EXPECT_NE(ran.find("File name too long"), std::string::npos) << ran;
    EXPECT_EQ(ran.find("filesystem error"), std::string::npos) << ran;
}

// A chain of 8000 shared templates, each made from the next: `check` refuses each file where the
// chain goes too deep, and does not run out of stack.
TEST(HostileContent, ALongChainOfTemplatesIsRefusedWhereItGoesTooDeep) {
    testing_support::TempDir dir;
    constexpr int kLinks = 8000;
    for (int k = 0; k < kLinks; ++k)
        write(dir.file("templates/t" + std::to_string(k) + ".yaml"),
              "name: T" + std::to_string(k) + "\n" +
                  (k + 1 < kLinks ? "template: t" + std::to_string(k + 1) + "\n" : "") +
                  "components: [Camera]\n");
    int code = 0;
    const std::string out = runBinary("check --content " + dir.path(), code);
    EXPECT_EQ(code, 1) << out.substr(0, 2000);
    EXPECT_NE(out.find("8000 files checked, 7968 with errors"), std::string::npos)
        << out.substr(out.size() - 500);
    EXPECT_NE(out.find(dir.file("templates/t32.yaml") +
                       ":2:11: template \"t33\" goes past 32 templates inside templates (the chain starts at "
                       "\"t1\")"),
              std::string::npos)
        << out.substr(0, 2000);
}

// Templates of two copies of templates of two copies of ... would stand for 2^30 objects: the scene is
// refused at the copy that passes the limit.
TEST(HostileContent, TemplatesThatMultiplyAreRefusedAtTheCopyThatPassesTheLimit) {
    std::string text = "templates:\n  - {name: L0}\n";
    for (int k = 1; k <= 30; ++k)
        text += "  - {name: L" + std::to_string(k) + ", children: [{template: L" + std::to_string(k - 1) +
                "}, {template: L" + std::to_string(k - 1) + "}]}\n";
    text += "objects:\n  - template: L30\n";
    TestWorld w;
    const size_t live = platform::HandleTable::liveCount();
    const auto err = w.tryLoadYaml(text, "many.yaml");
    ASSERT_TRUE(err);
    EXPECT_NE(err->find("many.yaml:"), std::string::npos) << *err;
    EXPECT_NE(err->find("takes the copies of templates in this scene past 100000 objects"), std::string::npos)
        << *err;
    EXPECT_EQ(platform::HandleTable::liveCount(), live);
}

// `run --save` shows what the save said while it opened (here: not a store, moved aside).
TEST(HostileContent, RunOnASaveShowsWhatTheSaveSaidAsItOpened) {
    testing_support::TempDir dir;
    const std::string save = dir.file("progress.sqlite");
    write(save, "this is not a save\x1b[2J\n");
    int code = 0;
    const std::string out =
        runBinary("run " + sourcePath("tests/scenarios/launch.yaml") + " --save " + save, code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("log: SqliteStore: " + save + " is not a readable store"), std::string::npos) << out;
}
