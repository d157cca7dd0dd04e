// The order of the frame: hooks, physics steps, timed calls and routines over frames with spawns
// and destroys in the middle; frame time; determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

std::vector<std::string>& trace() {
    static std::vector<std::string> t;
    return t;
}

// Logs every hook as "Label.hook". On frame 1 the one with `spawn` set copies the template,
// adds a second recorder to its own object and destroys `victim`; on frame 2 it destroys the
// recorder it added.
struct FoRecorder : Behaviour {
    bool spawn = false;
    Ref<GameObject> victim;
    Template spawnTemplate;
    Ref<FoRecorder> added;

    virtual std::string label() const { return gameObject().name(); }
    void note(const std::string& what) { trace().push_back(label() + "." + what); }
    Routine life() {
        note("routine:begin");
        co_await nextFrame();
        note("routine:resume");
        co_await waitSeconds(100.0f);
        note("routine:late");
    }
    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override {
        note("start");
        startRoutine(life());
        invoke(&FoRecorder::Timed, 0.01f);
    }
    void fixedUpdate() override { note("fixedUpdate"); }
    void update() override;
    void lateUpdate() override { note("lateUpdate"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }
    void Timed() { note("timed"); }
    static void reflect(Reflect<FoRecorder>& r) {
        r.field("spawn", &FoRecorder::spawn)
            .field("victim", &FoRecorder::victim)
            .field("spawnTemplate", &FoRecorder::spawnTemplate)
            .op("Timed", &FoRecorder::Timed);
    }
};

struct FoAddedRecorder : FoRecorder {
    std::string label() const override { return gameObject().name() + "+"; }
};

void FoRecorder::update() {
    note("update");
    if (!spawn) return;
    if (Time::frameCount() == 1) {
        instantiate(spawnTemplate);
        added = &gameObject().addComponent<FoAddedRecorder>();
        destroy(*victim);
    } else if (Time::frameCount() == 2) {
        destroy(*added);
    }
}

void registerFrameOrderTypes() {
    Registry::instance().component<FoRecorder>("FoRecorder");
    Registry::instance().component<FoAddedRecorder>("FoAddedRecorder");
}

using Trace = std::vector<std::string>;

}  // namespace

TEST(FrameOrder, TwoFramesWithSpawnsAndDestroysFollowTheFixedOrder) {
    registerFrameOrderTypes();
    trace().clear();
    TestWorld w;
    w.loadYaml(R"(
objects:
  - name: A
    components: [{FoRecorder: {spawn: true, victim: B, spawnTemplate: Spawn}}]
  - name: B
    components: [FoRecorder]
templates:
  - name: Spawn
    components: [FoRecorder]
)");
    // Loading wakes the scene's objects at once; templates never wake.
    EXPECT_EQ(trace(), (Trace{"A.awake", "A.onEnable", "B.awake", "B.onEnable"}));
    trace().clear();

    // Frames of exactly one physics step each.
    w->setFixedDeltaTime(0.02f);
    w.frames(1, 0.02f);
    EXPECT_EQ(trace(), (Trace{
                           "A.start", "A.routine:begin", "B.start", "B.routine:begin",  // 3
                           "A.fixedUpdate", "B.fixedUpdate",                            // 4
                           "A.update",                                                  // 5
                           "Spawn.awake", "Spawn.onEnable",  // a copy wakes at once
                           "A+.awake", "A+.onEnable",        // so does an added component
                           "B.update",                       // B goes only at the end of the frame
                           // 6: nothing due yet (calls at +0.01 s, routines wait for the next frame)
                           "A.lateUpdate", "B.lateUpdate",  // 8: the new ones have not started
                           "B.onDisable", "B.onDestroy",    // 10
                       }));
    trace().clear();

    w.frames(1, 0.02f);
    EXPECT_EQ(trace(), (Trace{
                           "Spawn.start", "Spawn.routine:begin", "A+.start", "A+.routine:begin",  // 3
                           "A.fixedUpdate", "Spawn.fixedUpdate", "A+.fixedUpdate",                // 4
                           "A.update", "Spawn.update", "A+.update",                               // 5
                           "A.routine:resume", "A.timed",  // 6: B's routine and call went with it
                           "A.lateUpdate", "Spawn.lateUpdate", "A+.lateUpdate",  // 8
                           "A+.onDisable", "A+.onDestroy",                       // 10
                       }));
    trace().clear();

    w.frames(1, 0.02f);
    EXPECT_EQ(trace(), (Trace{"A.fixedUpdate", "Spawn.fixedUpdate", "A.update", "Spawn.update",
                              "Spawn.routine:resume", "Spawn.timed", "A.lateUpdate", "Spawn.lateUpdate"}));
}

