// Animator states that play a model's clips: lengths and root motion taken from the clips, the
// pose the animator shows (cross-fades included), and bones linked to other objects.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/ControllerLoader.h"
#include "platform/anim/AnimationService.h"
#include "platform/anim/Animator.h"
#include "platform/anim/BoneLinks.h"
#include "platform/anim/Pose.h"
#include "platform/core/GameObject.h"
#include "support/PoseFixture.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::chain;
using testing_support::TestWorld;

namespace {

const char* kWalker = R"(
model: walker
parameters:
  - {name: Walk, default: false}
layers:
  - name: Base
    states:
      - {name: stand, clip: stand, loop: true}
      - {name: walk, clip: walk, loop: true}
      - {name: shuffle, clip: walk, loop: true, rootMotion: 0.25, length: 3}
    transitions:
      - {from: stand, to: walk, when: {Walk: true}, duration: 0.5}
      - {from: walk, to: stand, when: {Walk: false}, duration: 0}
)";

struct Walker {
    Model model;
    Walker() { chain(model); }
    engine::ModelFinder finder() {
        return [this](std::string_view name) -> const Model* { return name == "walker" ? &model : nullptr; };
    }
};

std::string compileError(const std::string& text, Walker& w) {
    try {
        engine::compileAnimatorController(engine::yaml::parse(text, "bad.yaml"), "bad", w.finder());
    } catch (const engine::yaml::Error& e) {
        return e.what();
    }
    return "(accepted)";
}

// Hands the test's compiled controller to animators and leaves the stepping to the world's own
// animation system.
struct OneController : AnimationService {
    AnimationService* real = nullptr;
    const AnimatorController* c = nullptr;
    const AnimatorController* controller(std::string_view name, std::string* error) override {
        if (name == c->name) return c;
        if (error) *error = "no such controller";
        return nullptr;
    }
    void attach(Animator& a) override { real->attach(a); }
    void detach(Animator& a) override { real->detach(a); }
};

Vector3 origin(const ModelMatrix& m) {
    return {m.m[12], m.m[13], m.m[14]};
}

}  // namespace

TEST(ClipStates, TakeTheirLengthAndRootMotionFromTheClipUnlessGiven) {
    Walker w;
    auto c =
        engine::compileAnimatorController(engine::yaml::parse(kWalker, "walker.yaml"), "walker", w.finder());
    EXPECT_EQ(c->modelData, &w.model);
    const auto& base = c->layers[0];
    struct Case {
        const char* state;
        int clip;
        double length;
        float rootMotion;
    };
    const Case cases[] = {
        {"stand", 1, 1.0, 0.0f},    // a clip that moves nothing
        {"walk", 0, 2.0, 1.5f},     // 3 m over a 2 s clip
        {"shuffle", 0, 3.0, 0.25f}  // both given: they win
    };
    for (const Case& k : cases) {
        const auto& s = base.states[static_cast<size_t>(base.stateIndex(k.state))];
        EXPECT_EQ(s.clipIndex, k.clip) << k.state;
        EXPECT_DOUBLE_EQ(s.length, k.length) << k.state;
        EXPECT_FLOAT_EQ(s.rootMotion, k.rootMotion) << k.state;
    }
    EXPECT_TRUE(c->usesRootMotion);
}

TEST(ClipStates, ClipsNeedTheModelAndTheModelTheClip) {
    Walker w;
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"layers: [{name: B, states: [{name: s, clip: walk}]}]",
         "bad.yaml:1:45: clip: the controller names no `model:` to take clips from"},
        {"model: nobody\nlayers: [{name: B, states: [{name: s}]}]",
         "bad.yaml:1:8: model: no model \"nobody\" in the content's assets"},
        {"model: walker\nlayers: [{name: B, states: [{name: s, clip: jog}]}]",
         "bad.yaml:2:45: clip: no clip \"jog\" in model \"walker\" (it has walk, stand)"},
        {"model: walker\nlayers: [{name: B, states: [{name: s, clip: walk, events: [{time: 2.5, op: X}]}]}]",
         "bad.yaml:2:67: event time (state \"s\"): expected 0 to 2, got 2.5"},
    };
    for (const Case& k : cases) EXPECT_EQ(compileError(k.text, w), k.error) << k.text;
}

