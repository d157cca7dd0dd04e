// The Animator on the headless animation step: the shipped panel fade, root motion, animation
// events, names that a controller lacks, and what stops an animator.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/anim/AnimatorSystem.h"
#include "platform/anim/AnimationService.h"
#include "platform/anim/Animator.h"
#include "platform/core/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::sourcePath;
using testing_support::TestWorld;

namespace {

// Tests of the panel and person controllers build their TestWorld from this content. The tests of
// small purpose-made controllers such as walker or events use a default-built TestWorld instead.
std::shared_ptr<engine::Content> gameContent() {
    return engine::Content::load(sourcePath("content"));
}

// The scene gives the group alpha 1, so a reading of 0 straight after loading must have been
// written by the animator when it bound to its controller.
const char* kPanelScene = R"(
objects:
  - name: Canvas
    children:
      - name: Pause
        components:
          - CanvasGroup: {alpha: 1}
          - Animator: {controller: panel}
)";

// Both pointers are non-owning and point into the loaded scene, so a Panel is for use while its
// TestWorld is alive.
struct Panel {
    Animator* animator;
    CanvasGroup* group;
};

Panel loadPanel(TestWorld& w) {
    w.loadYaml(kPanelScene);
    GameObject* o = find("Canvas/Pause");
    return {o->getComponent<Animator>(), o->getComponent<CanvasGroup>()};
}

// Counts log lines, not occurrences: each line adds 0 or 1 however often it contains the text.
int countLines(const TestWorld& w, const std::string& part) {
    int n = 0;
    for (const auto& l : w.log()) n += l.find(part) != std::string::npos;
    return n;
}

}  // namespace

TEST(PanelAnimator, FadesInAndIsOpenOnlyOnceTheFadeHasEnded) {
    TestWorld w(gameContent());
    Panel p = loadPanel(w);
    // Bound at load: Closed, and the group already transparent.
    EXPECT_EQ(p.animator->currentStateName(0), "Closed");
    EXPECT_FLOAT_EQ(p.group->alpha, 0.0f);
    EXPECT_FALSE(p.animator->getBool("isOpen"));

    p.animator->setBool("isOpen", true);
    // 0.25 s at 60 frames a second is 15 frames; alpha climbs by 1/15 each frame.
    for (int frame = 1; frame <= 14; ++frame) {
        w.frames(1);
        EXPECT_EQ(p.animator->currentStateName(0), "Opening") << "frame " << frame;
        // "Open" is a prefix of "Opening", so this also shows that isInState compares whole state
        // names.
        EXPECT_FALSE(p.animator->isInState(0, "Open")) << "frame " << frame;
        EXPECT_NEAR(p.group->alpha, frame / 15.0f, 1e-4f) << "frame " << frame;
    }
    // The 15th frame brings the state's time to 15/60 = 0.25 s. The switch to Open and the final
    // alpha of 1 both arrive in that same frame, not one later.
    w.frames(1);
    EXPECT_EQ(p.animator->currentStateName(0), "Open");
    EXPECT_TRUE(p.animator->isInState(0, "Open"));
    EXPECT_FLOAT_EQ(p.group->alpha, 1.0f);
    w.seconds(3);  // Open loops and stays
    EXPECT_EQ(p.animator->currentStateName(0), "Open");
    EXPECT_FLOAT_EQ(p.group->alpha, 1.0f);
}

TEST(PanelAnimator, ClosesToClosedWithAlphaZero) {
    TestWorld w(gameContent());
    Panel p = loadPanel(w);
    p.animator->setBool("isOpen", true);
    w.frames(15);
    ASSERT_EQ(p.animator->currentStateName(0), "Open");

    // The fade down mirrors the fade up: the first frame leaves 14/15, after 1 + 7 = 8 frames 7/15
    // is left, and 1 + 7 + 7 = 15 frames end it at 0.
    p.animator->setBool("isOpen", false);
    w.frames(1);
    EXPECT_EQ(p.animator->currentStateName(0), "Closing");
    EXPECT_NEAR(p.group->alpha, 14 / 15.0f, 1e-4f);
    w.frames(7);
    EXPECT_NEAR(p.group->alpha, 7 / 15.0f, 1e-4f);
    w.frames(7);
    EXPECT_EQ(p.animator->currentStateName(0), "Closed");
    EXPECT_FLOAT_EQ(p.group->alpha, 0.0f);
    // A further second shows that Closed holds: nothing reopens the panel or writes another alpha
    // while isOpen stays false.
    w.seconds(1);
    EXPECT_EQ(p.animator->currentStateName(0), "Closed");
    EXPECT_FLOAT_EQ(p.group->alpha, 0.0f);
}

