// The on-foot controller's feet and ragdoll copy: one footfall per step of ground covered, a
// lifted foot put down on stopping, and a ragdoll copy shown instead of the character (its contact
// records handed on to the character).
#include <gtest/gtest.h>

#include "kits/people/OnFootController.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "support/TestWorld.h"

using namespace platform;
using kits::OnFootController;
using testing_support::TestWorld;

namespace {

// Counts the footsteps the feet report (as the game's foot triggers do, by message to the root).
struct OfsFoot : Behaviour {
    int entries = 0;
    void onTriggerEnter(Collider& other) override {
        if (other.isTerrain()) {
            ++entries;
            transform().root().gameObject().sendMessage("StepOnTerrain");
        }
    }
    static void reflect(Reflect<OfsFoot>&) {}
};

const char* kYard = R"(
scene: Yard
objects:
  - name: Ground
    components: [TerrainCollider: {}]
  - name: Player
    position: [0, 0.9, 0]
    components:
      - Rigidbody: {constraints: FreezeRotation}
      - CapsuleCollider: {radius: 0.4, height: 1.8}
      - Renderer: {}
      - OnFootController: {leftFoot: Player/Left, rightFoot: Player/Right, stepLength: 0.8, groundDistance: 1, ragdoll: Doll}
    children:
      - name: Left
        position: [-0.15, -0.8, 0]
        components: [SphereCollider: {isTrigger: true, radius: 0.12}, OfsFoot]
      - name: Right
        position: [0.15, -0.8, 0]
        components: [SphereCollider: {isTrigger: true, radius: 0.12}, OfsFoot, Renderer: {}]
templates:
  - name: Doll
    tag: Ragdoll
    components: [Renderer: {}]
)";

class OnFootSteps : public ::testing::Test {
  protected:
    TestWorld w;
    void SetUp() override {
        Registry::instance().component<OfsFoot>("OfsFoot");
        w.loadYaml(kYard);
        w.seconds(0.5f);
    }
    OnFootController& player() { return *w->resolvePath("Player")->getComponent<OnFootController>(); }
    bool footDown(const char* path) { return w->resolvePath(path)->getComponent<Collider>()->enabled(); }
};

TEST_F(OnFootSteps, EachStepOfGroundCoveredPutsOneFootDown) {
    const int landed = player().footsteps;  // both feet entered the ground as the scene began
    EXPECT_TRUE(player().grounded);
    player().vertical = 1;  // 2 m/s
    w.seconds(2.2f);        // about 4.4 m: five strides of 0.8 m, the first only lifts a foot
    player().vertical = 0;
    w.seconds(0.5f);  // standing: the lifted foot lands too
    EXPECT_NEAR(w->resolvePath("Player")->transform().position().z, 4.4f, 0.2f);
    EXPECT_EQ(player().footsteps - landed, 5);
    EXPECT_TRUE(footDown("Player/Left"));
    EXPECT_TRUE(footDown("Player/Right"));
}

TEST_F(OnFootSteps, NoStepsWhileInRagdollAndTheCopyStandsInForTheCharacter) {
    player().ActivateRagdoll();
    w.frames(1);
    ASSERT_TRUE(player().ragdollCopy);
    EXPECT_EQ(player().ragdollCopy->tag(), "Ragdoll");
    EXPECT_FALSE(w->resolvePath("Player")->getComponent<Renderer>()->enabled());
    EXPECT_FALSE(w->resolvePath("Player/Right")->getComponent<Renderer>()->enabled());
    // The copy's contact records reach the character.
    player().ragdollCopy->sendMessage("OnRagdollCollisionEnter", 2.5f);
    EXPECT_EQ(player().ragdollHits, 1);
    EXPECT_EQ(player().lastRagdollCollision().to<float>(), 2.5f);
    const int before = player().footsteps;
    player().vertical = 1;
    w.seconds(1.0f);
    EXPECT_EQ(player().footsteps, before);
    w.seconds(2.5f);  // ragdollTime 3 s: up again, the copy goes
    EXPECT_FALSE(player().ragdollActive);
    EXPECT_FALSE(player().ragdollCopy);
    EXPECT_TRUE(w->resolvePath("Player")->getComponent<Renderer>()->enabled());
}

TEST_F(OnFootSteps, ADeadCharacterKeepsItsCopy) {
    player().TakeDamage(500);
    w.seconds(5.0f);
    EXPECT_TRUE(player().dead);
    EXPECT_TRUE(player().ragdollCopy);
}

}  // namespace
