// The frame loop, timed calls, routines, refs, copies and scene loads, end to end.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/Time.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TempDir;
using testing_support::TestWorld;

namespace {

// One list shared by all recorders, so hooks of different objects land in the order they ran. It
// outlives any one world, so a test clears it before relying on its contents.
std::vector<std::string>& trace() {
    static std::vector<std::string> t;
    return t;
}

// Records every hook it gets as "name.hook".
struct Recorder : Behaviour {
    // Both flags are one-shot orders that a scene file can set. They default to false, so the
    // object spawned in update does not spawn another in turn.
    bool spawnInUpdate = false;
    bool destroyOtherInUpdate = false;
    Ref<GameObject> other;
    void note(const char* hook) { trace().push_back(gameObject().name() + "." + hook); }
    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override {
        note("start");
        // A delay of zero still does not run Timed inside start: the call waits for the timed-call
        // stage, after the updates of the same frame.
        invoke(&Recorder::Timed, 0.0f);
    }
    void fixedUpdate() override { note("fixedUpdate"); }
    void update() override {
        note("update");
        if (spawnInUpdate) {
            spawnInUpdate = false;
            GameObject& s = GameObject::create("Spawned");
            s.addComponent<Recorder>();
        }
        if (destroyOtherInUpdate) {
            destroyOtherInUpdate = false;
            // A scene that raises this flag must also set other, because an empty ref throws when
            // dereferenced.
            destroy(*other);
        }
    }
    void lateUpdate() override { note("lateUpdate"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }
    void Timed() { note("timed"); }
    static void reflect(Reflect<Recorder>& r) {
        r.field("spawnInUpdate", &Recorder::spawnInUpdate)
            .field("destroyOtherInUpdate", &Recorder::destroyOtherInUpdate)
            .field("other", &Recorder::other)
            .op("Timed", &Recorder::Timed);
    }
};

// The two counters are separate so that a test can give a timed call and a routine the same delay
// and check that both come due together.
struct Ticker : Behaviour {
    int calls = 0, resumes = 0;
    void Tick() { ++calls; }
    // The increment sits after the co_await, so resumes changes only once the wait is over. The
    // coroutine reaches the counter through this and does not keep the component alive.
    Routine Wait(float s) {
        co_await waitSeconds(s);
        ++resumes;
    }
    static void reflect(Reflect<Ticker>& r) { r.op("Tick", &Ticker::Tick); }
};

struct Needy : Behaviour {
    Ref<GameObject> target;
    // Counted after the dereference, so it tells how many updates got past the target rather than
    // how many began.
    int reached = 0;
    void update() override {
        target->setActive(true);  // throws while target is empty
        ++reached;
    }
    static void reflect(Reflect<Needy>& r) { r.field("target", &Needy::target); }
};

struct Counter2 : Behaviour {
    int updates = 0;
    void update() override { ++updates; }
};

// Holds one ref for each case a copy must tell apart: an object inside the copied tree, a
// component inside it, and an object outside it.
struct Holder : Behaviour {
    Ref<GameObject> inner;
    Ref<Holder> self;
    Ref<GameObject> outside;
    static void reflect(Reflect<Holder>& r) {
        r.field("inner", &Holder::inner).field("self", &Holder::self).field("outside", &Holder::outside);
    }
};

// Each Core test calls this first, so a test can run alone or in any order, and registering the
// same names again has to be harmless. These strings are the names that scene files and log lines
// use for the types.
void registerTypes() {
    auto& r = Registry::instance();
    r.component<Recorder>("CoreRecorder");
    r.component<Ticker>("CoreTicker");
    r.component<Needy>("CoreNeedy");
    r.component<Counter2>("CoreCounter");
    r.component<Holder>("CoreHolder");
}

}  // namespace

TEST(Core, FrameOrderOverTwoFramesWithASpawnAndADestroy) {
    registerTypes();
    trace().clear();
    TestWorld w;
    // A names B before B appears in the file, so refs can only be resolved once the objects of the
    // scene exist.
    w.loadYaml(R"(
objects:
  - name: A
    components: [{CoreRecorder: {spawnInUpdate: true, destroyOtherInUpdate: true, other: B}}]
  - name: B
    components: [CoreRecorder]
)");
    // Loading runs awake and onEnable object by object; start waits for the first frame.
    EXPECT_EQ(trace(), (std::vector<std::string>{"A.awake", "A.onEnable", "B.awake", "B.onEnable"}));
    trace().clear();
    w->setFixedDeltaTime(1.0f / 60.0f);  // one physics step per frame
    w.frames(1);
    // B is destroyed during A.update yet still gets its update, timed call and lateUpdate, since
    // the destroy takes effect at the end of the frame. Spawned gets no update here because its
    // start has not run.
    EXPECT_EQ(trace(),
              (std::vector<std::string>{
                  "A.start", "B.start",              // 3 start
                  "A.fixedUpdate", "B.fixedUpdate",  // 4 physics
                  "A.update",                        // 5: A spawns (awake + onEnable at once), destroys B
                  "Spawned.awake", "Spawned.onEnable", "B.update", "A.timed", "B.timed",  // 6 timed calls
                  "A.lateUpdate", "B.lateUpdate",  // 8 (the spawn has not started: no late frame yet)
                  "B.onDisable", "B.onDestroy",    // 10 end of frame
              }));
    trace().clear();
    w.frames(1);
    // Spawned catches up with its start before anything else. A has no timed entry, as its call
    // was queued once, in start, and has already run.
    EXPECT_EQ(trace(), (std::vector<std::string>{"Spawned.start", "A.fixedUpdate", "Spawned.fixedUpdate",
                                                 "A.update", "Spawned.update", "Spawned.timed",
                                                 "A.lateUpdate", "Spawned.lateUpdate"}));
}

TEST(Core, TimedCallsAndRoutinesStretchWithTimeScaleAndStopAtZero) {
    registerTypes();
    TestWorld w;
    auto& t = w.object("T").addComponent<Ticker>();
    Time::setTimeScale(0.1f);
    t.invoke(&Ticker::Tick, 1.0f);
    t.startRoutine(t.Wait(1.0f));
    // 9.8 real seconds at scale 0.1 are 0.98 scaled seconds, just short of the 1.0 both are
    // waiting for.
    w.seconds(9.8f);
    EXPECT_EQ(t.calls, 0);
    EXPECT_EQ(t.resumes, 0);
    // The total is now 10.1 real seconds, or 1.01 scaled, so both have come due, once each.
    w.seconds(0.3f);
    EXPECT_EQ(t.calls, 1);
    EXPECT_EQ(t.resumes, 1);

    Time::setTimeScale(0.0f);
    t.invoke("Tick", 0.01f);
    t.startRoutine(t.Wait(0.01f));
    // Physics steps are compared as well, because a zero scale has to stop the simulation along
    // with the timers.
    const uint64_t steps = w->timeState().physicsSteps;
    w.seconds(30.0f);
    EXPECT_EQ(t.calls, 1);
    EXPECT_EQ(t.resumes, 1);
    EXPECT_EQ(w->timeState().physicsSteps, steps);
    // The call is held, not dropped, while time stands still.
    EXPECT_TRUE(t.isInvoking("Tick"));
    Time::setTimeScale(1.0f);
    // At full scale two frames cover the 0.01 second delay, so the held call and routine both
    // finish.
    w.frames(2);
    EXPECT_EQ(t.calls, 2);
    EXPECT_EQ(t.resumes, 2);
}

TEST(Core, CancelByNameAndByOperationAreTheSameCall) {
    registerTypes();
    TestWorld w;
    auto& t = w.object("T").addComponent<Ticker>();
    t.invokeRepeating(&Ticker::Tick, 0.1f, 0.1f);
    EXPECT_TRUE(t.isInvoking("Tick"));
    // The calls come at 0.1, 0.2 and 0.3 seconds. Stopping at 0.35 keeps the check away from the
    // moment a call is due.
    w.seconds(0.35f);
    EXPECT_EQ(t.calls, 3);
    t.cancelInvoke("Tick");
    EXPECT_FALSE(t.isInvoking(&Ticker::Tick));
    w.seconds(1.0f);
    EXPECT_EQ(t.calls, 3);

    // The other way round: queued by name, cancelled by member pointer. The count staying at 3
    // shows that both forms reach the same entry.
    t.invoke("Tick", 0.5f);
    t.cancelInvoke(&Ticker::Tick);
    // An unknown name does not throw. It leaves one log line, counted below, and calls nothing.
    t.invoke("Missing", 0.1f);
    w.seconds(1.0f);
    EXPECT_EQ(t.calls, 3);
    int missing = 0;
    for (const auto& l : w.log()) missing += l.find("no operation \"Missing\"") != std::string::npos;
    EXPECT_EQ(missing, 1);
}

TEST(Core, AMissingReferenceStopsOnlyItsOwnStep) {
    registerTypes();
    TestWorld w;
    auto& needy = w.object("Needy").addComponent<Needy>();
    auto& counter = w.object("Counter").addComponent<Counter2>();
    w.frames(3);
    EXPECT_EQ(needy.reached, 0);
    // The exception from Needy is caught around its own step, so the counter still gets an update
    // in each of the three frames.
    EXPECT_EQ(counter.updates, 3);
    int lines = 0;
    for (const auto& l : w.log())
        if (l.find("Needy: CoreNeedy.update: missing reference") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 3);  // one line per failed step
    // Three failed steps have not switched the component off: once the ref is filled, the next
    // update goes through.
    needy.target = &w.object("Target");
    w.frames(1);
    EXPECT_EQ(needy.reached, 1);
}

TEST(Core, RefsEmptyAtTheEndOfTheFrameOfADestroy) {
    registerTypes();
    TestWorld w;
    GameObject& o = w.object("Doomed");
    auto& c = o.addComponent<Counter2>();
    // One ref to the object and one to its component, as destroying the object has to empty both.
    // The plain references o and c cannot tell that this happened, so only the refs are asked
    // afterwards.
    Ref<GameObject> ro(o);
    Ref<Counter2> rc(c);
    destroy(o);
    EXPECT_TRUE(ro);  // still there until the end of the frame
    w.frames(1);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rc);
    // assigned() stays true after the target is gone, which tells a ref that lost its object from
    // one that was never set.
    EXPECT_TRUE(ro.assigned());
    EXPECT_THROW(ro->name(), MissingReference);
    EXPECT_EQ(find("Doomed"), nullptr);
}

