// Content that sets physics values the simulation cannot use is refused at the value.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

#include "PhysicsSupport.h"

using namespace physics_test;
using testing_support::TestWorld;

// Loads one scene per bad value and expects a message with the place, the field, the rule and the
// value it got. The scene as a whole must be refused, not only the faulty component.
TEST(PhysicsContent, BadValuesAreRefusedWithTheirPlace) {
    struct Case {
        const char* component;
        const char* expect;  // after "test.yaml:6:7: "
    };
    const Case cases[] = {
        {"BoxCollider: {size: [0, 1, 1]}", "BoxCollider.size: must be above 0 on every axis, got [0, 1, 1]"},
        {"BoxCollider: {size: [1, -2, 1]}",
         "BoxCollider.size: must be above 0 on every axis, got [1, -2, 1]"},
        {"SphereCollider: {radius: 0}", "SphereCollider.radius: must be above 0, got 0"},
        {"SphereCollider: {radius: -0.5}", "SphereCollider.radius: must be above 0, got -0.5"},
        {"CapsuleCollider: {radius: 0.5, height: 0}", "CapsuleCollider.height: must be above 0, got 0"},
        {"CapsuleCollider: {radius: -1}", "CapsuleCollider.radius: must be above 0, got -1"},
        {"Rigidbody: {mass: -1}", "Rigidbody.mass: must be 0 or more, got -1"},
        {"Rigidbody: {drag: -0.1}", "Rigidbody.drag: must be 0 or more, got -0.1"},
        {"TerrainCollider: {resolution: 3, heights: [0, 1]}",
         "TerrainCollider.heights: expected 9 samples (resolution 3 squared), got 2"},
        {"TerrainCollider: {resolution: 1, heights: [0]}",
         "TerrainCollider.resolution: must be 2 to 4096 for a height field, got 1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.component);
        TestWorld w;
        // The sound object comes first on purpose: a loader that built objects as it read them
        // would leave its collider behind.
        const std::string scene = std::string("scene: Bad\n") +
                                  "objects:\n"
                                  "  - name: Fine\n"
                                  "    components: [BoxCollider: {}]\n"
                                  "  - name: Broken\n"
                                  "    components:\n"
                                  "      - " +
                                  k.component + "\n";
        auto err = w.tryLoadYaml(scene);
        ASSERT_TRUE(err);
        EXPECT_NE(err->find("test.yaml:7:"), std::string::npos) << *err;
        EXPECT_NE(err->find(k.expect), std::string::npos) << *err;
        // Zero also covers the collider of Fine, which was valid by itself.
        EXPECT_EQ(backend(w).colliderCount(), 0u);  // nothing half-loaded
    }
}

// The counterpart to the refusals: values at the edge of what is allowed, such as a mass of 0,
// must load and then behave in the simulation.
TEST(PhysicsContent, GoodValuesLoadAndTakePart) {
    TestWorld w;
    auto err = w.tryLoadYaml(
        "scene: Good\n"
        "objects:\n"
        "  - name: Ground\n"
        "    components: [TerrainCollider: {}]\n"
        "  - name: Crate\n"
        "    position: [0, 3, 0]\n"
        "    components:\n"
        "      - BoxCollider: {size: [1, 2, 1], center: [0, 1, 0]}\n"
        "      - Rigidbody: {mass: 0, constraints: FreezeRotation, isKinematic: false}\n"
        "  - name: Pole\n"
        "    position: [5, 0, 0]\n"
        "    layer: 2\n"
        "    components: [CapsuleCollider: {radius: 0.25, height: 3, direction: Z}]\n");
    ASSERT_FALSE(err) << *err;
    // The terrain, the crate's box and the pole's capsule; only the crate brings a body.
    EXPECT_EQ(backend(w).colliderCount(), 3u);
    EXPECT_EQ(backend(w).bodyCount(), 1u);
    auto* rb = find("Crate")->getComponent<Rigidbody>();
    EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezeRotation);
    // Long enough for the crate to fall 3 units and settle. Its box is 2 high and centred 1 above
    // the object, so the underside is at the object's own y and comes to rest at 0.
    w.seconds(2.0f);
    EXPECT_NEAR(find("Crate")->transform().position().y, 0.0f, 0.02f);  // the box bottom on the plane
}