TEST(PanelAnimator, ReversingMidFadeGoesBackFromWhereTheAlphaWas) {
    TestWorld w(gameContent());
    Panel p = loadPanel(w);
    p.animator->setBool("isOpen", true);
    w.frames(6);
    // 6 of 15 frames give 6/15 = 0.4, the starting point for the reversal below.
    ASSERT_NEAR(p.group->alpha, 0.4f, 1e-4f);

    // Closing from 0.4 takes the state's full 0.25 s down to 0.
    p.animator->setBool("isOpen", false);
    w.frames(1);
    EXPECT_EQ(p.animator->currentStateName(0), "Closing");
    EXPECT_NEAR(p.group->alpha, 0.4f * 14 / 15.0f, 1e-4f);
    w.frames(6);
    const float halfway = p.group->alpha;
    // One frame plus six make 7 of 15, so 8/15 of the 0.4 is left, about 0.213. The name refers to
    // the state's time, not to alpha 0.5.
    EXPECT_NEAR(halfway, 0.4f * 8 / 15.0f, 1e-4f);

    // And opening again from there, through the whole Opening state, ends Open at 1.
    p.animator->setBool("isOpen", true);
    w.frames(1);
    EXPECT_EQ(p.animator->currentStateName(0), "Opening");
    // The remaining distance to 1, not the whole range, is spread over the 15 frames: from 0.213
    // the first one adds 0.787 / 15, giving about 0.266.
    EXPECT_NEAR(p.group->alpha, halfway + (1 - halfway) / 15.0f, 1e-4f);
    // 1 + 13 = 14 frames are still Opening although the fade began above 0. A reversal does not
    // shorten the state, and the 15th frame completes it.
    w.frames(13);
    EXPECT_EQ(p.animator->currentStateName(0), "Opening");
    w.frames(1);
    EXPECT_EQ(p.animator->currentStateName(0), "Open");
    EXPECT_FLOAT_EQ(p.group->alpha, 1.0f);

    // Closing fully ends Closed at 0 even when reversed from a partial fade.
    p.animator->setBool("isOpen", false);
    w.frames(3);
    p.animator->setBool("isOpen", true);
    w.frames(2);
    p.animator->setBool("isOpen", false);
    // Three frames of closing leave 12/15 = 0.8, and two of opening add 2/15 of the missing 0.2,
    // about 0.827. The last closing again needs its full 15 frames from there.
    w.frames(15);
    EXPECT_EQ(p.animator->currentStateName(0), "Closed");
    EXPECT_FLOAT_EQ(p.group->alpha, 0.0f);
}

TEST(PanelAnimator, OpensWhileTheGameIsPausedBecauseItRunsOnUnscaledTime) {
    // The second value is nearly zero without being zero. Scaled by it, 15 frames would move the
    // fade on by about 0.0000025 s, so reaching Open shows that the scale is not applied at all,
    // rather than that zero is a special case.
    for (float scale : {0.0f, 0.00001f}) {
        TestWorld w(gameContent());
        Panel p = loadPanel(w);
        Time::setTimeScale(scale);
        p.animator->setBool("isOpen", true);
        w.frames(15);
        EXPECT_EQ(p.animator->currentStateName(0), "Open") << "time scale " << scale;
        EXPECT_FLOAT_EQ(p.group->alpha, 1.0f) << "time scale " << scale;
    }
}

// ---- root motion ----------------------------------------------------------------------------

