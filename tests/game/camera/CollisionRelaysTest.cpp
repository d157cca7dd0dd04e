// The collision relays: ragdoll contact records, damaging objects, the restart volume, and the
// action spot read by the character controller.
#include <gtest/gtest.h>

#include "game/camera/CameraWorld.h"
#include "game/camera/CollisionMessage.h"
#include "game/camera/ObjectDamage.h"
#include "game/camera/RagdollCollision.h"
#include "game/camera/ResetScene.h"
#include "kits/people/OnFootController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"

using namespace platform;
using camera_support::CameraWorld;
using game::RagdollCollision;

namespace {

// Keeps every ragdoll contact record it is sent.
struct RelayRecorder : Behaviour {
    std::vector<RagdollCollision> records;
    // Running totals: damage adds up the amounts received, while ragdolls counts calls, so
    // repeated messages show up as a larger number.
    int damage = 0, ragdolls = 0;
    void OnRagdollCollisionEnter(const RagdollCollision& r) { records.push_back(r); }
    void TakeDamage(int32_t amount) { damage += amount; }
    void ActivateRagdoll() { ++ragdolls; }
    // Registers the three handlers under their message names. The relays under test know nothing
    // of this type, so a handler left out here would record nothing.
    static void reflect(Reflect<RelayRecorder>& r) {
        r.op("OnRagdollCollisionEnter", &RelayRecorder::OnRagdollCollisionEnter)
            .op("TakeDamage", &RelayRecorder::TakeDamage)
            .op("ActivateRagdoll", &RelayRecorder::ActivateRagdoll);
    }
};

// Each test gets a fresh CameraWorld. RelayRecorder is registered once for the suite, before any
// scene text names it as a component.
class RelaysTest : public ::testing::Test {
  protected:
    CameraWorld w;
    static void SetUpTestSuite() { Registry::instance().component<RelayRecorder>("RelayRecorder"); }
};

TEST(RagdollCollisionRecord, KeepsTheSenderAndContactWithTheImpactForce) {
    testing_support::TestWorld w;
    GameObject& part = GameObject::create("Arm");
    Collision c;
    // Chosen for a whole-number length: sqrt(9 + 16 + 144) = 13, the expected impact force.
    c.relativeVelocity = {3, -4, 12};
    const RagdollCollision r(part, c);
    EXPECT_EQ(r.Sender(), &part);
    EXPECT_FLOAT_EQ(r.ImpactForce(), 13.0f);
    EXPECT_EQ(r.Collision().relativeVelocity, Vector3(3, -4, 12));
}

TEST_F(RelaysTest, TwoBodyPartsLandingInOneStepSendTwoRecordsToTheRoot) {
    // The ground's top is at y = 0.5 and each part's underside at 3 - 0.15 = 2.85, so both fall
    // 2.35 m. Equal heights and sizes are what make them land together.
    w.loadYaml(R"(
scene: Fall
objects:
  - name: Ground
    components: [BoxCollider: {size: [20, 1, 20]}]
  - name: Ragdoll
    position: [0, 3, 0]
    components: [RelayRecorder]
    children:
      - name: Arm
        position: [-1, 0, 0]
        components: [Rigidbody: {}, BoxCollider: {size: [0.3, 0.3, 0.3]}, CollisionMessage]
      - name: Leg
        position: [1, 0, 0]
        components: [Rigidbody: {}, BoxCollider: {size: [0.3, 0.3, 0.3]}, CollisionMessage]
)");
    // The part's root is checked after this first frame, while both parts are still in the air.
    w.frames(1);
    EXPECT_EQ(w.get<game::CollisionMessage>("Ragdoll/Arm").root.get(), &w.at("Ragdoll"));
    auto& rec = w.get<RelayRecorder>("Ragdoll");
    // Stops at the first frame that yields a record, or after 120 frames. Finding two records
    // afterwards therefore means both arrived in that same frame.
    for (int i = 0; i < 120 && rec.records.empty(); ++i) w.frames(1);
    ASSERT_EQ(rec.records.size(), 2u) << "both parts touch down in the same step";
    EXPECT_EQ(rec.records[0].Sender(), &w.at("Ragdoll/Arm"));
    EXPECT_EQ(rec.records[1].Sender(), &w.at("Ragdoll/Leg"));
    for (const auto& r : rec.records) {
        // At 9.81 m/s² a 2.35 m fall ends near sqrt(2 * 9.81 * 2.35) = 6.8 m/s, which leaves room
        // for stepping error above the limit of 5.
        EXPECT_GT(r.ImpactForce(), 5.0f) << "a fall of about 2.35 m";
        EXPECT_EQ(r.ImpactForce(), r.Collision().relativeVelocity.magnitude());
        EXPECT_EQ(r.Collision().gameObject.get(), &w.at("Ground"));
    }
}

TEST_F(RelaysTest, APartWhoseRootWasRemovedSendsNothing) {
    w.loadYaml(R"(
scene: Fall
objects:
  - name: Ragdoll
    components: [RelayRecorder]
    children:
      - name: Arm
        components: [CollisionMessage]
)");
    w.frames(1);
    GameObject& arm = w.at("Ragdoll/Arm");
    // Detaching after the first frame shows that the part keeps the root it already found instead
    // of following its current parent.
    arm.transform().setParent(nullptr);
    auto& part = *arm.getComponent<game::CollisionMessage>();
    // Calls the handler directly with an empty contact, so no bodies or falling are needed.
    part.onCollisionEnter(Collision{});
    EXPECT_EQ(w.get<RelayRecorder>("Ragdoll").records.size(), 1u) << "the root still exists";
    destroy(w.at("Ragdoll"));
    // Lets the destruction take effect before the part is hit again; its root reference must then
    // test false.
    w.frames(1);
    EXPECT_NO_THROW(part.onCollisionEnter(Collision{}));
    EXPECT_FALSE(part.root);
}

TEST_F(RelaysTest, ADamagingObjectHurtsOnlyThePlayerAndThrowsItIntoRagdollWhenAsked) {
    // The tag sits on Body but the recorder on its parent, so damage has to travel up from the
    // collider that was hit. Walker has a recorder too, so a wrongly sent message would be seen.
    w.loadYaml(R"(
scene: Yard
objects:
  - name: Player
    components: [RelayRecorder]
    children:
      - name: Body
        tag: Player
        components: [CapsuleCollider: {}]
  - name: Walker
    components: [RelayRecorder, CapsuleCollider: {}]
  - name: Spikes
    components: [BoxCollider: {}, ObjectDamage: {damage: 15}]
  - name: Hammer
    components: [BoxCollider: {}, ObjectDamage: {damage: 40, activateRagdoll: true}]
)");
    w.frames(1);
    // Hands `by` a made-up contact with `who`, filling in only the collider and the object. The
    // scene has no rigidbodies, so these calls are the source of the damage counted below.
    auto hit = [&](const std::string& by, const std::string& who) {
        Collision c;
        c.collider = w.at(who).getComponent<Collider>();
        c.gameObject = w.at(who);
        w.get<game::ObjectDamage>(by).onCollisionEnter(c);
    };
    auto& player = w.get<RelayRecorder>("Player");
    hit("Spikes", "Walker");
    EXPECT_EQ(w.get<RelayRecorder>("Walker").damage, 0) << "not tagged Player";
    hit("Spikes", "Player/Body");
    EXPECT_EQ(player.damage, 15);
    EXPECT_EQ(player.ragdolls, 0);
    hit("Hammer", "Player/Body");
    // The total carries over from the spikes: 15 + 40 = 55.
    EXPECT_EQ(player.damage, 55);
    EXPECT_EQ(player.ragdolls, 1);
}

TEST_F(RelaysTest, ARealContactReachesTheCharacterController) {
    // The capsule's lower end starts at 2 - 0.9 = 1.1 and the block's top is at 0.5. The 0.6 m
    // drop takes about 0.35 s, well within the second simulated below.
    w.loadYaml(R"(
scene: Yard
objects:
  - name: Block
    position: [0, 0, 0]
    components: [BoxCollider: {size: [4, 1, 4]}, ObjectDamage: {damage: 30, activateRagdoll: true}]
  - name: Player
    tag: Player
    position: [0, 2, 0]
    components:
      - Rigidbody: {constraints: FreezeRotation}
      - CapsuleCollider: {radius: 0.3, height: 1.8}
      - OnFootController: {}
)");
    w.seconds(1);
    auto& c = w.get<kits::OnFootController>("Player");
    // Also checks that the landing hurts once: another hit of 30 would leave 40.
    EXPECT_EQ(c.health, 70);
    EXPECT_TRUE(c.ragdollActive);
}

TEST_F(RelaysTest, TheRestartVolumeLoadsSceneZeroForThePlayerOnly) {
    // Dog and Player start 10 units away, clear of the volume, which reaches 1 unit from the
    // origin. Moving each in turn tells their effects apart.
    w.loadYaml(R"(
scene: Yard
objects:
  - name: Restart
    components: [BoxCollider: {isTrigger: true, size: [2, 2, 2]}, ResetScene]
  - name: Dog
    position: [10, 0, 0]
    components: [Rigidbody: {isKinematic: true}, SphereCollider: {}]
  - name: Player
    tag: Player
    position: [-10, 0, 0]
    components: [Rigidbody: {isKinematic: true}, SphereCollider: {radius: 0.3}]
    children:
      - name: Shield
        tag: Player
        components: [BoxCollider: {size: [0.5, 0.5, 0.5]}]
)");
    w.frames(1);
    w.at("Dog").transform().setPosition({0, 0, 0});
    // The untagged dog stays inside for several frames, so a late scene load would be noticed too.
    w.frames(3);
    EXPECT_EQ(w->activeSceneName(), "Yard");
    // Both of the player's colliders enter in the same step.
    w.at("Player").transform().setPosition({0, 0, 0});
    w.frames(2);
    EXPECT_EQ(w->activeSceneName(), "Restart");
    // Restart is the first scene cameraContent adds, hence index 0.
    EXPECT_EQ(w->activeSceneIndex(), 0);
}

TEST(ResetSceneVolume, AsksForTheSceneOnceWhenSeveralPlayerCollidersEnterTogether) {
    testing_support::TestWorld w;  // no scene list: every load request says so on the log
    // All three objects are at the origin, so both tagged bodies overlap the volume from the
    // start. They are separate objects, unlike the parent and child in the test above.
    w.loadYaml(R"(
scene: Yard
objects:
  - name: Restart
    components: [BoxCollider: {isTrigger: true}, ResetScene]
  - name: Player
    tag: Player
    components: [Rigidbody: {isKinematic: true}, SphereCollider: {}]
  - name: Arm
    tag: Player
    components: [Rigidbody: {isKinematic: true}, SphereCollider: {}]
)");
    w.frames(3);
    int requests = 0;
    // rfind with position 0 matches only at the start of the line, and the comparison adds 1 or 0
    // to the count.
    for (const auto& line : w.log()) requests += line.rfind("loadScene:", 0) == 0;
    EXPECT_EQ(requests, 1);
}

}  // namespace
