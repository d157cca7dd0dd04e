// Rigid bodies: contacts with their relative velocity, kinematic bodies, freeze constraints,
// teleports, refused poses and determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "PhysicsSupport.h"

using namespace physics_test;
using testing_support::TestWorld;

// The ball's lowest point starts at 1.5 (centre 2, radius 0.5) and the ground's top is at 0, so it
// lands after about 0.55 s at about 5.4 units/s. The rest of the three seconds is spent lying
// there, so a count of one also shows that resting contact isn't reported again.
TEST(PhysicsBodies, AFallingBodyTouchesTheGroundOnceWithTheSpeedItFellWith) {
    TestWorld w;
    registerTypes();
    backend(w).recordEvents(true);
    GameObject& ground = box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& ball = GameObject::create("Ball");
    ball.transform().setPosition({0, 2.0f, 0});
    ball.addComponent<SphereCollider>().radius = 0.5f;
    body(ball);
    PhRecorder& ballLog = recorder(ball);
    PhRecorder& groundLog = recorder(ground);
    w.seconds(3.0f);

    ASSERT_EQ(ballLog.count("contact"), 1) << ballLog.summary();
    ASSERT_EQ(groundLog.count("contact"), 1);
    // Fell 1.5 units: t = sqrt(2 h / g), speed g t.
    const float t = std::sqrt(2.0f * 1.5f / 9.81f);
    const Collision& c = ballLog.contacts[0];
    EXPECT_EQ(c.gameObject.get(), &ground);
    EXPECT_EQ(c.collider.get(), ground.getComponent<Collider>());
    EXPECT_EQ(c.thisCollider.get(), ball.getComponent<Collider>());
    // The ground has a collider but no Rigidbody, so the ball's report names an object and a
    // collider and leaves the body empty.
    EXPECT_FALSE(c.rigidbody);
    // The tolerance is the speed gained in one and a half physics steps of 0.02 s, about 0.29,
    // because the landing is only noticed at a step and rarely at the exact moment t.
    EXPECT_NEAR(c.relativeVelocity.y, 9.81f * t, 9.81f * 0.02f * 1.5f);  // the ground comes up at it
    EXPECT_NEAR(c.relativeVelocity.x, 0.0f, 1e-3f);
    ASSERT_FALSE(c.contacts.empty());
    EXPECT_NEAR(c.contacts[0].point.y, 0.0f, 0.1f);
    EXPECT_NEAR(c.contacts[0].normal.y, 1.0f, 1e-3f);  // from the ground towards the ball
    // The ground's report describes the same touch from the other side, so the relative velocity
    // and the normal both change sign.
    const Collision& g = groundLog.contacts[0];
    EXPECT_EQ(g.gameObject.get(), &ball);
    EXPECT_EQ(g.rigidbody.get(), ball.getComponent<Rigidbody>());
    EXPECT_NEAR(g.relativeVelocity.y, -c.relativeVelocity.y, 1e-4f);
    EXPECT_NEAR(g.contacts[0].normal.y, -1.0f, 1e-3f);
    // Resting on the ground.
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
    // Both objects were told of the touch, yet the backend logs the pair as one event.
    EXPECT_EQ(backend(w).eventLog(), (std::vector<std::string>{"contact Ground Ball"}));
}

// The car has a body and no collider of its own; its only shape is the wheel on a child object.
// The contact has to reach the recorders on both objects, and the car's copy must still name the
// wheel's collider as the one that touched.
TEST(PhysicsBodies, AChildColliderTouchingTheGroundReportsToTheBodyToo) {
    TestWorld w;
    registerTypes();
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& car = GameObject::create("Car");
    car.transform().setPosition({0, 2, 0});
    Rigidbody& rb = body(car);
    GameObject& wheel = GameObject::create("Wheel");
    wheel.transform().setParent(&car.transform(), false);
    wheel.transform().setLocalPosition({0, -0.5f, 0});
    wheel.addComponent<SphereCollider>().radius = 0.5f;
    PhRecorder& carLog = recorder(car);
    PhRecorder& wheelLog = recorder(wheel);
    w.seconds(2.0f);
    ASSERT_EQ(carLog.count("contact"), 1);
    ASSERT_EQ(wheelLog.count("contact"), 1);
    EXPECT_EQ(carLog.contacts[0].thisCollider.get(), wheel.getComponent<Collider>());
    EXPECT_EQ(carLog.contacts[0].gameObject->name(), "Ground");
    // The wheel's bottom is 1 unit below the car's origin, so the car falls from 2 to 1 and lands
    // at about 4.4 units/s. The bound of 3 leaves room for step timing.
    EXPECT_GT(carLog.contacts[0].relativeVelocity.y, 3.0f);
    EXPECT_NEAR(car.transform().position().y, 1.0f, 0.02f);  // the wheel's bottom on the ground
    EXPECT_EQ(wheel.getComponent<Collider>()->attachedRigidbody(), &rb);
}