TEST(RootMotion, MovesAWalkerAlongItsForwardAxisAtItsStateSpeed) {
    TestWorld w(gameContent());
    w.loadYaml(R"(
objects:
  - name: Walker
    position: [0, 0, 0]
    rotation: [0, 90, 0]
    components:
      - Animator: {controller: person}
)");
    GameObject* o = find("Walker");
    auto* a = o->getComponent<Animator>();
    // A second of idle first shows that this state contributes no movement, so the distances below
    // belong to walk and run.
    w.seconds(1);
    EXPECT_EQ(a->currentStateName(0), "idle");
    EXPECT_NEAR(o->transform().position().x, 0.0f, 1e-6f);

    a->setBool("Walk", true);
    // idle -> walk fades over 0.1 s; idle stays the current state until the fade is complete.
    w.frames(3);
    EXPECT_EQ(a->currentStateName(0), "idle");
    EXPECT_TRUE(a->isInTransition(0));
    w.frames(3);
    EXPECT_EQ(a->currentStateName(0), "walk");
    EXPECT_FALSE(a->isInTransition(0));
    // The six frames already run are taken off, which puts the measurement exactly 2 s after the
    // switch. The expected distance is 0.075 + 2.85 = 2.925 m.
    w.seconds(2 - 6 / 60.0f);
    // 2 s from the switch: 0.1 s of fade at 0.75 m/s on average, then 1.9 s at 1.5 m/s. The
    // walker faces +x (yaw 90).
    EXPECT_NEAR(o->transform().position().x, 0.075f + 1.9f * 1.5f, 2e-3f);
    EXPECT_NEAR(o->transform().position().z, 0.0f, 1e-4f);
    EXPECT_NEAR(o->transform().position().y, 0.0f, 1e-6f);

    const float before = o->transform().position().x;
    a->setBool("Run", true);
    w.seconds(1);
    EXPECT_EQ(a->currentStateName(0), "run");
    // The change from walk to run also fades over 0.1 s, at the mean of both speeds: 0.1 x 3.25 +
    // 0.9 x 5 = 4.825 m in that second.
    EXPECT_NEAR(o->transform().position().x - before, 0.1f * (1.5f + 5.0f) / 2 + 0.9f * 5.0f, 2e-3f);

    a->setBool("Run", false);
    a->setBool("Walk", false);
    // Ten frames, about 0.167 s, leave room for the fade back to idle. The position is read after
    // it, so the exact comparison below cannot pick up the last of the fade's movement.
    w.frames(10);
    EXPECT_EQ(a->currentStateName(0), "idle");
    const float stopped = o->transform().position().x;
    w.seconds(1);
    EXPECT_FLOAT_EQ(o->transform().position().x, stopped);
}

// The speed is the sum over the layers of state speed times layer weight. With the default weights
// that is 2 x 1 + 1 x 0.5 = 2.5 m/s.
TEST(RootMotion, EachLayerMovesByItsWeight) {
    struct Case {
        const char* name;
        std::function<void(Animator&)> setup;
        float metresPerSecond;
    };
    // Each row changes one thing from the default setup. Halving the Legs gives 2 x 0.5 + 1 x 0.5
    // = 1.5, and a weight of 7 counts as 1, giving 2 + 1 = 3 instead of 9.
    const Case cases[] = {
        {"Legs at 2 plus Drift at 1 x 0.5", [](Animator&) {}, 2.5f},
        {"Drift weight 0", [](Animator& a) { a.setLayerWeight(1, 0.0f); }, 2.0f},
        {"Drift weight 1", [](Animator& a) { a.setLayerWeight(1, 1.0f); }, 3.0f},
        {"weights are clamped to 1", [](Animator& a) { a.setLayerWeight(1, 7.0f); }, 3.0f},
        {"Legs weight 0.5", [](Animator& a) { a.setLayerWeight(0, 0.5f); }, 1.5f},
        {"sprinting", [](Animator& a) { a.setBool("Fast", true); }, 6.5f},
        {"applyRootMotion off", [](Animator& a) { a.applyRootMotion = false; }, 0.0f},
    };
    for (const Case& c : cases) {
        TestWorld w;
        w.loadYaml("objects:\n  - name: W\n    components: [Animator: {controller: walker}]\n");
        GameObject* o = find("W");
        // The setup runs before the first frame, so the whole second is played with it and the
        // distance in metres equals the speed.
        c.setup(*o->getComponent<Animator>());
        w.seconds(1);
        // Forward of an unrotated object is +z.
        EXPECT_NEAR(o->transform().position().z, c.metresPerSecond, 1e-4f) << c.name;
        EXPECT_NEAR(o->transform().position().x, 0.0f, 1e-6f) << c.name;
    }
}

// ---- events ---------------------------------------------------------------------------------