TEST(Core, InstantiateRemapsRefsInsideTheCopy) {
    registerTypes();
    TestWorld w;
    // self is given as an object path, Car, but its type is a component ref, so it resolves to the
    // Holder on that object. Wheel starts inactive and must still be found by path.
    w.loadYaml(R"(
objects:
  - name: World
templates:
  - name: Car
    tag: OpponentCar
    components: [{CoreHolder: {inner: Car/Wheel, self: Car, outside: null}}]
    children:
      - name: Wheel
        active: false
)");
    const Template* tpl = w->findTemplate("Car");
    ASSERT_TRUE(tpl);
    EXPECT_EQ(findWithTag("OpponentCar"), nullptr);  // templates are never found
    GameObject& a = instantiate(*tpl, {1, 2, 3}, Quaternion::identity());
    auto* ha = a.getComponent<Holder>();
    // The ref has to point at this copy's own wheel, not at the template's.
    EXPECT_EQ(ha->inner.get(), &a.transform().child(0).gameObject());
    EXPECT_EQ(ha->self.get(), ha);
    EXPECT_FALSE(ha->inner->activeSelf());
    EXPECT_EQ(a.tag(), "OpponentCar");
    EXPECT_EQ(a.transform().position(), (Vector3{1, 2, 3}));
    // Gives the first copy a ref that leaves its tree, so that copying it tests remapped and kept
    // refs together.
    ha->outside = find("World");
    GameObject& b = instantiate(a);
    auto* hb = b.getComponent<Holder>();
    EXPECT_EQ(hb->inner.get(), &b.transform().child(0).gameObject());
    EXPECT_EQ(hb->self.get(), hb);
    EXPECT_EQ(hb->outside.get(), find("World"));  // outside the copy: kept
    EXPECT_EQ(findAllWithTag("OpponentCar").size(), 2u);
}

