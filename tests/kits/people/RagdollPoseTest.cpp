// A ragdoll copy spawned where a person stood: it goes down (a body balanced on straight legs
// would stand on), carries the person's speed, and with a drawn person model takes the pose of
// the person's skeleton and draws the person's model.
#include <gtest/gtest.h>

#include "kits/people/RagdollPose.h"
#include "platform/anim/Animator.h"
#include "platform/anim/Pose.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::sourcePath;
using testing_support::TestWorld;

namespace {

const char* kStreet = R"(
objects:
  - name: Ground
    position: [0, -0.5, 0]
    components: [BoxCollider: {size: [100, 1, 100]}]
  - name: Person
    position: [0, 0.95, 0]
    rotation: [0, 30, 0]
  - name: Copy
    template: DriverRagdoll
    position: [0, 0.95, 0]
    rotation: [0, 30, 0]
)";

}  // namespace

TEST(RagdollPose, AStandingBodyGoesDown) {
    TestWorld w(engine::Content::load(sourcePath("content")));
    w.loadYaml(kStreet);
    GameObject& person = w.at("Person");
    GameObject& copy = w.at("Copy");
    EXPECT_FALSE(kits::poseRagdollLike(copy, person));  // no drawn model: laid out as the template
    GameObject& head = copy.transform().find("Head")->gameObject();
    EXPECT_NEAR(head.transform().position().y, 0.95f + 0.61f, 1e-4f);
    w.seconds(3);
    EXPECT_LT(head.transform().position().y, 0.4f);
    EXPECT_LT(copy.transform().position().y, 0.4f);
}

TEST(RagdollPose, TakesThePlacesOfTheDyingPersonsBonesAndDrawsItsModel) {
    TestWorld w(engine::Content::load(sourcePath("content")));
    w.loadYaml(R"(
objects:
  - name: Ground
    position: [0, -0.5, 0]
    components: [BoxCollider: {size: [100, 1, 100]}]
  - name: Walker
    position: [3, 0.9, 2]
    rotation: [0, 120, 0]
    components:
      - Animator: {controller: person, applyRootMotion: false}
    children:
      - name: Body
        position: [0, -0.9, 0]
        components: [Renderer: {model: person_police}]
  - name: Copy
    template: DriverRagdoll
    position: [3, 0.9, 2]
    rotation: [0, 120, 0]
)");
    auto& animator = w.get<Animator>("Walker");
    animator.setBool("Walk", true);
    w.seconds(0.37f);  // mid-stride
    GameObject& copy = w.at("Copy");
    ASSERT_TRUE(kits::poseRagdollLike(copy, w.at("Walker")));
    // Each part where its bone is drawn now: the body object's place times the bone's matrix.
    const Renderer& drawn = w.get<Renderer>("Walker/Body");
    const Model& model = *drawn.model;
    std::vector<NodePose> pose;
    ASSERT_TRUE(animatedPose(animator, model, pose));
    std::vector<ModelMatrix> nodes;
    nodeMatrices(model, pose, nodes);
    for (const char* part : {"Head", "LowerLeg.L", "LowerArm.R", "Chest"}) {
        const ModelMatrix& m = nodes[static_cast<size_t>(model.findNode(part))];
        const Vector3 want = drawn.transform().transformPoint({m.m[12], m.m[13], m.m[14]});
        const Vector3 seen = copy.transform().find(part)->position();
        EXPECT_LT(Vector3::distance(want, seen), 1e-3f) << part << " at " << seen << ", bone at " << want;
    }
    // The pelvis is the copy's root: what a kill camera aims at is the body itself.
    const ModelMatrix& hips = nodes[static_cast<size_t>(model.findNode("Hips"))];
    EXPECT_LT(Vector3::distance(copy.transform().position(),
                                drawn.transform().transformPoint({hips.m[12], hips.m[13], hips.m[14]})),
              1e-3f);
    EXPECT_TRUE(copy.getComponent<Rigidbody>());
    // The copy draws the person's model.
    EXPECT_EQ(copy.getComponent<Renderer>()->model.get(), drawn.model.get());
    // The legs were apart mid-stride, so the copy's are too.
    const float stride = std::fabs(copy.transform().find("LowerLeg.L")->position().y -
                                   copy.transform().find("LowerLeg.R")->position().y) +
                         Vector3::distance(copy.transform().find("LowerLeg.L")->position(),
                                           copy.transform().find("LowerLeg.R")->position());
    EXPECT_GT(stride, 0.25f);
}