namespace {

// Stands in for a game component that receives animation events. Its entries carry the frame
// number, so one comparison of calls checks what fired, in which order and in which frame.
struct AnimEventProbe : Behaviour {
    std::vector<std::string> calls;
    int counted = 0;
    bool keeping = false;  // Keep sets the animator's `keep`
    void Mark(std::string what) { calls.push_back(what + "@" + std::to_string(Time::frameCount())); }
    // The sum is kept apart from the entries so it can be compared with the tally's. An argument
    // of 3 in frame 15 adds 3 to counted and the entry "count3@15".
    void Count(int32_t n) {
        counted += n;
        calls.push_back("count" + std::to_string(n) + "@" + std::to_string(Time::frameCount()));
    }
    // Writes no entry, so it never shows up in the expected calls. Its effect is visible through
    // the parameter alone, which it sets from inside the animator's own step.
    void Keep() {
        if (keeping) getComponent<Animator>()->setBool("keep", true);
    }
    // These strings are the names by which events reach the methods, so they have to agree with
    // the function names used in the controllers.
    static void reflect(Reflect<AnimEventProbe>& r) {
        r.op("Mark", &AnimEventProbe::Mark)
            .op("Count", &AnimEventProbe::Count)
            .op("Keep", &AnimEventProbe::Keep);
    }
};

// A second receiver of Count on the same object: events reach every component that has the op.
struct AnimEventTally : Behaviour {
    int counted = 0;
    void Count(int32_t n) { counted += n; }
    static void reflect(Reflect<AnimEventTally>& r) { r.op("Count", &AnimEventTally::Count); }
};

struct EventRig {
    Animator* animator;
    AnimEventProbe* probe;
    AnimEventTally* tally;
};

// Registration comes before loading because the scene names both component types. The probe is
// listed before the Animator and the tally after it, so delivery is checked on either side of it.
EventRig loadEvents(TestWorld& w) {
    Registry::instance().component<AnimEventProbe>("AnimEventProbe");
    Registry::instance().component<AnimEventTally>("AnimEventTally");
    w.loadYaml(R"(
objects:
  - name: Dancer
    components:
      - AnimEventProbe: {}
      - Animator: {controller: events}
      - AnimEventTally: {}
)");
    GameObject* o = find("Dancer");
    return {o->getComponent<Animator>(), o->getComponent<AnimEventProbe>(),
            o->getComponent<AnimEventTally>()};
}

using Calls = std::vector<std::string>;

}  // namespace

TEST(AnimationEvents, FireAtTheirTimeOncePerLoopWithTheirArgument) {
    TestWorld w;
    EventRig r = loadEvents(w);
    // 14 frames are 0.233 s, just short of the count event at 0.25 s.
    w.frames(14);
    // The start event at time 0 fires in the first step.
    EXPECT_EQ(r.probe->calls, (Calls{"start@1"}));
    w.frames(1);  // 15 frames: the state's time passes 0.25
    EXPECT_EQ(r.probe->calls, (Calls{"start@1", "count3@15"}));
    w.frames(39);  // 0.9 s: the loop started again at 0.5 (frame 30), its count at 0.75 (frame 45)
    EXPECT_EQ(r.probe->calls, (Calls{"start@1", "count3@15", "start@30", "count3@45"}));
    // Two firings with the argument 3 make 6, and both receivers must arrive at the same sum.
    EXPECT_EQ(r.probe->counted, 6);
    EXPECT_EQ(r.tally->counted, 6);
}

TEST(AnimationEvents, ALongStepFiresEveryLoopItSpans) {
    TestWorld w;
    EventRig r = loadEvents(w);
    // Set before the first frame, so that single long step both switches to rapid and plays a
    // third of a second of it.
    r.animator->setBool("burst", true);
    // One frame of 1/3 s (the longest frame) in a 0.1 s loop with its event at 0.05: 0.05, 0.15
    // and 0.25; the next third of a second passes 0.35 ... 0.65.
    w.frames(1, 1.0f / 3.0f);
    EXPECT_EQ(r.animator->currentStateName(0), "rapid");
    EXPECT_EQ(r.tally->counted, 3);
    w.frames(1, 1.0f / 3.0f);
    // The second step runs from 0.333 to 0.667 s and passes four events, at 0.35, 0.45, 0.55 and
    // 0.65. Each counts 1, so 3 + 4 = 7: no event is lost or repeated at the border between the
    // steps.
    EXPECT_EQ(r.tally->counted, 7);
    EXPECT_EQ(r.probe->counted, 7);
}

TEST(AnimationEvents, AnEventAtTheEndOfAStateFiresOnceAsItLeaves) {
    TestWorld w;
    EventRig r = loadEvents(w);
    r.animator->setBool("finish", true);
    w.frames(1);  // any -> once at the start of the step
    EXPECT_EQ(r.animator->currentStateName(0), "once");
    // The transition into once starts from any state. Left true, the parameter could take the
    // animator out of cycle again as soon as it had returned there.
    r.animator->setBool("finish", false);
    // Drops whatever the first frame recorded, so the list below holds just what fires from here
    // on.
    r.probe->calls.clear();
    w.frames(10);  // 11 frames: 0.1833 s in the state
    EXPECT_TRUE(r.probe->calls.empty());
    // Frame 12 reaches 0.2: the end event, then back to the loop, whose start event fires at once.
    w.frames(1);
    EXPECT_EQ(r.probe->calls, (Calls{"end@12", "start@12"}));
    EXPECT_EQ(r.animator->currentStateName(0), "cycle");
    // 30 frames are one full loop of cycle.
    w.frames(30);
    EXPECT_EQ(std::count(r.probe->calls.begin(), r.probe->calls.end(), "end@12"), 1);
}

