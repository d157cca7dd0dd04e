// Content that sets physics values the simulation cannot use is refused at the value.
#include <gtest/gtest.h>

#include "PhysicsSupport.h"

using namespace physics_test;
using testing_support::TestWorld;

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
        EXPECT_EQ(backend(w).colliderCount(), 0u);  // nothing half-loaded
    }
}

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
    EXPECT_EQ(backend(w).colliderCount(), 3u);
    EXPECT_EQ(backend(w).bodyCount(), 1u);
    auto* rb = find("Crate")->getComponent<Rigidbody>();
    EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezeRotation);
    w.seconds(2.0f);
    EXPECT_NEAR(find("Crate")->transform().position().y, 0.0f, 0.02f);  // the box bottom on the plane
}