namespace {
// A content folder with three scenes, one of them broken.
struct ContentFixture {
    // The tests declare this fixture before their world, so it is destroyed after the world that
    // reads from the folder.
    TempDir dir;
    ContentFixture() {
        // The folder must exist first: an ofstream does not create directories, and a failed open
        // would pass silently here.
        std::filesystem::create_directories(dir.file("scenes"));
        // List order gives the scene numbers: Launch 0, Menu 1, Broken 2. Each temporary stream
        // closes at the end of its statement, so the text is on disk before anything loads it.
        std::ofstream(dir.file("scenes.yaml"))
            << "scenes:\n  - Launch\n  - {name: Menu, aliases: [menu]}\n  - Broken\n";
        std::ofstream(dir.file("scenes/Launch.yaml"))
            << "objects:\n  - name: L\n    components: [CoreTicker]\n";
        std::ofstream(dir.file("scenes/Menu.yaml")) << "objects:\n  - name: M\n";
        std::ofstream(dir.file("scenes/Broken.yaml"))
            << "objects:\n  - name: X\n    components:\n      - CoreHolder: {inner: Nowhere}\n";
    }
};
}  // namespace

TEST(Core, BackgroundLoadRisesOverFramesAndSwitchesOnlyWhenDone) {
    registerTypes();
    ContentFixture fx;
    TestWorld w(engine::Content::load(fx.dir.path()));
    // A false result means the load worked; a failed one returns an error.
    ASSERT_FALSE(w->loadSceneNow("Launch"));
    auto* ticker = find("L")->getComponent<Ticker>();
    // Ten seconds is far longer than the load may take, so this call and the routine are still
    // pending when the scene switches.
    ticker->invoke("Tick", 10.0f);
    ticker->startRoutine(ticker->Wait(10.0f));
    // Asks by the alias menu; the active scene is later reported under its listed name, Menu.
    auto op = SceneManager::loadSceneAsync("menu");
    std::vector<float> seen;
    while (!op->isDone()) {
        EXPECT_EQ(SceneManager::activeSceneName(), "Launch");
        EXPECT_LT(op->progress(), 1.0f);
        w.frames(1);
        seen.push_back(op->progress());
        // Ends the test after 20 frames instead of looping forever if the load never finishes.
        ASSERT_LT(seen.size(), 20u);
    }
    EXPECT_GE(seen.size(), 4u);
    // is_sorted accepts equal neighbours, so progress may pause for a frame but may not fall back.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    EXPECT_EQ(SceneManager::activeSceneIndex(), 1);
    EXPECT_EQ(find("L"), nullptr);
    EXPECT_EQ(w->pendingTimedCalls(), 0u);  // the old scene's timed calls and routines went

    SceneManager::loadScene(7);
    SceneManager::loadScene("Nowhere");
    w.frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    EXPECT_TRUE(w.logged("loadScene: no scene number 7 in the scene list (3 scenes)"));
    EXPECT_TRUE(w.logged("loadScene: no scene \"Nowhere\" in the scene list"));
}