TEST(ClipStates, TheObjectMovesAsFarAsTheClipAndTheDrawnPoseFollowsTheStates) {
    Walker w;
    auto c =
        engine::compileAnimatorController(engine::yaml::parse(kWalker, "walker.yaml"), "walker", w.finder());
    OneController service;  // outlives the world, which asks for its services while it ends
    TestWorld tw;
    service.real = findService<AnimationService>();
    service.c = c.get();
    tw->provide<AnimationService>(&service);
    tw.loadYaml(R"(
objects:
  - name: Body
    position: [0, 0, 10]
    rotation: [0, 90, 0]
    components:
      - Animator: {controller: walker}
)");
    Animator& a = tw.get<Animator>("Body");
    std::vector<NodePose> pose, expected, other;

    // Standing: the stand clip's leg, at rest elsewhere.
    tw.frames(3);
    ASSERT_TRUE(animatedPose(a, w.model, pose));
    samplePose(w.model, 1, a.stateTime(0), true, expected);
    EXPECT_TRUE(approxEqual(pose[3].rotation, expected[3].rotation));

    // Into the walk: half a second of cross-fade, then the walk's 1.5 m/s along the object's
    // forward axis (turned to +x).
    a.setBool("Walk", true);
    tw.frames(15);  // a quarter of a second into the fade
    ASSERT_TRUE(a.isInTransition(0));
    ASSERT_TRUE(animatedPose(a, w.model, pose));
    samplePose(w.model, 1, 3 / 60.0 + 0.25, true, expected);
    samplePose(w.model, 0, 0.25, true, other);
    blendPose(expected, other, 0.5f);
    EXPECT_TRUE(approxEqual(pose[3].rotation, expected[3].rotation, 1e-4f)) << pose[3].rotation;
    EXPECT_NEAR(pose[1].translation.y, expected[1].translation.y, 1e-5f);

    tw.frames(15);
    ASSERT_EQ(a.currentStateName(0), "walk");
    const float afterFade = a.transform().position().x;
    EXPECT_NEAR(afterFade, 0.5 * 1.5 / 2, 1e-4);  // the speed blends linearly over the fade
    tw.frames(120);
    EXPECT_NEAR(a.transform().position().x - afterFade, 2.0 * 1.5, 1e-3);
    EXPECT_NEAR(a.transform().position().z, 10.0f, 1e-4f);
    // The drawn body does not run ahead of the object: the root's travel is taken out.
    ASSERT_TRUE(animatedPose(a, w.model, pose));
    EXPECT_NEAR(pose[1].translation.z, 0.0f, 1e-4f);
    samplePose(w.model, 0, a.stateTime(0), true, expected);
    EXPECT_TRUE(approxEqual(pose[3].rotation, expected[3].rotation, 1e-5f));

    // A model without these clips shows its rest pose.
    Model bare;
    chain(bare);
    bare.clips.clear();
    EXPECT_FALSE(animatedPose(a, bare, pose));
    EXPECT_TRUE(approxEqual(pose[3].rotation, Quaternion::identity()));
}