// A looping state that leaves exactly at the end of a loop does not start another one: its
// events at time 0 fire once per loop it plays, also when it restarts itself.
TEST(AnimationEvents, ALoopLeftAtItsEndDoesNotStartAnotherLoop) {
    // With lap false, beat runs on by restarting itself. With lap true it hands over in the first
    // step, which is why beat and lap both have an entry for frame 1. After that, keeping decides
    // whether lap plays on or gives way to rest.
    struct Case {
        const char* name;
        bool lap, keeping;
        Calls calls;  // 0.1 s frames, from frame 1
        const char* state;
    } cases[] = {
        {"restarting itself", false, false, {"beat@1", "beat@5", "beat@10", "beat@15", "beat@20"}, "beat"},
        {"handing over", true, false, {"beat@1", "lap@1", "lap-end@5"}, "rest"},
        {"kept looping by its end event",
         true,
         true,
         {"beat@1", "lap@1", "lap-end@5", "lap@5", "lap-end@10", "lap@10", "lap-end@15", "lap@15",
          "lap-end@20", "lap@20"},
         "lap"},
    };
    Registry::instance().component<AnimEventProbe>("AnimEventProbe");
    for (const Case& c : cases) {
        TestWorld w;
        w.loadYaml(
            "objects:\n  - name: D\n    components: [AnimEventProbe: {}, Animator: {controller: restart}]\n");
        auto* probe = find("D")->getComponent<AnimEventProbe>();
        auto* a = find("D")->getComponent<Animator>();
        // With keeping on, the event at the end of lap sets `keep` before the animator decides
        // whether to leave. That is why "lap-end@5" is followed by "lap@5" in the same frame,
        // while the row without it stops at "lap-end@5".
        probe->keeping = c.keeping;
        a->setBool("lap", c.lap);
        // 22 frames of 0.1 s are 2.2 s. A 0.5 s loop comes round at frames 5, 10, 15 and 20, and
        // the run ends well before the next one at 25.
        w.frames(22, 0.1f);
        EXPECT_EQ(probe->calls, c.calls) << c.name;
        EXPECT_EQ(a->currentStateName(0), c.state) << c.name;
    }
}

TEST(AnimatorBlend, ACrossfadeBlendsAlphaAndKeepsTheOldStateCurrentUntilItEnds) {
    Registry::instance().component<AnimEventProbe>("AnimEventProbe");
    TestWorld w;
    w.loadYaml(R"(
objects:
  - name: Lamp
    components: [CanvasGroup: {}, AnimEventProbe: {}, Animator: {controller: blend}]
)");
    GameObject* o = find("Lamp");
    auto* a = o->getComponent<Animator>();
    auto* g = o->getComponent<CanvasGroup>();
    auto* probe = o->getComponent<AnimEventProbe>();
    // The scene sets no alpha, so the 0.2 is the first state's value, applied while loading and
    // before any frame has run.
    EXPECT_FLOAT_EQ(g->alpha, 0.2f);
    a->setBool("go", true);
    w.frames(15);  // halfway through the 0.5 s crossfade
    EXPECT_EQ(a->currentStateName(0), "dim");
    EXPECT_TRUE(a->isInTransition(0));
    // Halfway between 0.2 and 1: 0.2 + 0.8 x 0.5 = 0.6.
    EXPECT_NEAR(g->alpha, 0.6f, 1e-4f);
    // The incoming state plays from the start of the fade: its time-0 event fired then.
    EXPECT_EQ(probe->calls, (Calls{"bright@1"}));
    w.frames(15);
    EXPECT_EQ(a->currentStateName(0), "bright");
    EXPECT_FALSE(a->isInTransition(0));
    EXPECT_FLOAT_EQ(g->alpha, 1.0f);

    // The Veil layer's alpha 0 counts by its weight.
    for (float weight : {0.5f, 1.0f, 0.25f}) {
        // The upper layer is blended over the result of the lower one: 1 x (1 - weight) + 0 x
        // weight. The weights go up and then down, so a blend that built on the previous frame's
        // alpha would miss the 0.75 expected for 0.25.
        a->setLayerWeight(1, weight);
        w.frames(1);
        EXPECT_NEAR(g->alpha, 1.0f - weight, 1e-5f) << weight;
    }
    // Its loop comes round 1 s after the fade began, at the end of frame 60.
    w.frames(26);
    // 15 + 15 + 3 + 26 = 59 frames since the fade began, one short of the loop's second.
    EXPECT_EQ(probe->calls, (Calls{"bright@1"}));
    w.frames(1);
    EXPECT_EQ(probe->calls, (Calls{"bright@1", "bright@60"}));
}