TEST(Core, ABrokenSceneFileIsRefusedWholeWithItsPlace) {
    registerTypes();
    ContentFixture fx;
    TestWorld w(engine::Content::load(fx.dir.path()));
    ASSERT_FALSE(w->loadSceneNow("Menu"));
    // Taken with only Menu loaded. Each refused load below must return to this count, which shows
    // that nothing half-built stays alive.
    const size_t live = HandleTable::liveCount();
    SceneManager::loadScene("Broken");
    w.frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    EXPECT_TRUE(find("M"));
    EXPECT_EQ(find("X"), nullptr);
    EXPECT_EQ(HandleTable::liveCount(), live);
    EXPECT_TRUE(w.logged("scenes/Broken.yaml:4:29: CoreHolder.inner: no object at path \"Nowhere\""))
        << w.log().back();

    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"objects:\n  - name: A\n    components: [NoSuchThing]\n",
         "t.yaml:3:18: unknown component \"NoSuchThing\""},
        {"objects:\n  - name: A\n    components: [{CoreHolder: {colour: 1}}]\n",
         "t.yaml:3:32: CoreHolder has no field \"colour\""},
        {"objects:\n  - name: A\n    components: [{CoreRecorder: {spawnInUpdate: 3}}]\n",
         "t.yaml:3:49: CoreRecorder.spawnInUpdate: expected true or false"},
        {"objects:\n  - name: A\n    template: Nope\n", "t.yaml:3:15: unknown template \"Nope\""},
        {"objects:\n  - name: A\n    position: [0, .nan, 0]\n",
         "t.yaml:3:19: position: expected a finite number, got .nan"},
        {"objects:\n  - name: A\n    colour: red\n", "t.yaml:3:5: unknown object key \"colour\""},
        {"objects: [\n", "t.yaml:2:1:"},
    };
    for (const auto& c : cases) {
        auto err = w.tryLoadYaml(c.text, "t.yaml");
        ASSERT_TRUE(err) << c.text;
        // A substring search, so the last case can pin just the position of a syntax error and
        // leave the parser's wording open.
        EXPECT_NE(err->find(c.error), std::string::npos) << *err;
        EXPECT_EQ(HandleTable::liveCount(), live);
        EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    }
}

namespace {

// Text from files (key names, scene names, a save's rows) reaches log lines: its control characters
// come out as escapes, in the kept lines and at every sink, so a line cannot be split or drive the
// terminal that shows it.
TEST(Log, ControlCharactersAreEscapedInEveryLine) {
    struct Case {
        // A std::string rather than a char pointer, so that the case with a zero byte keeps all 8
        // of its bytes.
        std::string written;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"plain line", "plain line"},
        {"two\nlines", "two\\nlines"},
        {"tab\tand\rreturn", "tab\\tand\\rreturn"},
        {"\x1b[2J\x1b[31mred", "\\x1B[2J\\x1B[31mred"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7F"},
        {"c1 \xc2\x9b"
         "csi and \xc2\x85nel",
         "c1 \\u009Bcsi and \\u0085nel"},
        {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac kept", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac kept"},
    };
    std::vector<std::string> sunk;
    // The line arrives as a view, so the sink copies it into its own string to compare later.
    const int sink = Log::addSink([&sunk](std::string_view line) { sunk.emplace_back(line); });
    Log::clear();
    for (const Case& c : cases) log(c.written);
    // Removed before the first ASSERT, which may leave the test early: the sink refers to the
    // local sunk and must not outlive it.
    Log::removeSink(sink);
    // The sizes are checked first because the loop indexes both lists by case number.
    ASSERT_EQ(Log::lines().size(), cases.size());
    ASSERT_EQ(sunk.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(Log::lines()[i], cases[i].logged);
        EXPECT_EQ(sunk[i], cases[i].logged);
    }
}

}  // namespace