// A body walking by its clip toward what stands in its way: colliders of other objects that the
// rays at knee or chest height meet stop it 0.4 units short; triggers, the "Ignore Raycast"
// layer, what lies below the knee, what is behind and its own children's colliders do not.
TEST(ClipStates, ABodyWalkingByItsClipStopsShortOfWhatStandsInItsWay) {
    struct Case {
        const char* what;
        const char* scene;  // added to the body's scene
        float z;            // where the body is after 2 s at 2 m/s (4 units when nothing stops it)
    };
    const Case cases[] = {
        {"a wall ahead (its near face at z 2.75)",
         "  - {name: Wall, position: [0, 1.5, 3], components: [BoxCollider: {size: [4, 3, 0.5]}]}\n", 2.35f},
        {"a post at chest height only",
         "  - {name: Beam, position: [0, 1.4, 3], components: [BoxCollider: {size: [4, 0.2, 0.5]}]}\n",
         2.35f},
        {"a trigger ahead",
         "  - {name: Gate, position: [0, 1.5, 3], components: [BoxCollider: {isTrigger: true, size: [4, 3, "
         "0.5]}]}\n",
         4.0f},
        {"a wall on the Ignore Raycast layer",
         "  - {name: Wall, layer: 2, position: [0, 1.5, 3], components: [BoxCollider: {size: [4, 3, "
         "0.5]}]}\n",
         4.0f},
        {"a kerb below the knee",
         "  - {name: Kerb, position: [0, 0.15, 3], components: [BoxCollider: {size: [4, 0.3, 0.5]}]}\n",
         4.0f},
        {"a wall behind",
         "  - {name: Wall, position: [0, 1.5, -3], components: [BoxCollider: {size: [4, 3, 0.5]}]}\n", 4.0f},
        {"a wall beside the path",
         "  - {name: Wall, position: [3, 1.5, 3], components: [BoxCollider: {size: [4, 3, 0.5]}]}\n", 4.0f},
    };
    const char* kGoer = R"(
model: walker
layers:
  - name: Base
    states:
      - {name: go, clip: walk, loop: true, rootMotion: 2}
)";
    Walker w;
    auto c = engine::compileAnimatorController(engine::yaml::parse(kGoer, "goer.yaml"), "goer", w.finder());
    for (const bool carried : {false, true}) {
        for (const Case& k : cases) {
            OneController service;  // outlives the world, which asks for its services while it ends
            TestWorld tw;
            service.real = findService<AnimationService>();
            service.c = c.get();
            tw->provide<AnimationService>(&service);
            // With `carried`, the body also holds a shield of its own out ahead of it, which never
            // stops it.
            const std::string body =
                std::string(
                    "objects:\n  - name: Body\n    components:\n"
                    "      - CapsuleCollider: {center: [0, 0.9, 0], radius: 0.4, height: 1.8}\n"
                    "      - Animator: {controller: goer}\n") +
                (carried ? "    children: [{name: Shield, position: [0, 1, 1], components: [BoxCollider: "
                           "{size: [1, 1, 0.1]}]}]\n"
                         : "");
            tw.loadYaml(body + k.scene);
            tw.seconds(2.0f);
            const Vector3 at = tw.get<Animator>("Body").transform().position();
            EXPECT_NEAR(at.z, k.z, 0.04f) << k.what << (carried ? ", shield carried" : "");
            EXPECT_NEAR(at.x, 0.0f, 1e-5f) << k.what;
        }
    }
}

TEST(ClipStates, LinkedBonesTakeTheirObjectsPlaceAndTheirChildrenFollow) {
    Model m;
    chain(m);
    TestWorld tw;
    tw.loadYaml(R"(
objects:
  - name: Body
    position: [5, 0, 0]
    rotation: [0, 90, 0]
    components:
      - BoneLinks: {links: [{bone: Leg, object: Part}, {bone: Nose, object: Part}, {bone: Hips, object: Gone}]}
  - name: Part
    position: [5, 2, 1]
  - name: Gone
)");
    auto& links = tw.get<BoneLinks>("Body");
    destroy(tw.at("Gone"));
    tw.frames(1);
    std::vector<ModelMatrix> nodes;
    ASSERT_TRUE(linkedPose(links, m, tw.at("Body").transform(), nodes));
    // In the body's space (turned 90 degrees right, 5 m along x): the part's (5, 2, 1) is 1 m to
    // the body's left and 2 m up.
    const Vector3 leg = origin(nodes[3]);
    EXPECT_NEAR(leg.x, -1, 1e-4f);
    EXPECT_NEAR(leg.y, 2, 1e-4f);
    EXPECT_NEAR(leg.z, 0, 1e-4f);
    // The tip keeps its half metre below the leg, turned with the part's (world) rotation.
    const Vector3 tip = origin(nodes[0]);
    EXPECT_NEAR(tip.x, -1, 1e-4f);
    EXPECT_NEAR(tip.y, 1.5f, 1e-4f);
    // The hips' object is gone: the hips keep the pose they came in with.
    const Vector3 hips = origin(nodes[2]);
    EXPECT_NEAR(hips.y, 1, 1e-5f);
    EXPECT_NEAR(hips.x, 0, 1e-5f);

    BoneLinks none;
    std::vector<ModelMatrix> untouched;
    EXPECT_FALSE(linkedPose(none, m, tw.at("Body").transform(), untouched));
}