// Game code owns the pose of a kinematic body: gravity, a set velocity and the weight of a crate
// must all leave it alone, while moves made through the transform still push what lies on it.
TEST(PhysicsBodies, AKinematicBodyStaysWhereGameCodePutsIt) {
    TestWorld w;
    registerTypes();
    GameObject& table = box("Table", {0, 0, 0}, {4, 1, 4});
    Rigidbody& kin = body(table, true, true);
    kin.setVelocity({3, 0, 0});  // no effect on a kinematic body
    GameObject& crate = box("Crate", {0, 3, 0});
    body(crate);
    w.seconds(2.0f);
    // Compared exactly, since even a rounding error written back from the simulation would make
    // the table creep over time.
    EXPECT_EQ(table.transform().position(), (Vector3{0, 0, 0}));
    EXPECT_EQ(table.transform().rotation(), Quaternion::identity());
    EXPECT_NEAR(crate.transform().position().y, 1.0f, 0.02f);  // resting on it
    // Moved up by game code, it lifts the crate.
    for (int i = 1; i <= 50; ++i) {
        // Fifty small moves of 0.01 add up to 0.5, so contact can carry the crate along; one big
        // jump would put the table inside it. The table's top ends at 1.0 and the crate's centre
        // half a unit above that, at 1.5.
        table.transform().setPosition({0, 0.01f * i, 0});
        w.frames(1);
    }
    w.seconds(0.5f);
    EXPECT_EQ(table.transform().position(), (Vector3{0, 0.5f, 0}));
    EXPECT_NEAR(crate.transform().position().y, 1.5f, 0.02f);
}

