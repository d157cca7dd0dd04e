// Trigger entry, stay and exit: a box crossing a zone, zones that go away, children of bodies and
// which pairs report at all.
#include <gtest/gtest.h>

#include "PhysicsSupport.h"

using namespace physics_test;
using testing_support::TestWorld;

namespace {

// A unit box slides along +X through a 2-unit trigger zone at the origin, with a recorder on each
// side. The pointers refer to objects of the world held in the same struct, so they are good only
// until that object or component is destroyed; tests that destroy one must not read its recorder
// afterwards.
struct Crossing {
    TestWorld w;
    GameObject* zone;
    GameObject* mover;
    Rigidbody* rb;
    PhRecorder* zoneLog;
    PhRecorder* moverLog;
    Crossing() {
        registerTypes();
        zone = &box("Zone", {0, 0, 0}, {2, 2, 2}, true);
        mover = &box("Mover", {-4, 0, 0});
        rb = &body(*mover, false);
        rb->setVelocity({5, 0, 0});  // 0.1 per 0.02 s step
        zoneLog = &recorder(*zone);
        moverLog = &recorder(*mover);
        backend(w).recordEvents(true);  // the tests read the event lines
    }
};

}  // namespace

TEST(PhysicsTriggers, ABoxWalkingThroughAZoneEntersStaysEveryStepAndExits) {
    Crossing c;
    float enteredAt = 0, leftAt = 0;
    // The exit is due after about 55 steps (from -4 to 1.5 at 0.1 each). The limit of 200 only
    // keeps a missing event from looping forever.
    for (int i = 0; i < 200 && c.zoneLog->count("exit") == 0; ++i) {
        c.w.frames(1);
        // Zero stands for "not set yet", which works because the entry is read near x = -1.3. The
        // exit needs no such guard, since the loop ends with it.
        if (c.zoneLog->count("enter") == 1 && enteredAt == 0) enteredAt = c.mover->transform().position().x;
        if (c.zoneLog->count("exit") == 1) leftAt = c.mover->transform().position().x;
    }
    ASSERT_EQ(c.zoneLog->count("enter"), 1);
    ASSERT_EQ(c.zoneLog->count("exit"), 1);
    // Half sizes 1 + 0.5: the boxes overlap while |x| < 1.5; one step is 0.1. Events reflect the
    // poses at the start of the step, read here after it.
    EXPECT_NEAR(enteredAt, -1.3f, 0.11f);
    EXPECT_NEAR(leftAt, 1.7f, 0.11f);

    // Enter, then a stay in every step until the exit, both sides alike.
    for (PhRecorder* r : {c.zoneLog, c.moverLog}) {
        const auto& ev = r->events;
        // With an enter, a stay and an exit at the least, front(), back() and the second to last
        // element used below all exist.
        ASSERT_GE(ev.size(), 3u);
        EXPECT_EQ(ev.front().kind, "enter");
        EXPECT_EQ(ev.back().kind, "exit");
        for (size_t i = 1; i + 1 < ev.size(); ++i) {
            EXPECT_EQ(ev[i].kind, "stay");
            // Consecutive step numbers rule out both a skipped step and two stays in one step.
            EXPECT_EQ(ev[i].step, ev[i - 1].step + 1) << "a step without a stay at event " << i;
        }
        EXPECT_EQ(ev.back().step, ev[ev.size() - 2].step + 1);
        // The overlap is 3 units long, about 30 steps of 0.1. The first of them gives the enter,
        // which leaves about 29 stays, with 2 either way for rounding at the edges.
        EXPECT_NEAR(static_cast<float>(ev.size() - 2), 29.0f, 2.0f);
    }
    EXPECT_EQ(c.zoneLog->events.front().other, "Mover");
    EXPECT_EQ(c.moverLog->events.front().other, "Zone");
    const auto log = backend(c.w).eventLog();
    // The event list has one line per pair with the trigger named first, although both recorders
    // heard the event, and stays aren't listed in it.
    EXPECT_EQ(log, (std::vector<std::string>{"enter Zone Mover", "exit Zone Mover"}));
}