namespace {
struct FoClock : Behaviour {
    std::vector<float> fixedDeltas, updateDeltas;
    void fixedUpdate() override { fixedDeltas.push_back(Time::deltaTime()); }
    void update() override { updateDeltas.push_back(Time::deltaTime()); }
};
}  // namespace

TEST(FrameOrder, PhysicsStepsFollowGameTime) {
    Registry::instance().component<FoClock>("FoClock");
    struct Case {
        float fixedDeltaTime;
        float timeScale;
        float frame;
        int frames;
        uint64_t minSteps, maxSteps;
    } cases[] = {
        {0.02f, 1.0f, 1.0f / 60.0f, 60, 49, 50},   // default: 50 steps a second at 60 fps
        {0.01f, 1.0f, 1.0f / 60.0f, 60, 99, 100},  // settable
        {0.02f, 0.5f, 1.0f / 60.0f, 60, 24, 25},   // half speed, half the steps
        {0.02f, 0.0f, 1.0f / 60.0f, 60, 0, 0},     // time stopped: none
        {0.02f, 1.0f, 0.02f, 10, 10, 10},          // one per frame
        {0.02f, 1.0f, 5.0f, 1, 16, 16},            // a 5 s frame counts as 1/3 s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "fixed " << c.fixedDeltaTime << " scale " << c.timeScale << " frame " << c.frame);
        TestWorld w;
        auto& clock = w.object("Clock").addComponent<FoClock>();
        w->setFixedDeltaTime(c.fixedDeltaTime);
        Time::setTimeScale(c.timeScale);
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), c.fixedDeltaTime);
        w.frames(c.frames, c.frame);
        const uint64_t steps = w->timeState().physicsSteps;
        EXPECT_GE(steps, c.minSteps);
        EXPECT_LE(steps, c.maxSteps);
        EXPECT_EQ(clock.fixedDeltas.size(), steps);
        for (float d : clock.fixedDeltas) EXPECT_FLOAT_EQ(d, c.fixedDeltaTime);  // deltaTime inside a step
        ASSERT_EQ(clock.updateDeltas.size(), static_cast<size_t>(c.frames));
        const float expectedFrame = std::min(c.frame, 1.0f / 3.0f);
        EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), expectedFrame);
        for (float d : clock.updateDeltas) EXPECT_FLOAT_EQ(d, expectedFrame * c.timeScale);
        EXPECT_NEAR(Time::time(), expectedFrame * c.timeScale * static_cast<float>(c.frames), 1e-3);
        EXPECT_NEAR(Time::unscaledTime(), expectedFrame * static_cast<float>(c.frames), 1e-3);
    }
}