// ---- names the controller lacks -------------------------------------------------------------

TEST(AnimatorNames, UnknownParameterLayerOrStateLogsOneLineAndChangesNothing) {
    // `logs` is a piece of text that the one logged line must contain. Where the call returns
    // something, the lambda itself checks the fallback value: false, -1, 0 or an empty string.
    struct Case {
        const char* name;
        const char* logs;
        std::function<void(Animator&)> call;
    };
    const Case cases[] = {
        {"setBool unknown parameter", "\"isOpn\"", [](Animator& a) { a.setBool("isOpn", true); }},
        {"getBool unknown parameter", "\"nope\"", [](Animator& a) { EXPECT_FALSE(a.getBool("nope")); }},
        {"setBool by a wrong id", "number 7", [](Animator& a) { a.setBool(7, true); }},
        {"parameterId", "\"Walk\"", [](Animator& a) { EXPECT_EQ(a.parameterId("Walk"), -1); }},
        {"setLayerWeight unknown layer", "no layer 3", [](Animator& a) { a.setLayerWeight(3, 0.5f); }},
        {"getLayerWeight unknown layer", "no layer -1",
         [](Animator& a) { EXPECT_EQ(a.getLayerWeight(-1), 0.0f); }},
        {"setLayerWeight NaN", "not a number", [](Animator& a) { a.setLayerWeight(0, std::nanf("")); }},
        {"layerIndex", "\"Top\"", [](Animator& a) { EXPECT_EQ(a.layerIndex("Top"), -1); }},
        {"currentStateName unknown layer", "no layer 1",
         [](Animator& a) { EXPECT_EQ(a.currentStateName(1), ""); }},
        {"isInState unknown state", "\"Opne\"", [](Animator& a) { EXPECT_FALSE(a.isInState(0, "Opne")); }},
        {"isInState unknown layer", "no layer 2", [](Animator& a) { EXPECT_FALSE(a.isInState(2, "Open")); }},
    };
    for (const Case& c : cases) {
        TestWorld w(gameContent());
        Panel p = loadPanel(w);
        // Taken after loading, so lines logged while the world is set up do not count against the
        // call.
        const size_t before = w.log().size();
        c.call(*p.animator);
        // Stops the test on a mismatch, because the checks below read the last line and would
        // otherwise judge an unrelated one or an empty log.
        ASSERT_EQ(w.log().size(), before + 1) << c.name;
        EXPECT_NE(w.log().back().find("Canvas/Pause: Animator."), std::string::npos) << w.log().back();
        EXPECT_NE(w.log().back().find(c.logs), std::string::npos) << w.log().back();
        // Nothing changed: still closed, parameter false, weight 1, and it stays so.
        w.frames(20);
        EXPECT_FALSE(p.animator->getBool("isOpen")) << c.name;
        // Matters above all for the row that passes NaN: the value must be refused before it is
        // stored, since a stored NaN would not equal 1.
        EXPECT_EQ(p.animator->getLayerWeight(0), 1.0f) << c.name;
        EXPECT_EQ(p.animator->currentStateName(0), "Closed") << c.name;
        EXPECT_FLOAT_EQ(p.group->alpha, 0.0f) << c.name;
        // The 20 frames in between show that the complaint belongs to the call and is not repeated
        // by each step. They also last 0.333 s, longer than the 0.25 s fade, so a panel set
        // opening by mistake would be fully open by now.
        EXPECT_EQ(w.log().size(), before + 1) << c.name;
    }
}

TEST(AnimatorNames, AControllerThatCannotBeHadIsLoggedOnceAndTheAnimatorDoesNothing) {
    TestWorld w;
    GameObject& o = w.object("Ghost");
    auto& a = o.addComponent<Animator>();  // no controller yet: a code-built animator
    EXPECT_EQ(countLines(w, "Ghost: Animator"), 0);
    EXPECT_FALSE(a.setController("nosuch"));
    EXPECT_EQ(countLines(w, "Ghost: Animator: no controller \"nosuch\""), 1);
    // With no controller bound, setting and reading a parameter changes nothing and logs nothing
    // more. The failed setController has already reported the cause.
    a.setBool("isOpen", true);
    EXPECT_FALSE(a.getBool("isOpen"));
    EXPECT_EQ(a.layerCount(), 0);
    w.frames(10);
    // Counts every line that mentions the object, so it covers the parameter calls and the ten
    // frames as well as the failed binding.
    EXPECT_EQ(countLines(w, "Ghost"), 1);

    // Binding a good one later works, from a fresh start.
    EXPECT_TRUE(a.setController("walker"));
    EXPECT_EQ(a.layerCount(), 2);
    w.seconds(1);
    // One second at 2 + 0.5 m/s. The ten frames without a controller contribute nothing.
    EXPECT_NEAR(o.transform().position().z, 2.5f, 1e-4f);
}