TEST(PhysicsTriggers, AZoneThatGoesAwayEndsTheOverlapWithOneExit) {
    struct Case {
        // Each act ends the overlap in another way, after which the pair must be gone, the exit
        // listed, and every side that still runs told exactly once.
        const char* what;
        void (*act)(Crossing&);
        bool zoneHears;  // the zone's own recorder is still running afterwards
    };
    const Case cases[] = {
        {"zone collider switched off",
         [](Crossing& c) { c.zone->getComponent<BoxCollider>()->setEnabled(false); }, true},
        {"zone object deactivated", [](Crossing& c) { c.zone->setActive(false); }, false},
        {"zone object destroyed", [](Crossing& c) { destroy(*c.zone); }, false},
        {"zone collider destroyed", [](Crossing& c) { destroy(*c.zone->getComponent<BoxCollider>()); }, true},
        {"mover deactivated", [](Crossing& c) { c.mover->setActive(false); }, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Crossing c;
        c.w.frames(45);  // x = -4 + 0.1 * steps: inside the zone
        // The mover is stopped near x = 0.5. At full speed the 13 frames that follow would carry
        // it past 1.5, and it would exit by itself whatever the act did.
        c.rb->setVelocity({0, 0, 0});
        c.w.frames(3);
        ASSERT_EQ(c.zoneLog->count("enter"), 1);
        ASSERT_EQ(c.zoneLog->count("exit"), 0);
        // Taken before the act, so that the check below can tell stays that came after it.
        const int moverStays = c.moverLog->count("stay");
        k.act(c);
        // Ten frames, so that a second exit or stays that go on would show up in the counts.
        c.w.frames(10);
        // An inactive mover isn't expected to hear its own exit, so its recorder is checked only
        // while it is active.
        const bool moverRuns = c.mover->activeInHierarchy();
        if (moverRuns) {
            EXPECT_EQ(c.moverLog->count("exit"), 1);
            EXPECT_EQ(c.moverLog->events.back().kind, "exit");
            // At most the stays of the frame in which it happened.
            EXPECT_LE(c.moverLog->count("stay"), moverStays + 1);
        }
        // This guard also keeps the test from reading the recorder of a zone that was destroyed
        // together with its object.
        if (k.zoneHears) {
            EXPECT_EQ(c.zoneLog->count("exit"), 1);
            EXPECT_EQ(c.zoneLog->events.back().kind, "exit");
        }
        EXPECT_EQ(backend(c.w).pairCount(), 0u);
        // The line is expected in every case, even when neither recorder is checked for it or the
        // zone itself is gone, so the name has to be available for an object being destroyed.
        EXPECT_EQ(backend(c.w).eventLog().back(), "exit Zone Mover");
    }
}

// A long run drops the events listed so far now and then; the events after are listed from the
// start, and the view since the last mark starts there too.
TEST(PhysicsTriggers, ForgottenEventsLeaveTheListToWhatComesAfter) {
    Crossing c;
    for (int i = 0; i < 200 && c.zoneLog->count("enter") == 0; ++i) c.w.frames(1);
    // The mark is set between the two events, so the view since the mark holds the exit but not
    // the entry.
    backend(c.w).mark();
    for (int i = 0; i < 200 && c.zoneLog->count("exit") == 0; ++i) c.w.frames(1);
    ASSERT_EQ(backend(c.w).eventsSinceMark(), (std::vector<std::string>{"exit Zone Mover"}));
    // The mark now stands after two lines. Forgetting must bring it back to the start as well;
    // left at 2, it would hide the single new entry from eventsSinceMark().
    backend(c.w).mark();

    backend(c.w).forgetEvents();
    EXPECT_TRUE(backend(c.w).eventLog().empty());
    c.rb->setVelocity({-5, 0, 0});  // back through the zone
    // The wait is for a second entry, because the recorder's own count isn't reset by
    // forgetEvents().
    for (int i = 0; i < 200 && c.zoneLog->count("enter") < 2; ++i) c.w.frames(1);
    EXPECT_EQ(backend(c.w).eventLog(), (std::vector<std::string>{"enter Zone Mover"}));
    EXPECT_EQ(backend(c.w).eventsSinceMark(), (std::vector<std::string>{"enter Zone Mover"}));
}

TEST(PhysicsTriggers, AZoneSwitchedBackOnIsEnteredAgain) {
    Crossing c;
    c.w.frames(45);
    // Stopped inside the zone, so the exit and the second entry can come only from switching the
    // collider.
    c.rb->setVelocity({0, 0, 0});
    auto* col = c.zone->getComponent<BoxCollider>();
    col->setEnabled(false);
    c.w.frames(3);
    col->setEnabled(true);
    c.w.frames(3);
    // The first ten characters are exactly "enter:Zone". The rest is left out because it depends
    // on how many stays came before the switch.
    EXPECT_EQ(c.moverLog->summary().substr(0, 10), "enter:Zone");
    EXPECT_EQ(c.moverLog->count("enter"), 2);
    EXPECT_EQ(c.moverLog->count("exit"), 1);
    // After the second entry the overlap goes on as usual, so the last of the three frames gives a
    // stay.
    EXPECT_EQ(c.moverLog->events.back().kind, "stay");
}

// Car has a body but no collider, and Bumper has a collider but no body. One overlap must reach
// the recorders of both objects, while the zone sees only the collider's object as the other side.
TEST(PhysicsTriggers, ChildCollidersReportToTheirOwnObjectAndToTheBodysObject) {
    TestWorld w;
    registerTypes();
    GameObject& zone = box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    GameObject& car = GameObject::create("Car");
    car.transform().setPosition({-4, 0, 0});
    Rigidbody& rb = body(car, false);
    GameObject& bumper = box("Bumper", {0, 0, 0});
    bumper.transform().setParent(&car.transform(), false);
    bumper.transform().setLocalPosition({1, 0, 0});
    PhRecorder& carLog = recorder(car);
    PhRecorder& bumperLog = recorder(bumper);
    PhRecorder& zoneLog = recorder(zone);
    rb.setVelocity({5, 0, 0});
    // The bumper touches the zone at x = -1.5, when the car is at -2.5, about 15 steps from the
    // start. After 30 frames it is near the zone's centre, so there is an entry and no exit yet.
    w.frames(30);  // the bumper (x = car + 1) reaches the zone first
    EXPECT_EQ(bumper.getComponent<Collider>()->attachedRigidbody(), &rb);
    ASSERT_EQ(carLog.count("enter"), 1);
    EXPECT_EQ(bumperLog.count("enter"), 1);
    EXPECT_EQ(carLog.events[0].other, "Zone");
    EXPECT_EQ(zoneLog.events[0].other, "Bumper");  // the collider's object, not the body's
    // Equal sizes show that the car hears each event of its child once, stays included.
    EXPECT_EQ(carLog.events.size(), bumperLog.events.size());
}

// The boxes overlap from the start and nothing moves, so whether a pair reports depends only on
// the flags. A kinematic body on either side is enough; two static colliders stay silent even if
// both are triggers.
TEST(PhysicsTriggers, PairsReportOnlyWhenOneSideHasABody) {
    struct Case {
        const char* what;
        bool aTrigger, aBody, aKinematic, bTrigger, bBody;
        bool reports;
    };
    const Case cases[] = {
        {"static trigger vs static collider", true, false, false, false, false, false},
        {"static trigger vs static trigger", true, false, false, true, false, false},
        {"static trigger vs kinematic body", true, false, false, false, true, true},
        {"trigger vs trigger on a body", true, false, false, true, true, true},
        {"kinematic trigger vs static collider", true, true, true, false, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TestWorld w;
        registerTypes();
        GameObject& a = box("A", {0, 0, 0}, {2, 2, 2}, k.aTrigger);
        if (k.aBody) body(a, false, k.aKinematic);
        GameObject& b = box("B", {0.5f, 0, 0}, {1, 1, 1}, k.bTrigger);
        if (k.bBody) body(b, false, true);
        PhRecorder& la = recorder(a);
        PhRecorder& lb = recorder(b);
        // Several frames, so that an entry repeated every step would give a count above 1.
        w.frames(5);
        EXPECT_EQ(la.count("enter"), k.reports ? 1 : 0);
        EXPECT_EQ(lb.count("enter"), k.reports ? 1 : 0);
        // A pair with a trigger in it never reports a contact, whether or not it reports an entry.
        EXPECT_EQ(la.count("contact") + lb.count("contact"), 0);
    }
}

TEST(PhysicsTriggers, TriggersPushNothing) {
    TestWorld w;
    registerTypes();
    box("Ghost floor", {0, -0.5f, 0}, {10, 1, 10}, true);
    GameObject& ball = box("Ball", {0, 2, 0});
    body(ball);
    w.seconds(1.0f);
    // A solid floor would hold the unit box at y = 0.5. The floor's underside is at -1, so a
    // centre below that has gone right through.
    EXPECT_LT(ball.transform().position().y, -1.0f);  // fell through
}

TEST(PhysicsTriggers, EveryShapeOverlapsWhereItsSurfaceIsReached) {
    enum Shape { Box, Sphere, Capsule, TurnedBox };
    struct Case {
        const char* what;
        Shape zone, mover;
        // The reach is minus the sum of both extents along x: -(1 + 0.5) = -1.5 for boxes and
        // spheres, and -(0.5 + 0.5) = -1 for the capsule zone, which counts with its radius. The
        // turned box meets the mover with an edge, at half its diagonal of 1.41421.
        float reach;  // the mover's x when the shapes first touch
    };
    const Case cases[] = {
        {"box zone, box", Box, Box, -1.5f},
        {"box zone, sphere", Box, Sphere, -1.5f},
        {"sphere zone, box", Sphere, Box, -1.5f},
        {"sphere zone, sphere", Sphere, Sphere, -1.5f},
        {"capsule zone, sphere", Capsule, Sphere, -1.0f},
        {"box zone, capsule", Box, Capsule, -1.5f},
        {"turned box zone, box", TurnedBox, Box, -1.41421f - 0.5f},
    };
    auto make = [](GameObject& o, Shape s, bool big, bool trigger) {
        // The pointer to the base class lets the trigger flag be set in one place, whichever shape
        // was added.
        Collider* c = nullptr;
        if (s == Box || s == TurnedBox) {
            auto& b = o.addComponent<BoxCollider>();
            b.size = big ? Vector3{2, 2, 2} : Vector3{1, 1, 1};
            if (s == TurnedBox) o.transform().setEulerAngles({0, 45, 0});
            c = &b;
        } else if (s == Sphere) {
            auto& b = o.addComponent<SphereCollider>();
            b.radius = big ? 1.0f : 0.5f;
            c = &b;
        } else {
            // The capsule ignores `big`: it has radius 0.5 as zone and as mover, and the expected
            // reaches rely on that.
            auto& b = o.addComponent<CapsuleCollider>();
            b.radius = 0.5f;
            b.height = 3.0f;
            c = &b;
        }
        c->isTrigger = trigger;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TestWorld w;
        registerTypes();
        GameObject& zone = GameObject::create("Zone");
        make(zone, k.zone, true, true);
        GameObject& mover = GameObject::create("Mover");
        mover.transform().setPosition({-4, 0, 0});
        make(mover, k.mover, false, false);
        body(mover, false).setVelocity({5, 0, 0});
        PhRecorder& log = recorder(zone);
        float at = 0;
        for (int i = 0; i < 200 && log.count("enter") == 0; ++i) {
            w.frames(1);
            // Overwritten every frame, so after the loop it holds the position read in the frame
            // that brought the entry.
            at = mover.transform().position().x;
        }
        ASSERT_EQ(log.count("enter"), 1);
        // The event describes the pose the step started from, 0.1 before the one seen after it.
        EXPECT_GE(at - 0.1f, k.reach - 1e-3f);
        // The entry must come in the first step that starts with an overlap, so at most one step
        // of travel past the touch. For two boxes a reading of -1.3 gives -1.4, which lies between
        // -1.501 and -1.399.
        EXPECT_LT(at - 0.1f, k.reach + 0.1f + 1e-3f);
        // Two seconds at speed 5 cover 10 units, more than enough to leave each of the zones.
        w.seconds(2.0f);
        EXPECT_EQ(log.count("exit"), 1);
    }
}

namespace {
// The reference is never assigned, so using it in the handler fails every time the zone is
// entered.
struct PhThrower : Behaviour {
    Ref<GameObject> missing;
    void onTriggerEnter(Collider&) override { missing->setActive(false); }
};
}  // namespace

TEST(PhysicsTriggers, AFailingReceiverStopsOnlyItsOwnCall) {
    // The name given here is the one that appears in the logged message checked at the end.
    Registry::instance().component<PhThrower>("PhThrower");
    Crossing c;
    c.zone->addComponent<PhThrower>();
    GameObject& second = GameObject::create("Second zone");
    // Set back by half a unit in z, this zone still overlaps the mover's path, so the mover is in
    // both zones near x = 0, where 40 frames take it.
    second.transform().setPosition({0, 0, 0.5f});
    second.addComponent<BoxCollider>().isTrigger = true;
    PhRecorder& secondLog = recorder(second);
    c.w.frames(40);
    EXPECT_EQ(c.zoneLog->count("enter"), 1);  // after the thrower on the same object
    // One entry for each zone: the failure in the first zone's handler holds back neither the
    // mover's own calls nor the other pair.
    EXPECT_EQ(c.moverLog->count("enter"), 2);
    EXPECT_EQ(secondLog.count("enter"), 1);
    EXPECT_TRUE(c.w.logged("Zone: PhThrower.onTriggerEnter: missing reference"));
}

TEST(PhysicsTriggers, EventLinesAreBuiltOnlyWhileSomeoneRecordsThem) {
    Crossing c;
    // The fixture switches recording on, so it has to be switched off again before the first step.
    backend(c.w).recordEvents(false);
    c.w.seconds(2.0f);
    // summary() folds a run of equal events into one with a count. The number is taken from the
    // recorder itself, since the point here is the order and not the exact length of the stay.
    EXPECT_EQ(c.zoneLog->summary(),
              "enter:Mover stay:Mover*" + std::to_string(c.zoneLog->count("stay")) + " exit:Mover");
    EXPECT_TRUE(backend(c.w).eventLog().empty());
    // Switched on, the lines of what follows are listed (an exit queued by a collider switched
    // off, and the entry when it is back).
    c.mover->transform().setPosition({0, 0, 0});
    c.rb->setVelocity({0, 0, 0});
    c.w.frames(2);
    // The mover has been put back into the zone, but this entry happens while recording is off and
    // isn't listed.
    EXPECT_TRUE(backend(c.w).eventLog().empty());
    backend(c.w).recordEvents(true);
    c.zone->getComponent<BoxCollider>()->setEnabled(false);
    c.w.frames(1);
    c.zone->getComponent<BoxCollider>()->setEnabled(true);
    c.w.frames(1);
    // The exit stands without an entry before it, so switching recording on doesn't add lines for
    // overlaps that had already begun.
    EXPECT_EQ(backend(c.w).eventLog(), (std::vector<std::string>{"exit Zone Mover", "enter Zone Mover"}));
}

TEST(PhysicsTriggers, ASceneChangeDropsEverythingWithoutEvents) {
    TestWorld w;
    registerTypes();
    backend(w).recordEvents(true);
    // Neither object has a position, so both start in the same place and overlap at once. Without
    // gravity the box stays there.
    w.loadYaml(
        "scene: One\n"
        "objects:\n"
        "  - name: Zone\n"
        "    components: [BoxCollider: {isTrigger: true, size: [4, 4, 4]}, PhRecorder: {}]\n"
        "  - name: Box\n"
        "    components: [BoxCollider: {}, Rigidbody: {useGravity: false}, PhRecorder: {}]\n");
    w.frames(3);
    ASSERT_EQ(backend(w).pairCount(), 1u);
    ASSERT_EQ(backend(w).eventLog(), (std::vector<std::string>{"enter Zone Box"}));
    w.loadYaml("scene: Two\nobjects:\n  - name: Floor\n    components: [BoxCollider: {}]\n");
    // The counts are read before any frame has run, so the old scene's pairs, colliders and bodies
    // must be gone when loading returns. The one collider left is the new Floor.
    EXPECT_EQ(backend(w).pairCount(), 0u);
    EXPECT_EQ(backend(w).colliderCount(), 1u);
    EXPECT_EQ(backend(w).bodyCount(), 0u);
    w.frames(3);
    EXPECT_EQ(backend(w).eventLog().size(), 1u);  // no exit for the scene that went
    // The new collider can also be found by a query, so the change of scene leaves the physics
    // usable.
    auto hit = Physics::raycast({0, 5, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "Floor");
}

namespace {
// Counts the exits it hears, in a count that outlives its scene.
struct PhExitCounter : Behaviour {
    static inline int exits = 0;
    void onTriggerExit(Collider&) override { ++exits; }
};
}  // namespace

TEST(PhysicsTriggers, AnUnloadedSceneHearsNoExitsWhateverTheOrderOfItsObjects) {
    TestWorld w;
    Registry::instance().component<PhExitCounter>("PhExitCounter");
    // The count is static and lasts for the whole process, so it is cleared before use.
    PhExitCounter::exits = 0;
    // The body comes first, its Rigidbody before its collider: freeing the collider must not call
    // into the zone, nor into the body's components already freed, while the scene goes whole.
    w.loadYaml(
        "scene: One\n"
        "objects:\n"
        "  - name: Box\n"
        "    components: [Rigidbody: {useGravity: false}, PhExitCounter: {}, BoxCollider: {}]\n"
        "  - name: Zone\n"
        "    components: [BoxCollider: {isTrigger: true, size: [4, 4, 4]}, PhExitCounter: {}]\n");
    w.frames(3);
    // The overlap must exist before the unload; otherwise a count of zero exits would prove
    // nothing.
    ASSERT_EQ(backend(w).pairCount(), 1u);
    w.loadYaml("scene: Two\nobjects:\n  - name: Floor\n");
    // Two more frames give an exit that was queued instead of dropped the chance to arrive late
    // and be counted.
    w.frames(2);
    EXPECT_EQ(PhExitCounter::exits, 0);
}

namespace {
// Switches its own zone off when something enters, as one-shot checkpoints do.
struct PhOneShot : Behaviour {
    int enters = 0;
    void onTriggerEnter(Collider&) override {
        ++enters;
        // This runs while the entry is being delivered, so the pair ends in the middle of the
        // dispatch, and the physics must cope with a collider changing there.
        gameObject().getComponent<Collider>()->setEnabled(false);
    }
};
}  // namespace

TEST(PhysicsTriggers, AZoneSwitchingItselfOffOnEntryIsEnteredOnceAndLeft) {
    Registry::instance().component<PhOneShot>("PhOneShot");
    Crossing c;
    PhOneShot& shot = c.zone->addComponent<PhOneShot>();
    // Ninety frames take the mover to about x = 5, well past the zone, so a second entry or a late
    // stay would have been recorded.
    c.w.frames(90);
    EXPECT_EQ(shot.enters, 1);
    // No stay comes between the two: the overlap was over before another step could report it. The
    // zone hears the exit too, because only its collider is off and the object still runs.
    EXPECT_EQ(c.moverLog->summary(), "enter:Zone exit:Zone");
    EXPECT_EQ(c.zoneLog->summary(), "enter:Mover exit:Mover");
    EXPECT_EQ(backend(c.w).eventLog(), (std::vector<std::string>{"enter Zone Mover", "exit Zone Mover"}));
}

TEST(PhysicsTriggers, ABodysTriggerFindsTheTerrain) {
    TestWorld w;
    registerTypes();
    GameObject& ground = GameObject::create("Ground");
    ground.addComponent<TerrainCollider>();
    GameObject& hills = GameObject::create("Hills");
    hills.transform().setPosition({20, 0, 0});
    auto& field = hills.addComponent<TerrainCollider>();
    field.size = {10, 0, 10};
    field.resolution = 2;
    // Four equal heights make a flat square at y = 1, from x = 20 to 30 and z = 0 to 10.
    field.heights = {1, 1, 1, 1};
    GameObject& feet = GameObject::create("Feet");
    // With radius 0.5 the sphere reaches down to y = -0.25, just below the ground plane.
    feet.transform().setPosition({0, 0.25f, 0});
    auto& sensor = feet.addComponent<SphereCollider>();
    sensor.radius = 0.5f;
    sensor.isTrigger = true;
    body(feet, false, true);
    PhRecorder& log = recorder(feet);
    w.frames(3);
    // Three frames are expected to give only two steps' events here, while the next three give
    // three. In a new world the number of frames isn't the number of steps.
    EXPECT_EQ(log.summary(), "enter:Ground stay:Ground");
    // Over the height field, clear of the plane.
    feet.transform().setPosition({25, 1.25f, 5});
    // At y = 1.25 the sphere reaches down to 0.75, below the field's surface at 1 but above the
    // plane at 0, so one overlap replaces the other.
    w.frames(3);
    // One step's entries go out before its exits.
    EXPECT_EQ(log.summary(), "enter:Ground stay:Ground enter:Hills exit:Ground stay:Hills*2");
    // Lifted clear of both.
    feet.transform().setPosition({25, 3, 5});
    w.frames(3);
    EXPECT_EQ(log.events.back().kind, "exit");
    // One exit for Ground and one for Hills.
    EXPECT_EQ(log.count("exit"), 2);
}

// Wall, sensor, car and truck all sit at the origin, so the sensor keeps touching the wall
// throughout. What changes is the body it belongs to, and that alone must end the old overlap.
TEST(PhysicsTriggers, AColliderThatChangesBodyLeavesItsOverlapsThereAndEntersAnew) {
    struct Case {
        const char* what;
        void (*act)(GameObject& car, GameObject& truck, GameObject& sensor);
        const char* truckHears;
    };
    const Case cases[] = {
        {"the car's body switched off",
         [](GameObject& car, GameObject&, GameObject&) { car.getComponent<Rigidbody>()->setEnabled(false); },
         ""},
        {"the sensor hung on the truck",
         [](GameObject&, GameObject& truck, GameObject& sensor) {
             // Passing true keeps the world pose, so the sensor stays where it is and only its
             // owner changes.
             sensor.transform().setParent(&truck.transform(), true);
         },
         "enter:Wall stay:Wall*2"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TestWorld w;
        registerTypes();
        box("Wall", {0, 0, 0}, {2, 2, 2});
        GameObject& car = GameObject::create("Car");
        body(car, false, true);
        GameObject& truck = GameObject::create("Truck");
        body(truck, false, true);
        GameObject& sensor = GameObject::create("Sensor");
        sensor.transform().setParent(&car.transform(), false);
        sensor.addComponent<SphereCollider>().isTrigger = true;
        PhRecorder& carLog = recorder(car);
        PhRecorder& truckLog = recorder(truck);
        PhRecorder& sensorLog = recorder(sensor);
        // Frames of exactly one 0.02 s step, so the summaries can name the exact number of stays:
        // three frames give one enter and two stays.
        for (int i = 0; i < 3; ++i) w.world().frame(0.02f);
        ASSERT_EQ(carLog.summary(), "enter:Wall stay:Wall*2");
        k.act(car, truck, sensor);
        for (int i = 0; i < 3; ++i) w.world().frame(0.02f);
        // The car heard the entry, so it hears the end; the truck hears an entry before any stay.
        EXPECT_EQ(carLog.summary(), "enter:Wall stay:Wall*2 exit:Wall");
        // With the car's body off the sensor is static, as is the wall, so there is no new
        // overlap, and the truck has no part in it. Hung on the truck, the sensor enters again and
        // the truck hears it from the start.
        EXPECT_EQ(truckLog.summary(), k.truckHears);
        EXPECT_EQ(sensorLog.events.front().kind, "enter");
        // The sensor's own object hears the end once in both cases, even where a new entry
        // follows.
        EXPECT_EQ(sensorLog.count("exit"), 1);
    }
}