// Values set by code do not pass the loader's checks, so the simulation has to catch them itself.
// Each row first lets a sound post join the world and then spoils one value.
TEST(PhysicsContent, NonFiniteShapeValuesSetByCodeAreRefused) {
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        void (*make)(GameObject&);
        // Kept apart from make, so that there is a good shape to fall back on when the bad value
        // arrives.
        void (*spoil)(GameObject&, float);
        float bad;
    };
    const Case cases[] = {
        {"box size", [](GameObject& o) { o.addComponent<BoxCollider>(); },
         [](GameObject& o, float v) {
             o.getComponent<BoxCollider>()->size = {v, 1, 1};
         },
         nan},
        {"box size", [](GameObject& o) { o.addComponent<BoxCollider>(); },
         [](GameObject& o, float v) {
             o.getComponent<BoxCollider>()->size = {1, v, 1};
         },
         inf},
        {"sphere radius", [](GameObject& o) { o.addComponent<SphereCollider>().radius = 0.5f; },
         [](GameObject& o, float v) { o.getComponent<SphereCollider>()->radius = v; }, inf},
        {"capsule height", [](GameObject& o) { o.addComponent<CapsuleCollider>().height = 1.0f; },
         [](GameObject& o, float v) { o.getComponent<CapsuleCollider>()->height = v; }, nan},
        {"center", [](GameObject& o) { o.addComponent<BoxCollider>(); },
         [](GameObject& o, float v) {
             o.getComponent<BoxCollider>()->center = {0, v, 0};
         },
         inf},
        {"object scale", [](GameObject& o) { o.addComponent<BoxCollider>(); },
         [](GameObject& o, float v) {
             o.transform().setLocalScale({v, 1, 1});
         },
         inf},
        {"object scale", [](GameObject& o) { o.addComponent<SphereCollider>().radius = 0.5f; },
         [](GameObject& o, float v) {
             o.transform().setLocalScale({1, 1, v});
         },
         nan},
    };
    for (const Case& k : cases) {
        // Some labels occur twice, so the trace adds which kind of bad value the row uses.
        SCOPED_TRACE(std::string(k.what) + (std::isnan(k.bad) ? " NaN" : " infinite"));
        TestWorld w;
        registerTypes();
        box("Ground", {0, -0.5f, 0}, {20, 1, 20});
        GameObject& post = GameObject::create("Post");
        post.transform().setPosition({5, 0.5f, 0});  // every post's top at 1
        k.make(post);
        GameObject& ball = box("Ball", {0, 2, 0});
        body(ball);
        // The good shape has to be in the simulation before the value is spoiled.
        w.frames(2);
        k.spoil(post, k.bad);
        // Gives the ball time to fall from 2 and come to rest on the ground.
        w.seconds(2.0f);
        EXPECT_TRUE(w.logged("Post: physics: refused a non-finite shape value"));
        // The post keeps its last shape, and the rest of the world goes on: the ball lands.
        auto hit = Physics::raycast({5, 10, 0}, {0, -1, 0});
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider->gameObject().name(), "Post");
        // From y = 10 down to the post's old top at 1. In the scale rows too, where the bad value
        // sits in the transform and not in the collider.
        EXPECT_NEAR(hit->distance, 9.0f, 1e-3f);
        // The ball is a unit box, so it rests with its centre 0.5 above the ground's top at 0.
        EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.03f);
        // A second ray, away from the post, shows that queries elsewhere in the world still give
        // an answer.
        auto down = Physics::raycast({0, 10, 0}, {0, -1, 0});
        ASSERT_TRUE(down);
        EXPECT_EQ(down->collider->gameObject().name(), "Ball");
    }
}

TEST(PhysicsContent, AColliderJoiningWithNonFiniteValuesDoesNotSpoilTheWorld) {
    TestWorld w;
    registerTypes();
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& ball = box("Ball", {0, 2, 0});
    body(ball);
    GameObject& post = GameObject::create("Post");
    post.transform().setPosition({5, 0.5f, 0});
    // Bad from the start, unlike the post in the test above, so there is no earlier shape to keep.
    post.addComponent<SphereCollider>().radius = std::numeric_limits<float>::infinity();
    w.seconds(2.0f);
    EXPECT_TRUE(w.logged("Post: physics: refused a non-finite shape value"));
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.03f);
    // Once the value is fixed the collider takes it.
    post.getComponent<SphereCollider>()->radius = 0.5f;
    // The new radius is picked up during a frame, so one has to run before the cast.
    w.frames(1);
    auto hit = Physics::raycast({5, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    // Centre 0.5 plus radius 0.5 puts the top at 1, which is 9 below the ray's start.
    EXPECT_NEAR(hit->distance, 9.0f, 1e-3f);
}

TEST(PhysicsContent, NonFiniteBodySettingsSetByCodeAreRefusedOnce) {
    TestWorld w;
    registerTypes();
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& b = box("Crate", {0, 0.5f, 0});
    Rigidbody& rb = body(b);
    // Lets the crate settle with good settings before they are spoiled.
    w.seconds(0.5f);
    rb.mass = std::nanf("");
    rb.drag = std::numeric_limits<float>::infinity();
    // At 0.02 s a step this is about 200 steps, so a refusal reported in each of them would flood
    // the log, and the crate has time to fall asleep.
    w.seconds(4.0f);
    int lines = 0;
    for (const auto& l : w.log())
        lines += l.find("Crate: physics: refused a non-finite mass or drag") != std::string::npos;
    // One line covers both fields, although mass and drag are bad together and stay bad for the
    // whole run.
    EXPECT_EQ(lines, 1);
    // Not rebuilt every step: the resting crate falls asleep.
    EXPECT_TRUE(rb.isSleeping());
    // The crate neither sinks nor jumps, so the bad settings did not reach its motion.
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.02f);
}
