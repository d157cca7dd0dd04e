// Poses of a small skeleton built here: sampling with step and linear keys, loops and held ends,
// the root's forward travel taken out, blending, node and joint matrices.
#include "platform/anim/Pose.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/PoseFixture.h"

using namespace platform;
using testing_support::chain;

namespace {

Vector3 apply(const ModelMatrix& m, Vector3 p) {
    return {m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12],
            m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
            m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]};
}

void expectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(Pose, RestPoseIsTheFilesTransforms) {
    Model m;
    chain(m);
    m.nodes[2].rotation = Quaternion::angleAxis(30, Vector3::up());
    m.nodes[3].scale = {2, 2, 2};
    std::vector<NodePose> p;
    restPose(m, p);
    ASSERT_EQ(p.size(), 4u);
    expectNear(p[2].translation, {0, 1, 0});
    EXPECT_TRUE(approxEqual(p[2].rotation, Quaternion::angleAxis(30, Vector3::up())));
    expectNear(p[3].scale, {2, 2, 2});
    expectNear(p[0].translation, {0, -0.5f, 0});
}

TEST(Pose, SamplesLinearAndStepKeysLoopedOrHeld) {
    Model m;
    chain(m);
    struct Case {
        double time;
        bool loop;
        float legDegrees;  // the leg's swing about x
        float hipsScale;
        float rootHeight;
    };
    const Case cases[] = {
        {0.0, true, 0, 1, 0},
        {0.5, true, 45, 2, 0.05f},
        {1.0, true, 90, 2, 0.1f},
        {1.5, true, 45, 1, 0.05f},
        {0.25, true, 22.5f, 1, 0.025f},
        {2.25, true, 22.5f, 1, 0.025f},      // wrapped into the second play
        {-1.75, true, 22.5f, 1, 0.025f},     // before the start, wrapped too
        {2.25, false, 0, 1, 0},              // held at the end
        {-1.0, false, 0, 1, 0},              // held at the start
        {0.499, false, 44.91f, 1, 0.0499f},  // a step key holds the previous value until its time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("time " + std::to_string(c.time) + (c.loop ? " looped" : " held"));
        std::vector<NodePose> p;
        samplePose(m, 0, c.time, c.loop, p);
        ASSERT_EQ(p.size(), 4u);
        EXPECT_TRUE(approxEqual(p[3].rotation, Quaternion::angleAxis(c.legDegrees, Vector3::right()), 1e-3f))
            << p[3].rotation;
        EXPECT_NEAR(p[2].scale.x, c.hipsScale, 1e-6f);
        EXPECT_NEAR(p[1].translation.y, c.rootHeight, 1e-4f);
        // Nodes the clip does not move keep their rest pose.
        expectNear(p[0].translation, {0, -0.5f, 0});
        expectNear(p[3].translation, {0.5f, 0, 0});
    }
}

TEST(Pose, TheRootsForwardTravelIsTakenOut) {
    Model m;
    chain(m);
    // A clip whose root sways forward and back around its steady travel.
    m.clips[0].channels[0].values = {0, 0, 0, 0, 0, 1.7f, 0, 0, 3};
    for (double t : {0.0, 0.5, 1.0, 1.5, 1.999, 2.0, 3.0}) {
        std::vector<NodePose> p;
        samplePose(m, 0, t, true, p);
        const double u = std::fmod(t, 2.0) / 2.0;
        const double sway = u <= 0.5 ? 0.2 * (u / 0.5) : 0.2 * (1 - u) / 0.5;
        EXPECT_NEAR(p[1].translation.z, sway, 1e-4) << "time " << t;
    }
    // Without a root node nothing is taken out.
    m.clips[0].rootNode = -1;
    std::vector<NodePose> p;
    samplePose(m, 0, 1.0, true, p);
    EXPECT_NEAR(p[1].translation.z, 1.7f, 1e-5f);
}

TEST(Pose, AnUnknownClipOrAKeylessChannelLeavesTheRestPose) {
    Model m;
    chain(m);
    m.clips[0].channels[1].times.clear();
    m.clips[0].channels[1].values.clear();
    std::vector<NodePose> p;
    samplePose(m, 0, 0.7, true, p);
    EXPECT_TRUE(approxEqual(p[3].rotation, Quaternion::identity()));
    samplePose(m, 5, 0.7, true, p);
    expectNear(p[1].translation, {0, 0, 0});
    EXPECT_NEAR(p[2].scale.x, 1.0f, 1e-6f);
}

