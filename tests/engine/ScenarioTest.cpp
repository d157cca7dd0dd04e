/*
 * Runs short YAML scenarios through ScenarioRunner and checks what comes back: whether the run
 * passed, the failure text and the trace. A probe behaviour gives the scenarios fields,
 * operations, statics, a log line and a pref to act on. Helpers write each body to a temporary
 * file, register the probe and run the file against the fixture content. The passing bodies check
 * steps and expectations by their effects. The failing ones match parts of the message, often with
 * its line and column, so editing the text of a body can shift the place a test looks for.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Scenario.h"
#include "engine/SqliteStore.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/store/Prefs.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

using namespace platform;

namespace {

// A behaviour with a bit of everything a scenario can reach.
struct ScnProbe : Behaviour {
    // Add accumulates into this and Name overwrites it, so the order of calls in a scenario
    // decides the value it sees.
    int32_t count = 0;
    bool flag = false;
    std::string label;
    // update() uses this without a null check, so the scene must bind it before Hit is set. The
    // first test reads it back as Canvas/Panel.
    Ref<GameObject> panel;
    // A one-shot trigger shared by all probes: a scenario sets it, and the next update() to see it
    // clears it. One set therefore gives one hit, however many frames follow.
    static inline bool Hit = false;
    // Numbers the log lines, so it has to start each run at 0. The trace test hits once in each of
    // two runs in one process and expects equal traces, which a leftover count would break with
    // "hit 2".
    static inline int32_t Total = 0;

    // One hit leaves a mark in several places a scenario can check. With Cash at 100, the first
    // hit makes Total 1, logs "hit 1", raises Cash to 200 and shows the panel. Total goes up
    // before the log line is built, so numbering starts at 1.
    void update() override {
        if (Hit) {
            Hit = false;
            ++Total;
            log("hit " + std::to_string(Total));
            Prefs::addInt("Cash", 100);
            panel->setActive(true);
        }
    }
    // Doubling shows that the operation really ran with its argument, not that the argument was
    // just stored: 3 gives 6. The cast drops any fraction, so 1.3 would add 2.
    void Add(float n) { count += static_cast<int32_t>(n * 2); }
    // Nearly stopped but not zero. The first test expects this same value back, so a check that
    // rounded small scales to 0 would fail there.
    void Pause() { Time::setTimeScale(0.00001f); }
    // Puts a random draw into the log, and so into the trace, where the seed's effect can be
    // compared between runs.
    void Roll() { log("roll " + std::to_string(Random::range(0, 1000))); }
    void Name(const std::string& text, int32_t times) {
        label = text;
        count = times;
    }
    // The strings here are the names scenario files use, as in Canvas/Manager.Add or ScnProbe.Hit,
    // so renaming one means changing the YAML bodies too. The last argument of each statics() call
    // matches the member's initializer; keep the two the same.
    static void reflect(Reflect<ScnProbe>& r) {
        r.field("count", &ScnProbe::count)
            .field("flag", &ScnProbe::flag)
            .field("label", &ScnProbe::label)
            .field("panel", &ScnProbe::panel)
            .op("Add", &ScnProbe::Add)
            .op("Pause", &ScnProbe::Pause)
            .op("Roll", &ScnProbe::Roll)
            .op("Name", &ScnProbe::Name)
            .statics("Hit", &ScnProbe::Hit, false)
            .statics("Total", &ScnProbe::Total, 0);
    }
};

// The same name gives the same path and replaces the earlier text, which the tests that reuse a
// name in a loop or for a second run rely on. The file name prefix is also part of the failure
// messages the tests look for.
std::string writeScenario(const std::string& name, const std::string& body) {
    // One folder per test process, so that runs side by side never share a file.
    static const testing_support::TempDir dir;
    const std::string path = dir.file("streetline-scenario-" + name + ".yaml");
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // runner opens the path.
    std::ofstream(path) << body;
    return path;
}

// Registers the probe before the run, because the scene is loaded inside run() and refers to it by
// name. Tests that need a save path or a frame budget build their own Options and must register it
// themselves.
engine::ScenarioResult runText(const std::string& name, const std::string& body) {
    Registry::instance().component<ScnProbe>("ScnProbe");
    engine::ScenarioRunner::Options o;
    o.contentRoot = testing_support::sourcePath("tests/fixtures");
    return engine::ScenarioRunner::run(writeScenario(name, body), o);
}

const std::string kStart = "file: " + testing_support::sourcePath("tests/fixtures/scenes/probe.yaml") + "\n";

}  // namespace

// The label "start" comes from the scene, since the probe's own default is empty. The first two
// frames pass with Hit false, so nothing has changed when the first expectations run. The closing
// nolog names "hit 1", which was logged earlier and already matched, so it passes only if the
// check leaves out lines from before that point.
TEST(Scenario, EveryStepAndExpectationOfTheCore) {
    auto r = runText("all", kStart + R"(
prefs: {Cash: 100}
steps:
  - frames: 2
  - expect:
      field: {Canvas/Manager.label: start, Canvas/Manager/ScnProbe.count: 0}
      active: {Canvas/Panel: false}
      static: {ScnProbe.Total: 0}
  - call: {op: Canvas/Manager.Add, arg: 3}
  - set: {ScnProbe.Hit: true, Canvas/Manager.flag: true}
  - frames: 1
  - expect:
      field: {Canvas/Manager.count: 6, Canvas/Manager.flag: true, Canvas/Manager.panel: Canvas/Panel}
      static: {ScnProbe.Total: 1, ScnProbe.Hit: false}
      log: [hit 1]
      prefs: {Cash: 200}
      active: {Canvas/Panel: true}
      scene: Probe
  - call: {op: Canvas/Manager.Name, args: [busy, 4]}
  - expect: {field: {Canvas/Manager.label: busy, Canvas/Manager.count: 4}}
  - call: Canvas/Manager.Pause
  - expect: {timeScale: 0.00001, nolog: [hit 1]}
)");
    EXPECT_TRUE(r.passed) << r.failure;
}

// Each case breaks one thing and gives the part of the message that must report it. Steps are
// numbered from 1, so a failing expect after one frames step is "step 2". In logCount, a single
// hit logs "hit 1" once, against the two it asks for.
TEST(Scenario, FailuresNameTheFileTheStepAndWhatWasSeen) {
    struct Case {
        const char* name;
        std::string steps;
        std::string expected;
    } cases[] = {
        {"prefs", "  - expect: {prefs: {Cash: 5}}\n",
         "step 1 (expect): prefs Cash: expected 5, saw 100 (int)"},
        {"field", "  - expect: {field: {Canvas/Manager.label: other}}\n",
         "field Canvas/Manager.label: expected other, saw \"start\""},
        {"active", "  - expect: {active: {Canvas/Panel: true}}\n",
         "active Canvas/Panel: expected true, saw false"},
        {"log", "  - frames: 1\n  - expect: {log: [never]}\n",
         "step 2 (expect): log: expected the line \"never\""},
        {"scene", "  - expect: {scene: Elsewhere}\n", "scene: expected Elsewhere, saw Probe"},
        {"static", "  - expect: {static: {ScnProbe.Total: 3}}\n", "static ScnProbe.Total: expected 3, saw 0"},
        {"nopath", "  - call: Nowhere.Add\n", "step 1 (call): no object at path \"Nowhere\""},
        {"noop", "  - call: Canvas/Manager.Missing\n", "has an operation \"Missing\""},
        {"badarg", "  - call: {op: Canvas/Manager.Add, arg: [1]}\n", "expected a number"},
        {"unknown", "  - jump: 3\n", "step 1 (jump): unknown step \"jump\""},
        {"arity", "  - call: {op: Canvas/Manager.Name, arg: x}\n", "Name takes 2 argument(s): args: [...]"},
        {"badkey", "  - key: NotAKey\n", "key: unknown key NotAKey"},
        {"exists", "  - expect: {exists: {Canvas/Panel: false}}\n",
         "exists Canvas/Panel: expected false, saw true"},
        {"destroyed", "  - destroy: Canvas/Panel\n  - expect: {exists: {Canvas/Panel: true}}\n",
         "step 2 (expect): exists Canvas/Panel: expected true, saw false"},
        {"logCount", "  - set: {ScnProbe.Hit: true}\n  - frames: 1\n  - expect: {logCount: {hit 1: 2}}\n",
         "logCount \"hit 1\": expected 2, saw 1"},
        {"playing", "  - expect: {playing: {Canvas: true}}\n", "playing: Canvas has no AudioSource"},
        {"prefsStep", "  - prefs: {Cash: 7}\n  - expect: {prefs: {Cash: 100}}\n",
         "expected 100, saw 7 (int)"},
        {"timeScaleStep", "  - timeScale: 2\n  - expect: {timeScale: 1}\n", "timeScale: expected 1, saw 2"},
        {"screen", "  - screen: [1920, 0]\n", "screen: expected [width, height] in pixels, 1 to 16384"},
        {"budget", "  - frames: 5000\n", "ran past its budget of 1000 frames"},
    };
    for (const auto& c : cases) {
        Registry::instance().component<ScnProbe>("ScnProbe");
        engine::ScenarioRunner::Options o;
        o.contentRoot = testing_support::sourcePath("tests/fixtures");
        // Low enough for the budget case, which asks for 5000 frames, to be stopped early; the
        // other cases play one frame at most.
        o.frameBudget = 1000;
        auto r = engine::ScenarioRunner::run(
            writeScenario(std::string("fail-") + c.name, kStart + "prefs: {Cash: 100}\nsteps:\n" + c.steps),
            o);
        EXPECT_FALSE(r.passed) << c.name;
        // The slash before the name and the colon after .yaml check that the message gives the
        // file's path followed by a position.
        EXPECT_NE(r.failure.find("/streetline-scenario-fail-" + std::string(c.name) + ".yaml:"),
                  std::string::npos)
            << r.failure;
        EXPECT_NE(r.failure.find(c.expected), std::string::npos) << c.name << ": " << r.failure;
    }
}

// An expected NaN or infinity would match anything (or nothing): refused where it is written.
TEST(Scenario, NonFiniteExpectedValuesAreRefused) {
    // 1e39 is finite as written but beyond the largest float, about 3.4e38, so it has to be
    // refused as well as the literal .nan and .inf.
    const char* expectations[] = {
        "{field: {Canvas/Manager.count: .nan}}",  // an int field: not a number at all
        "{prefs: {Cash: .nan}}",
        "{prefs: {Energy: .inf}}",
        "{timeScale: .nan}",
        "{timeScale: 1e39}",
        "{fill: {Canvas/Panel: .nan}}",
    };
    for (const char* e : expectations) {
        auto r = runText("nan", kStart + "steps:\n  - expect: " + e + "\n");
        EXPECT_FALSE(r.passed) << e;
        EXPECT_NE(r.failure.find("streetline-scenario-nan.yaml:3:"), std::string::npos) << r.failure;
        EXPECT_TRUE(r.failure.find("finite") != std::string::npos ||
                    r.failure.find("expected a whole number") != std::string::npos)
            << e << ": " << r.failure;
    }
}

// The hit takes Cash from 100 to 200 during the run, and the value is then read back through a
// separately opened store. The folder is declared first so that it outlives that store.
TEST(Scenario, AScenarioCanPlayOnARealSaveFile) {
    testing_support::TempDir dir;
    const std::string save = dir.file("progress.sqlite");
    Registry::instance().component<ScnProbe>("ScnProbe");
    engine::ScenarioRunner::Options o;
    o.contentRoot = testing_support::sourcePath("tests/fixtures");
    o.savePath = save;
    auto r = engine::ScenarioRunner::run(
        writeScenario("save", kStart +
                                  "prefs: {Cash: 100}\nsteps:\n  - set: {ScnProbe.Hit: true}\n  - frames: 1\n"
                                  "  - expect: {prefs: {Cash: 200}}\n"),
        o);
    ASSERT_TRUE(r.passed) << r.failure;
    // The file holds what the run wrote, on its own (no log beside it after the run).
    EXPECT_FALSE(std::filesystem::exists(save + "-wal"));
    auto store = engine::SqliteStore::open(save);
    EXPECT_EQ(store->getInt("Cash"), 200);
}

// The three files fail at different stages: the first is not valid YAML, the second parses but
// names no start, and the third names a scene that cannot be loaded.
TEST(Scenario, BadScenarioFilesAreRefusedWithTheirPlace) {
    auto r = runText("syntax", "scene: [unclosed\n");
    EXPECT_FALSE(r.passed);
    EXPECT_NE(r.failure.find("streetline-scenario-syntax.yaml:"), std::string::npos) << r.failure;
    r = runText("nostart", "steps: []\n");
    EXPECT_NE(r.failure.find("starts from `scene:`"), std::string::npos) << r.failure;
    r = runText("noscene", "scene: NotInTheList\nsteps: []\n");
    EXPECT_NE(r.failure.find("the scene did not load: no scene \"NotInTheList\""), std::string::npos)
        << r.failure;
}

TEST(Scenario, TheSameScenarioGivesTheSameTraceTwice) {
    const std::string body = kStart + R"(
seed: 11
steps:
  - call: Canvas/Manager.Roll
  - seconds: 0.5
  - call: Canvas/Manager.Roll
  - set: {ScnProbe.Hit: true}
  - frames: 2
  - call: Canvas/Manager.Roll
)";
    auto a = runText("trace", body);
    auto b = runText("trace", body);
    ASSERT_TRUE(a.passed) << a.failure;
    EXPECT_EQ(a.trace, b.trace);
    // Two empty traces would also be equal, so this makes sure all three rolls were really
    // recorded.
    size_t rolls = 0;
    for (const auto& l : a.trace) rolls += l.find("log: roll ") != std::string::npos;
    EXPECT_EQ(rolls, 3u);
    // Another seed gives other numbers.
    std::string other = body;
    // The 8 is the length of "seed: 11"; a longer seed in the body needs a new count here.
    other.replace(other.find("seed: 11"), 8, "seed: 12");
    auto c = runText("trace2", other);
    EXPECT_NE(a.trace, c.trace);
}

// `paths:` names a path once; a step or an expectation uses it as `$name`, alone or with more of
// the path after it. The trace shows the paths in full: the same as written without aliases.
TEST(Scenario, PathAliasesStandForTheirPaths) {
    const std::string plain = kStart + R"(
steps:
  - call: {op: Canvas/Manager.Add, arg: 3}
  - frames: 1
  - expect: {field: {Canvas/Manager.count: 6, Canvas/Manager/ScnProbe.label: start}, active: {Canvas/Panel: false}}
  - prefs: {Note: "$5"}
  - expect: {prefs: {Note: "$5"}}
)";
    // An alias may build on one named before it, as mgr does on canvas. The pref value "$5" has to
    // stay plain text in both versions. The two files differ in name, and the steps here sit one
    // line lower, so equal traces also require that a trace holds neither file names nor line
    // numbers.
    const std::string aliased = kStart + R"(
paths: {canvas: Canvas, mgr: $canvas/Manager, panel: "Canvas/Panel"}
steps:
  - call: {op: $mgr.Add, arg: 3}
  - frames: 1
  - expect: {field: {$mgr.count: 6, $mgr/ScnProbe.label: start}, active: {$panel: false}}
  - prefs: {Note: "$5"}
  - expect: {prefs: {Note: "$5"}}
)";
    auto a = runText("alias-plain", plain);
    auto b = runText("alias-named", aliased);
    ASSERT_TRUE(a.passed) << a.failure;
    ASSERT_TRUE(b.passed) << b.failure;
    EXPECT_EQ(a.trace, b.trace);
}

// Aliases are resolved in the order written, so in "later" b is still unknown when a uses it, and
// the message says no paths are named yet. In "glued" the whole of mgrAdd is read as the name,
// with no fallback to the known mgr. Columns count from 1: in "unknown", ten characters precede
// the $, which gives 5:11.
TEST(Scenario, AnUnknownPathAliasIsRefusedAtItsPlace) {
    struct Case {
        const char* name;
        std::string body;
        std::string expected;
    } cases[] = {
        {"unknown", "paths: {mgr: Canvas/Manager}\nsteps:\n  - frames: 1\n  - call: $manager.Add\n",
         ".yaml:5:11: unknown path alias \"$manager\" (paths: mgr)"},
        {"none", "steps:\n  - expect: {active: {$panel: true}}\n",
         ".yaml:3:23: unknown path alias \"$panel\" (the scenario names no paths)"},
        {"later", "paths: {a: $b/X, b: Canvas}\nsteps: []\n",
         ".yaml:2:12: unknown path alias \"$b\" (the scenario"},
        {"glued", "paths: {mgr: Canvas/Manager}\nsteps:\n  - call: $mgrAdd\n",
         "unknown path alias \"$mgrAdd\""},
        {"ends", "paths: {mgr: Canvas/Manager}\nsteps:\n  - call: $mgr-x.Add\n",
         "a path alias ends at / or ."},
        {"badname", "paths: {my-path: Canvas}\nsteps: []\n", ".yaml:2:9: paths: an alias name is"},
    };
    for (const auto& c : cases) {
        auto r = runText(std::string("alias-") + c.name, kStart + c.body);
        EXPECT_FALSE(r.passed) << c.name;
        EXPECT_NE(r.failure.find(c.expected), std::string::npos) << c.name << ": " << r.failure;
    }
}