// ---- what stops an animator -----------------------------------------------------------------

TEST(AnimatorPause, TimeScaleZeroDisabledOrInactiveFreezesEverything) {
    // `stop` and `resume` are a pair: each row undoes its own way of stopping, and the checks
    // between them are the same for all rows.
    struct Case {
        const char* name;
        std::function<void(GameObject&, Animator&)> stop;
        std::function<void(GameObject&, Animator&)> resume;
    };
    const Case cases[] = {
        {"time scale 0", [](GameObject&, Animator&) { Time::setTimeScale(0.0f); },
         [](GameObject&, Animator&) { Time::setTimeScale(1.0f); }},
        {"animator disabled", [](GameObject&, Animator& a) { a.setEnabled(false); },
         [](GameObject&, Animator& a) { a.setEnabled(true); }},
        {"object inactive", [](GameObject& o, Animator&) { o.setActive(false); },
         [](GameObject& o, Animator&) { o.setActive(true); }},
    };
    for (const Case& c : cases) {
        TestWorld w;
        EventRig r = loadEvents(w);
        GameObject& o = r.animator->gameObject();
        // 20 frames are 0.333 s, past the events at 0 and 0.25 s, which explains the two calls.
        w.frames(20);
        ASSERT_EQ(r.probe->calls.size(), 2u) << c.name;
        const double stateTime = r.animator->stateTime(0);

        c.stop(o, *r.animator);
        // A parameter can be set while the animator is stopped. The value is kept and acted on in
        // the first step after resuming.
        r.animator->setBool("burst", true);  // would switch to rapid at the next step
        // Two seconds would be four loops of cycle, so a state that kept running would show up
        // both in its time and in extra calls.
        w.seconds(2);
        EXPECT_EQ(r.animator->currentStateName(0), "cycle") << c.name;
        EXPECT_DOUBLE_EQ(r.animator->stateTime(0), stateTime) << c.name;
        EXPECT_EQ(r.probe->calls.size(), 2u) << c.name;

        c.resume(o, *r.animator);
        w.frames(1);
        EXPECT_EQ(r.animator->currentStateName(0), "rapid") << c.name;
    }
}

TEST(AnimatorPause, TimeScaleZeroStopsRootMotion) {
    TestWorld w;
    w.loadYaml("objects:\n  - name: W\n    components: [Animator: {controller: walker}]\n");
    GameObject* o = find("W");
    // Half a second at 2.5 m/s is 1.25 m, so the check below confirms real movement before the
    // clock is stopped.
    w.seconds(0.5f);
    const Vector3 at = o->transform().position();
    ASSERT_GT(at.z, 1.0f);
    Time::setTimeScale(0.0f);
    w.seconds(1);
    EXPECT_EQ(o->transform().position().z, at.z);
    Time::setTimeScale(0.5f);
    // One second of frames at half scale is 0.5 s of game time, hence another 1.25 m.
    w.seconds(1);
    EXPECT_NEAR(o->transform().position().z, at.z + 1.25f, 1e-4f);
}

// ---- lifecycle ------------------------------------------------------------------------------

namespace {

// The service is looked up by its platform interface and cast down, because these tests need the
// engine's own animatorCount. This relies on the current world having an AnimatorSystem as its
// animation service.
engine::AnimatorSystem& animationSystem() {
    return *dynamic_cast<engine::AnimatorSystem*>(findService<AnimationService>());
}

// Its ops change the scene from inside the animator's step: one adds another animator, the other
// switches off the animator that is firing the event. Entries carry no frame number, so they show
// order alone.
struct AnimLifecycleProbe : Behaviour {
    Template spawn;
    std::vector<std::string> calls;
    GameObject* spawned = nullptr;
    void Spawn() {
        calls.push_back("spawn");
        // `spawned` keeps the address of the newest copy. The unrotated copy starts at z = 0, so
        // its z is exactly the distance its animator has moved it.
        spawned = &instantiate(spawn, Vector3{10, 0, 0}, Quaternion::identity());
    }
    void Stop() {
        calls.push_back("stop");
        getComponent<Animator>()->setEnabled(false);
    }
    void Mark(std::string what) { calls.push_back(what); }
    static void reflect(Reflect<AnimLifecycleProbe>& r) {
        // `spawn` is a reflected field so that the scene can fill it with a template by name.
        r.field("spawn", &AnimLifecycleProbe::spawn)
            .op("Spawn", &AnimLifecycleProbe::Spawn)
            .op("Stop", &AnimLifecycleProbe::Stop)
            .op("Mark", &AnimLifecycleProbe::Mark);
    }
};

const char* kWalkers = R"(
objects:
  - name: A
    components: [Animator: {controller: walker}]
  - name: B
    components: [Animator: {controller: walker}]
  - name: C
    components: [Animator: {controller: walker}]
templates:
  - name: Walker
    components: [Animator: {controller: walker}]
)";

}  // namespace