TEST(Pose, BlendsNodeByNodeTheShortWayRound) {
    const Quaternion a = Quaternion::angleAxis(10, Vector3::up());
    const Quaternion b = Quaternion::angleAxis(70, Vector3::up());
    const Quaternion negB{-b.x, -b.y, -b.z, -b.w};  // the same turn as b
    struct Case {
        float w;
        Quaternion to;
        float degrees;
        Vector3 translation;
    };
    const Case cases[] = {
        {0.0f, b, 10, {0, 0, 0}},    {1.0f, b, 70, {2, 4, 0}},        {0.5f, b, 40, {1, 2, 0}},
        {0.5f, negB, 40, {1, 2, 0}}, {0.25f, negB, 25, {0.5f, 1, 0}}, {1.5f, b, 70, {2, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("weight " + std::to_string(c.w));
        std::vector<NodePose> x(1), y(1);
        x[0].rotation = a;
        y[0] = {{2, 4, 0}, c.to, {3, 3, 3}};
        blendPose(x, y, c.w);
        EXPECT_TRUE(approxEqual(x[0].rotation, Quaternion::angleAxis(c.degrees, Vector3::up()), 1e-4f))
            << x[0].rotation;
        expectNear(x[0].translation, c.translation);
        const float s = 1 + 2 * std::clamp(c.w, 0.0f, 1.0f);
        expectNear(x[0].scale, {s, s, s});
    }
}

TEST(Pose, NodeMatricesComposeParentsBeforeChildrenWhateverTheOrder) {
    Model m;
    chain(m);
    m.nodes[2].rotation = Quaternion::angleAxis(90, Vector3::up());  // hips turned right
    m.nodes[1].translation = {10, 0, 0};
    std::vector<NodePose> p;
    restPose(m, p);
    std::vector<ModelMatrix> world;
    nodeMatrices(m, p, world);
    ASSERT_EQ(world.size(), 4u);
    expectNear(apply(world[1], {}), {10, 0, 0});
    expectNear(apply(world[2], {}), {10, 1, 0});
    // The leg's half metre to the right, turned 90 degrees about up: towards back (-z).
    expectNear(apply(world[3], {}), {10, 1, -0.5f});
    expectNear(apply(world[0], {}), {10, 0.5f, -0.5f});
    expectNear(apply(world[0], {0, 0, 1}), {11, 0.5f, -0.5f});

    // A scaled node scales its children's offsets.
    p[2].scale = {2, 2, 2};
    nodeMatrices(m, p, world);
    expectNear(apply(world[3], {}), {10, 1, -1});
}

TEST(Pose, JointMatricesAreTheIdentityAtTheBindPoseAndFollowTheBones) {
    Model m;
    chain(m);
    std::vector<NodePose> p;
    restPose(m, p);
    std::vector<ModelMatrix> world;
    nodeMatrices(m, p, world);
    ModelSkin skin;
    skin.joints = {2, 3, 0};
    for (int j : skin.joints) skin.inverseBind.push_back(affineInverse(world[static_cast<size_t>(j)]));
    m.skins.push_back(skin);

    std::vector<ModelMatrix> joints;
    jointMatrices(m, 0, world, joints);
    ASSERT_EQ(joints.size(), 3u);
    for (const ModelMatrix& j : joints) {
        expectNear(apply(j, {0.3f, 0.7f, -0.2f}), {0.3f, 0.7f, -0.2f});
    }

    // A vertex bound to the leg, at the knee (0.5, 0.5, 0), swings with the leg's 90 degrees.
    samplePose(m, 0, 1.0, true, p);
    nodeMatrices(m, p, world);
    jointMatrices(m, 0, world, joints);
    const Vector3 knee = apply(joints[1], {0.5f, 0.5f, 0});
    // Root raised 0.1 m by the clip, the hips scaled twice (the leg's offset and length with
    // them), and the leg turned 90 degrees about x, taking down (-y) to back.
    expectNear(knee, {1.0f, 1.1f, -1.0f});
    // No such skin: no joints.
    jointMatrices(m, 3, world, joints);
    EXPECT_TRUE(joints.empty());
}

TEST(Pose, AffineInverseUndoesATransform) {
    const ModelMatrix m = trsMatrix({1, 2, 3}, Quaternion::euler(20, 40, 60), {2, 0.5f, 3});
    const ModelMatrix inv = affineInverse(m);
    for (Vector3 v : {Vector3{0, 0, 0}, Vector3{1, -2, 0.5f}, Vector3{-3, 4, 7}}) {
        expectNear(apply(inv, apply(m, v)), v, 1e-4f);
        expectNear(apply(multiply(m, inv), v), v, 1e-4f);
    }
}