TEST(FrameOrder, BadTimeSettingsAreRefusedWithALine) {
    TestWorld w;
    w->setFixedDeltaTime(0.0f);
    Time::setTimeScale(-1.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(w.logged("fixedDeltaTime: refused"));
    EXPECT_TRUE(w.logged("timeScale: refused"));
}

namespace {
// Draws random numbers in its hooks and timed calls and notes them.
struct FoDice : Behaviour {
    Ref<GameObject> spawnFrom;
    void start() override { invokeRepeating(&FoDice::Roll, 0.05f, 0.07f); }
    void update() override {
        trace().push_back(gameObject().name() + " u " + std::to_string(Random::range(0, 1000)) + " t " +
                          std::to_string(Time::time()));
        if (spawnFrom && Random::value() < 0.1f)
            instantiate(*spawnFrom).setName("Copy" + std::to_string(Time::frameCount()));
    }
    void fixedUpdate() override {
        trace().push_back(gameObject().name() + " f " + std::to_string(Random::value()));
    }
    void Roll() {
        trace().push_back(gameObject().name() + " roll " + std::to_string(Random::range(-5.0f, 5.0f)));
    }
    static void reflect(Reflect<FoDice>& r) {
        r.field("spawnFrom", &FoDice::spawnFrom).op("Roll", &FoDice::Roll);
    }
};

Trace runDice(uint64_t seed) {
    trace().clear();
    TestWorld w(nullptr, seed);
    w.loadYaml(R"(
objects:
  - name: One
    components: [{FoDice: {spawnFrom: Two}}]
  - name: Two
    components: [FoDice]
)");
    for (int i = 0; i < 120; ++i) w->frame(i % 3 ? 1.0f / 60.0f : 1.0f / 30.0f);
    Trace t = trace();
    t.push_back("objects " + std::to_string(w->objects().size()));
    return t;
}
}  // namespace

TEST(FrameOrder, SameSceneSeedAndFramesGiveTheSameTrace) {
    Registry::instance().component<FoDice>("FoDice");
    const Trace a = runDice(42);
    const Trace b = runDice(42);
    ASSERT_GT(a.size(), 300u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, runDice(43));  // the seed does reach the game
}

namespace {

// Behaviours of one type in a row are called by their type's own loop: the order, the skipping of
// one switched off meanwhile, the isolating of a throw and the waiting of one added meanwhile are
// as for any other.
struct DsTrace {
    static inline std::vector<std::string> seen;
};
struct DsX : Behaviour {
    bool throws = false, switchesNextOff = false, adds = false;
    Ref<DsX> next;
    void update() override {
        DsTrace::seen.push_back(gameObject().name());
        if (throws) throw std::runtime_error("boom");
        if (switchesNextOff && next) next->setEnabled(false);
        if (adds) {
            adds = false;
            GameObject::create("X5").addComponent<DsX>();
        }
    }
};
struct DsY : Behaviour {
    void update() override { DsTrace::seen.push_back(gameObject().name()); }
};

}  // namespace

TEST(FrameOrder, StretchesOfOneTypeKeepTheOrderAndIsolateEachCall) {
    Registry::instance().component<DsX>("DsX");
    Registry::instance().component<DsY>("DsY");
    TestWorld w;
    auto& x1 = GameObject::create("X1").addComponent<DsX>();
    auto& x2 = GameObject::create("X2").addComponent<DsX>();
    auto& x3 = GameObject::create("X3").addComponent<DsX>();
    GameObject::create("Y1").addComponent<DsY>();
    auto& x4 = GameObject::create("X4").addComponent<DsX>();
    x1.throws = true;
    x2.switchesNextOff = true;
    x2.next = &x3;
    x4.adds = true;
    DsTrace::seen.clear();
    w.frames(1);
    EXPECT_EQ(DsTrace::seen, (std::vector<std::string>{"X1", "X2", "Y1", "X4"}));
    EXPECT_EQ(std::count(Log::lines().begin(), Log::lines().end(), "X1: DsX.update: boom"), 1);
    x3.setEnabled(true);
    x2.switchesNextOff = false;
    DsTrace::seen.clear();
    w.frames(1);
    EXPECT_EQ(DsTrace::seen, (std::vector<std::string>{"X1", "X2", "X3", "Y1", "X4", "X5"}));
}