TEST(AnimatorLifecycle, DestroyedAnimatorsLeaveAndCopiesOfTemplatesJoin) {
    TestWorld w;
    w.loadYaml(kWalkers);
    // The three objects count and the template does not, although it has an Animator too.
    EXPECT_EQ(animationSystem().animatorCount(), 3u);
    destroy(*find("B"));
    // The count is read after a frame, so the test does not ask for the removal to take effect
    // inside destroy.
    w.frames(1);
    EXPECT_EQ(animationSystem().animatorCount(), 2u);

    GameObject& copy = instantiate(*w->findTemplate("Walker"), Vector3{0, 0, 100}, Quaternion::identity());
    // No frame runs in between: the copy's animator has joined by the time instantiate returns.
    EXPECT_EQ(animationSystem().animatorCount(), 3u);
    w.seconds(1);
    EXPECT_NEAR(copy.transform().position().z, 100.0f + 2.5f, 1e-3f);
    // A has also moved during the frame that followed the destroy, so it has 61 frames behind it
    // against the copy's 60: 2.5 x 61 / 60, about 2.542 m.
    EXPECT_NEAR(find("A")->transform().position().z, 2.5f * (61 / 60.0f), 1e-3f);
    EXPECT_EQ(copy.getComponent<Animator>()->currentStateName(0), "stride");

    destroy(copy.getComponent<Animator>()->gameObject());
    destroy(*find("A"));
    w.frames(1);
    EXPECT_EQ(animationSystem().animatorCount(), 1u);
    // The remaining animator still plays its second layer after its neighbours have left.
    EXPECT_EQ(find("C")->getComponent<Animator>()->currentStateName(1), "sway");
}

TEST(AnimatorLifecycle, AnEventThatSwitchesTheAnimatorOffDropsTheRestOfTheStep) {
    Registry::instance().component<AnimLifecycleProbe>("AnimLifecycleProbe");
    TestWorld w;
    w.loadYaml(R"(
objects:
  - name: Boss
    components:
      - AnimLifecycleProbe: {spawn: Walker}
      - Animator: {controller: stopper}
templates:
  - name: Walker
    components: [Animator: {controller: walker}]
)");
    auto* probe = find("Boss")->getComponent<AnimLifecycleProbe>();
    w.frames(1, 1.0f / 3.0f);  // passes 0.05, 0.1 and 0.2 in one step
    // The event at 0.2 lies inside the same step but has no entry: switching the animator off at
    // 0.1 ends the firing at once.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"spawn", "stop"}));
    ASSERT_NE(probe->spawned, nullptr);
    // The copy made during the step joins from the next step on.
    EXPECT_EQ(probe->spawned->transform().position().z, 0.0f);
    w.frames(1);
    EXPECT_NEAR(probe->spawned->transform().position().z, 2.5f / 60.0f, 1e-5f);
    // The dropped rest of the step keeps its time: switched back on, the state goes on from the
    // end of that step, and its events fire again in the next loop.
    auto* a = find("Boss")->getComponent<Animator>();
    // The frame run since then added nothing, because the animator was still switched off.
    EXPECT_NEAR(a->stateTime(0), 1 / 3.0, 1e-6);
    a->setEnabled(true);
    w.frames(1);
    EXPECT_NEAR(a->stateTime(0), 1 / 3.0 + 1 / 60.0, 1e-6);
    // From 0.35 three steps lead to 0.683, 1.017 and 1.35. The spawn and stop of the second loop
    // both fall into the last one, and the event at 0.2 is not made up for.
    w.frames(3, 1.0f / 3.0f);  // to 1.35: the next loop's spawn and stop
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"spawn", "stop", "spawn", "stop"}));
}
