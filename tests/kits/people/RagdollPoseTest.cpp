// A ragdoll copy spawned where a person stood: it goes down (a body balanced on straight legs
// would stand on), carries the person's speed, and with a drawn person model takes the pose of
// the person's skeleton and draws the person's model.
#include <gtest/gtest.h>

#include "kits/people/RagdollPose.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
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