// Each case starts with the same linear and angular velocity and differs only in its constraints.
// An axis that isn't listed as fixed must really move, so a body that is simply stuck fails the
// test as well.
TEST(PhysicsBodies, FreezeConstraintsHoldTheirAxesExactly) {
    using RC = RigidbodyConstraints;
    struct Case {
        const char* what;
        RC constraints;
        bool posFixed[3];
        bool rotFixed;
    };
    const Case cases[] = {
        {"none", RC::None, {false, false, false}, false},
        {"position Y", RC::FreezePositionY, {false, true, false}, false},
        {"position X and Z", RC::FreezePositionX | RC::FreezePositionZ, {true, false, true}, false},
        {"rotation", RC::FreezeRotation, {false, false, false}, true},
        {"position", RC::FreezePosition, {true, true, true}, false},
        {"all", RC::FreezeAll, {true, true, true}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TestWorld w;
        registerTypes();
        GameObject& b = box("B", {1, 2, 3});
        Rigidbody& rb = body(b);
        rb.constraints = k.constraints;
        rb.setVelocity({1, 1, 1});
        rb.setAngularVelocity({1, 2, 3});
        // Thirty frames are half a second: a free x or z axis travels about 0.5, and y about -0.7
        // once gravity is added to its upward start. Both are well past the 0.1 that counts as
        // moved.
        w.frames(30);
        const Vector3 p = b.transform().position();
        const Vector3 start{1, 2, 3};
        for (int i = 0; i < 3; ++i) {
            // Frozen axes are compared for equality, without a tolerance, because slow drift on a
            // frozen axis is a failure too.
            if (k.posFixed[i])
                EXPECT_EQ(p[i], start[i]) << "axis " << i;
            else
                EXPECT_GT(std::fabs(p[i] - start[i]), 0.1f) << "axis " << i;
        }
        if (k.rotFixed)
            EXPECT_EQ(b.transform().rotation(), Quaternion::identity());
        else
            EXPECT_GT(Quaternion::angle(b.transform().rotation(), Quaternion::identity()), 5.0f);
    }
}

TEST(PhysicsBodies, ATeleportReachesTheSimulationBeforeTheNextStep) {
    TestWorld w;
    registerTypes();
    GameObject& ground = box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    (void)ground;
    GameObject& b = box("B", {0, 0.5f, 0});
    Rigidbody& rb = body(b);
    // Half a second at rest gives the simulation a settled pose of its own, which is what could
    // overwrite the teleport below.
    w.seconds(0.5f);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.02f);
    // Off the ground's edge: it falls from the new place instead of snapping back.
    b.transform().setPosition({20, 0.5f, 0});
    w.frames(1);
    EXPECT_NEAR(b.transform().position().x, 20.0f, 1e-4f);
    w.seconds(0.5f);
    // Half a second of free fall covers about 1.2 units, from 0.5 to roughly -0.7. The ground ends
    // at x = 5, so nothing at x = 20 can stop it.
    EXPECT_LT(b.transform().position().y, -0.5f);
    EXPECT_LT(rb.velocity().y, -2.0f);
    // A ray sees it at the new place.
    auto hit = Physics::raycast({20, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "B");

    // A turn by game code (lookAt) reaches the simulation too.
    GameObject& beam = box("Beam", {0, 50, 0}, {1, 1, 8});
    body(beam, false);
    // This step puts the beam into the simulation unturned, so that the lookAt afterwards is a
    // change to an existing body and not just its starting pose.
    w.world().frame(0.02f);
    beam.transform().lookAt({10, 50, 0});
    w.world().frame(0.02f);
    EXPECT_TRUE(Quaternion::approxEqual(beam.transform().rotation(), Quaternion::euler(0, 90, 0), 1e-4f));
    auto side = Physics::raycast({10, 50, 0}, {-1, 0, 0});
    ASSERT_TRUE(side);
    EXPECT_EQ(side->collider->gameObject().name(), "Beam");
    // The ray starts 10 units out and meets the beam's end at half its length of 8, so 10 - 4 = 6.
    // An unturned beam would be hit on its thin side, at 9.5.
    EXPECT_NEAR(side->distance, 6.0f, 1e-3f);  // the long axis now points along X

    // A static collider moved by game code moves in the simulation too.
    GameObject& wall = box("Wall", {0, 0, 30});
    wall.transform().setPosition({0, 0, 40});
    w.frames(1);
    auto wallHit = Physics::raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(wallHit);
    EXPECT_NEAR(wallHit->distance, 39.5f, 1e-4f);
}

TEST(PhysicsBodies, NonFinitePosesNeverReachTheSimulation) {
    TestWorld w;
    registerTypes();
    GameObject& b = box("B", {0, 5, 0});
    body(b, false);
    GameObject& s = box("S", {3, 0, 0});
    // A few frames with good poses come first, because a refused pose is answered by going back to
    // the last good one.
    w.frames(3);
    const float nan = std::nanf("");
    b.transform().setPosition({nan, 0, 0});
    s.transform().setPosition({0, nan, 0});
    w.frames(2);
    EXPECT_TRUE(w.logged("B: physics: refused a non-finite pose"));
    EXPECT_TRUE(w.logged("S: physics: refused a non-finite pose"));
    // The transforms are restored as well, so game code doesn't go on reading NaN. The body was
    // made without gravity, which is why its height can be compared exactly.
    EXPECT_EQ(b.transform().position(), (Vector3{0, 5, 0}));
    EXPECT_EQ(s.transform().position(), (Vector3{3, 0, 0}));
    auto hit = Physics::raycast({3, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    // The top of S is at 0.5, and 10 - 0.5 = 9.5 shows that its collider is still at the old place
    // and can still be hit.
    EXPECT_NEAR(hit->distance, 9.5f, 1e-4f);
    // The velocity is checked when it is set, so the message is there without running another
    // frame.
    b.getComponent<Rigidbody>()->setVelocity({nan, 0, 0});
    EXPECT_TRUE(w.logged("Rigidbody.velocity: refused a non-finite value"));
}

namespace {
// A pile of boxes and balls dropped on the ground, knocked about; every pose after 2 s.
std::vector<float> runPile() {
    TestWorld w;
    registerTypes();
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    std::vector<GameObject*> all;
    for (int i = 0; i < 12; ++i) {
        // The boxes start 1.1 apart in height and staggered sideways, and the tilt and spin below
        // differ from box to box, so they tumble against each other. Many contacts are what would
        // bring out a difference in solving order.
        GameObject& b = box("Box" + std::to_string(i), {0.3f * (i % 3), 1.0f + 1.1f * i, 0.2f * (i % 2)});
        b.transform().setEulerAngles({10.0f * i, 7.0f * i, 0});
        body(b).setAngularVelocity({0.5f, 0, 0.25f * i});
        all.push_back(&b);
    }
    w.seconds(2.0f);
    std::vector<float> poses;
    for (GameObject* o : all) {
        const Vector3 p = o->transform().position();
        const Quaternion q = o->transform().rotation();
        poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return poses;
}
}  // namespace

TEST(PhysicsBodies, TheSameRunGivesTheSamePosesBitForBit) {
    const std::vector<float> a = runPile();
    const std::vector<float> b = runPile();
    // This has to stop the test on failure, since memcmp below reads a.size() floats from both
    // vectors.
    ASSERT_EQ(a.size(), b.size());
    // Comparing bytes is stricter than comparing floats: it tells 0 from -0 and allows no rounding
    // difference at all.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    // And the pile did move.
    EXPECT_NE(a[1], 2.1f);
}

// An impulse is divided by the mass, 4 / 2 = 2 units/s, while a velocity change ignores it and
// adds its 3 as given. Gravity is off so that nothing else alters the velocity.
TEST(PhysicsBodies, ForcesAndImpulsesChangeTheVelocity) {
    TestWorld w;
    registerTypes();
    GameObject& b = box("B", {0, 0, 0});
    Rigidbody& rb = body(b, false);
    rb.mass = 2.0f;
    rb.addForce({4, 0, 0}, ForceMode::Impulse);  // 2 units/s
    // Two frames last about 33 ms and so contain at least one physics step of 20 ms; a single
    // frame of about 17 ms might contain none.
    w.frames(2);
    EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-4f);
    rb.addForce({0, 0, 3}, ForceMode::VelocityChange);
    w.frames(2);
    EXPECT_NEAR(rb.velocity().z, 3.0f, 1e-4f);
}

// The hand is a child of the torso, but both have bodies of their own. Writing the torso's new
// pose also carries its children along, so the hand must be placed by its own simulated world pose
// or it would fall twice as far.
TEST(PhysicsBodies, ABodyInsideAnotherBodysHierarchyLandsWhereItWasSimulated) {
    TestWorld w;
    registerTypes();
    box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    GameObject& torso = box("Torso", {0, 3, 0});
    GameObject& hand = GameObject::create("Hand");
    hand.transform().setParent(&torso.transform(), false);
    hand.transform().setLocalPosition({3, 1, 0});
    hand.addComponent<SphereCollider>().radius = 0.5f;
    body(hand);
    body(torso);  // the carrying body joins last
    w.seconds(0.5f);
    // Falling side by side, each where it was simulated.
    EXPECT_NEAR(hand.transform().position().y - torso.transform().position().y, 1.0f, 1e-3f);
    w.seconds(2.0f);
    EXPECT_NEAR(torso.transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(hand.transform().position().y, 0.5f, 0.02f);
    // The hand started at world height 4, one above the torso, and now lies at the same height.
    // Its local offset has therefore changed from 1 to 0, while its sideways distance of 3 stayed.
    EXPECT_NEAR(hand.transform().position().x, 3.0f, 0.02f);
    EXPECT_EQ(hand.getComponent<Collider>()->attachedRigidbody(), hand.getComponent<Rigidbody>());
}

// Sizes and the trigger flag are plain fields that game code writes directly, so the simulation
// has to notice the new values by itself, even for a crate that has been lying still and for a
// post without a body.
TEST(PhysicsBodies, ShapeValuesChangedByGameCodeTakeEffect) {
    TestWorld w;
    registerTypes();
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& crate = box("Crate", {0, 0.5f, 0});
    body(crate);
    GameObject& post = box("Post", {5, 0.5f, 0});
    w.seconds(1.0f);
    crate.getComponent<BoxCollider>()->size = {1, 3, 1};
    post.getComponent<BoxCollider>()->size = {1, 5, 1};
    w.seconds(1.5f);
    // At height 3 the crate reaches from -1 to 2, one unit deep in the ground, and has to rise
    // until its centre is at 1.5.
    EXPECT_NEAR(crate.transform().position().y, 1.5f, 0.03f);  // pushed up out of the ground
    auto hit = Physics::raycast({5, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    // The post has no body and isn't pushed anywhere: its centre stays at 0.5 and its top is now
    // at 0.5 + 2.5 = 3.
    EXPECT_NEAR(hit->point.y, 3.0f, 1e-4f);
    // A collider turned into a trigger stops holding the crate up.
    GameObject& shelf = box("Shelf", {10, 2, 0}, {2, 0.2f, 2});
    GameObject& cup = box("Cup", {10, 2.7f, 0});
    body(cup);
    w.seconds(1.0f);
    EXPECT_NEAR(cup.transform().position().y, 2.6f, 0.03f);
    shelf.getComponent<BoxCollider>()->isTrigger = true;
    w.seconds(1.0f);
    // From 2.6 down to lying on the ground at 0.5 takes about 0.65 s, so one second is enough.
    EXPECT_LT(cup.transform().position().y, 1.0f);
}

// A collider outlives its body: once the Rigidbody is off or gone, the object stops in mid-air and
// its shape stays there as a static one that rays still hit.
TEST(PhysicsBodies, ABodyThatGoesLeavesItsCollidersStatic) {
    struct Case {
        const char* what;
        void (*act)(Rigidbody&);
    };
    const Case cases[] = {
        {"switched off", [](Rigidbody& rb) { rb.setEnabled(false); }},
        {"destroyed", [](Rigidbody& rb) { destroy(rb); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TestWorld w;
        registerTypes();
        GameObject& b = box("B", {0, 10, 0});
        Rigidbody& rb = body(b);
        w.seconds(0.5f);
        const float y = b.transform().position().y;
        EXPECT_LT(y, 9.0f);
        EXPECT_EQ(b.getComponent<Collider>()->attachedRigidbody(), &rb);
        // In the second case this destroys the component, so rb isn't used again after this call.
        k.act(rb);
        w.seconds(0.5f);
        EXPECT_EQ(b.transform().position().y, y);
        EXPECT_EQ(b.getComponent<Collider>()->attachedRigidbody(), nullptr);
        // Static colliders don't count as bodies here, so zero means the body itself was removed
        // and not merely stopped.
        EXPECT_EQ(backend(w).bodyCount(), 0u);
        auto hit = Physics::raycast({0, 20, 0}, {0, -1, 0});
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->point.y, y + 0.5f, 1e-4f);
    }
}

TEST(PhysicsBodies, AKinematicBodyReadsTheSpeedOfItsMoves) {
    TestWorld w;
    registerTypes();
    GameObject& car = box("Car", {0, 0, 0});
    Rigidbody& rb = body(car, false, true);
    for (int i = 1; i <= 10; ++i) {
        car.transform().setPosition({0.2f * static_cast<float>(i), 0, 0});  // 0.2 per physics step
        // A frame of exactly one physics step keeps moves and steps in pace: 0.2 / 0.02 = 10
        // units/s. With frames of 1/60 s some would hold no step and the speed read would jump
        // about.
        w.world().frame(0.02f);
    }
    EXPECT_NEAR(rb.velocity().x, 10.0f, 1e-3f);
    EXPECT_NEAR(rb.velocity().y, 0.0f, 1e-4f);
    // Also in a step in which the body is rebuilt (its shape changed).
    for (int i = 11; i <= 13; ++i) {
        car.transform().setPosition({0.2f * static_cast<float>(i), 0, 0});
        // The size differs in each pass (1.1, 1.2, 1.3), so the rebuild happens every time, and
        // the speed must carry over from the body's previous pose.
        car.getComponent<BoxCollider>()->size = Vector3::one() * (1.0f + 0.1f * static_cast<float>(i - 10));
        w.world().frame(0.02f);
        EXPECT_NEAR(rb.velocity().x, 10.0f, 1e-3f) << "step " << i;
    }
}

// Moving a child without moving the body's own object changes only where the shape sits within the
// body. Rays and contacts must follow it, and the body's own pose must not change.
TEST(PhysicsBodies, PartsMovedInsideABodyMoveItsShape) {
    TestWorld w;
    registerTypes();
    GameObject& robot = GameObject::create("Robot");
    Rigidbody& rb = body(robot, false, true);
    GameObject& torso = box("Torso", {0, 0, 0});
    torso.transform().setParent(&robot.transform(), false);
    GameObject& arm = box("Arm", {0, 0, 0});
    arm.transform().setParent(&robot.transform(), false);
    arm.transform().setLocalPosition({2, 0, 0});
    w.world().frame(0.02f);
    auto at = [](float x) {
        auto h = Physics::raycast({x, 10, 0}, {0, -1, 0});
        return h ? h->collider->gameObject().name() : std::string("nothing");
    };
    EXPECT_EQ(at(2), "Arm");
    EXPECT_EQ(at(4), "nothing");
    // Animated: the arm swings out, the body stays where it is.
    for (int i = 1; i <= 4; ++i) {
        arm.transform().setLocalPosition({2.0f + 0.5f * static_cast<float>(i), 0, 0});
        w.world().frame(0.02f);
    }
    // The arm went from x = 2 to x = 4 in four steps of 0.5 and now covers 3.5 to 4.5, which
    // leaves x = 2 empty.
    EXPECT_EQ(at(4), "Arm");
    EXPECT_EQ(at(2), "nothing");
    EXPECT_EQ(at(0), "Torso");
    EXPECT_EQ(arm.getComponent<Collider>()->attachedRigidbody(), &rb);
    EXPECT_EQ(robot.transform().position(), Vector3::zero());
    // The simulation sees the arm there too: a ball lands on it.
    GameObject& ball = GameObject::create("Ball");
    ball.transform().setPosition({4, 3, 0});
    ball.addComponent<SphereCollider>().radius = 0.5f;
    body(ball);
    w.seconds(1.0f);
    // The arm's top is at 0.5 and the ball's radius is 0.5, hence 1.0. There is no ground in this
    // world, so a ball that missed the arm would be far below by now.
    EXPECT_NEAR(ball.transform().position().y, 1.0f, 0.03f);
}

namespace {
// Keeps a body sliding along +z at a fixed speed, its vertical speed cleared every step.
struct PhSlider : Behaviour {
    float speed = 5.0f;
    void fixedUpdate() override {
        auto* rb = gameObject().getComponent<Rigidbody>();
        // Only the linear velocity is set; the spin is left to the simulation, so the box can
        // still tip.
        rb->setVelocity({0.0f, 0.0f, speed});
    }
};
}  // namespace

TEST(PhysicsBodies, ABoxSlidingOverTheGroundStaysOnTopOfIt) {
    Registry::instance().component<PhSlider>("PhSlider");
    for (const bool plane : {true, false}) {
        SCOPED_TRACE(plane ? "terrain plane" : "box ground");
        TestWorld w;
        registerTypes();
        if (plane)
            GameObject::create("Ground").addComponent<TerrainCollider>();
        else
            box("Ground", {0, -0.5f, 0}, {200, 1, 200});
        GameObject& car = GameObject::create("Car");
        car.transform().setPosition({0, 0.5f, 0});
        car.addComponent<BoxCollider>().size = {2, 1, 4};
        body(car);  // free to tip: a one-point plane contact lets it rock into the ground
        car.addComponent<PhSlider>();
        w.seconds(2.0f);
        // 5 units/s for 2 s gives 10. Falling short of it would mean that the box caught on the
        // ground.
        EXPECT_NEAR(car.transform().position().z, 10.0f, 0.3f);
        EXPECT_NEAR(car.transform().position().y, 0.5f, 0.03f);
    }
}

TEST(PhysicsBodies, CollidersFollowWhenAnObjectAboveThemChangesParent) {
    // Street / Car (kinematic body) / Door / Handle (box), all under one root; the door comes off
    // and is put down elsewhere, then hung on the truck. Only the door's parent changes.
    TestWorld w;
    registerTypes();
    GameObject& street = GameObject::create("Street");
    GameObject& car = GameObject::create("Car");
    car.transform().setParent(&street.transform(), false);
    car.transform().setPosition({0, 0, -10});
    Rigidbody& carBody = body(car, false, true);
    GameObject& truck = GameObject::create("Truck");
    truck.transform().setParent(&street.transform(), false);
    truck.transform().setPosition({-20, 0, 0});
    Rigidbody& truckBody = body(truck, false, true);
    GameObject& door = GameObject::create("Door");
    door.transform().setParent(&car.transform(), false);
    door.transform().setLocalPosition({0, 0, 5});
    GameObject& handle = box("Handle", {0, 0, 0});
    handle.transform().setParent(&door.transform(), false);
    Collider& c = *handle.getComponent<Collider>();
    auto at = [](Vector3 p) {
        auto h = Physics::raycast(p + Vector3{0, 10, 0}, {0, -1, 0});
        return h ? h->collider->gameObject().name() : std::string("nothing");
    };
    w.world().frame(0.02f);
    EXPECT_EQ(c.attachedRigidbody(), &carBody);
    EXPECT_EQ(at({0, 0, -5}), "Handle");

    door.transform().setParent(&street.transform(), true);
    door.transform().setPosition({20, 0, 0});
    w.world().frame(0.02f);
    // The door now hangs from the street, which has no body, so the handle's collider belongs to
    // none and becomes static.
    EXPECT_EQ(c.attachedRigidbody(), nullptr);
    EXPECT_EQ(at({20, 0, 0}), "Handle");
    EXPECT_EQ(at({0, 0, -5}), "nothing");

    // Hung on the truck, and made bigger in the same frame.
    door.transform().setParent(&truck.transform(), false);
    door.transform().setLocalPosition({0, 0, 5});
    handle.getComponent<BoxCollider>()->size = {3, 1, 1};
    w.world().frame(0.02f);
    EXPECT_EQ(c.attachedRigidbody(), &truckBody);
    // The handle sits at x = -20. With its new width of 3 it reaches to -21.5, while the old width
    // of 1 ended at -20.5, so a hit at -21.2 proves that both the new parent and the new size
    // arrived.
    EXPECT_EQ(at({-21.2f, 0, 5}), "Handle");
    EXPECT_EQ(at({20, 0, 0}), "nothing");
    truck.transform().setPosition({-40, 0, 0});
    w.world().frame(0.02f);
    // Moving only the truck must now carry the handle with it, as part of the truck's body.
    EXPECT_EQ(at({-40, 0, 5}), "Handle");
}

// A sleeping body isn't simulated until something wakes it, so taking away or lowering the plane
// has to wake what lay on it; otherwise the crate would hang in the air.
TEST(PhysicsBodies, BodiesAsleepOnAPlaneFallWhenItGoesOrMoves) {
    struct Case {
        const char* what;
        void (*act)(GameObject& ground);
    };
    const Case cases[] = {
        {"switched off", [](GameObject& g) { g.getComponent<TerrainCollider>()->setEnabled(false); }},
        {"moved down",
         [](GameObject& g) {
             g.transform().setPosition({0, -5, 0});
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TestWorld w;
        registerTypes();
        GameObject& ground = GameObject::create("Ground");
        ground.addComponent<TerrainCollider>();
        GameObject& crate = box("Crate", {0, 0.5f, 0});
        Rigidbody& rb = body(crate);
        w.seconds(4.0f);
        // Without a sleeping crate the checks below would prove nothing, so the test stops here if
        // it is still awake.
        ASSERT_TRUE(rb.isSleeping());
        k.act(ground);
        w.seconds(0.5f);
        EXPECT_FALSE(rb.isSleeping());
        // Half a second of falling takes it from 0.5 to about -0.7. The lowered plane is at -5, so
        // in that case too the crate is still on its way down.
        EXPECT_LT(crate.transform().position().y, -0.5f);
    }
}
