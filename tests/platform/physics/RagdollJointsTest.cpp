// Jointed bodies: cone-twist and hinge joints hold their pivots together and keep to their limits,
// let go when a body goes, and the game's person ragdolls dropped fifty at a time come to rest
// at the game's physics step without flying apart.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "platform/core/GameObject.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::sourcePath;
using testing_support::TestWorld;

namespace {

// A joint's pivot as its own body and as the connected body carry it: apart when the joint fails.
struct Pivot {
    Joint* joint;
    Vector3 onConnected;  // the pivot in the connected body's space, when it took hold
    float gap() const {
        const Vector3 mine = joint->transform().transformPoint(joint->anchor);
        const Vector3 theirs = joint->connectedBody->transform().transformPoint(onConnected);
        return Vector3::distance(mine, theirs);
    }
};

// Every T at or below `root`, parents first.
template <class T>
std::vector<T*> below(GameObject& root) {
    std::vector<T*> out;
    std::vector<Transform*> stack{&root.transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.erase(stack.end() - 1);
        for (T* c : t->gameObject().getComponents<T>()) out.push_back(c);
        for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
    }
    return out;
}

std::vector<Pivot> pivotsBelow(GameObject& root) {
    std::vector<Pivot> out;
    for (Joint* j : below<Joint>(root))
        out.push_back({j, j->connectedBody->transform().inverseTransformPoint(
                              j->transform().transformPoint(j->anchor))});
    return out;
}

}  // namespace

// A fixed post and a 1 m bar hanging straight down from a joint at the post, pushed hard to the
// side and forward: it swings no further than its limit and its pivot stays together.
std::string hangingBar(const std::string& joint) {
    return R"(
objects:
  - name: Post
    position: [0, 3, 0]
    components:
      - Rigidbody: {isKinematic: true}
      - BoxCollider: {size: [0.1, 0.1, 0.1]}
  - name: Bar
    position: [0, 3, 0]
    components:
      - Rigidbody: {mass: 2}
      - CapsuleCollider: {center: [0, -0.55, 0], radius: 0.05, height: 0.9}
      - )" +
           joint + "\n";
}

TEST(Joints, KeepTheirPivotAndTheirLimits) {
    struct Case {
        const char* joint;
        Vector3 push;    // the bar end's velocity at the start
        float maxSwing;  // degrees from straight down
        bool inPlaneX0;  // a hinge about x keeps the bar in the plane x = 0
    };
    const Case cases[] = {
        {"Joint: {connectedBody: Post, kind: Hinge, axis: [1, 0, 0], lowLimit: -30, highLimit: 30}",
         {0, 0, 6},
         30,
         true},
        {"Joint: {connectedBody: Post, kind: Hinge, axis: [1, 0, 0], lowLimit: -30, highLimit: 30}",
         {4, 0, -6},
         30,
         true},
        {"Joint: {connectedBody: Post, kind: ConeTwist, axis: [0, -1, 0], swingLimit: 20, twistLimit: 10}",
         {5, 0, 3},
         20,
         false},
        {"Joint: {connectedBody: Post, kind: ConeTwist, axis: [0, -1, 0], swingLimit: 45, twistLimit: 10}",
         {-2, 0, -6},
         45,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.joint);
        TestWorld w;
        w.loadYaml(hangingBar(c.joint));
        GameObject& bar = w.at("Bar");
        auto pivots = pivotsBelow(bar);
        ASSERT_EQ(pivots.size(), 1u);
        bar.getComponent<Rigidbody>()->setVelocity(c.push * 0.5f);
        bar.getComponent<Rigidbody>()->setAngularVelocity(Vector3::cross(Vector3::down(), c.push));
        float widest = 0.0f;
        for (int i = 0; i < 240; ++i) {
            w.frames(1);
            ASSERT_LT(pivots[0].gap(), 0.03f) << "frame " << i;
            const Vector3 along = bar.transform().rotation() * Vector3::down();
            widest = std::max(widest, Vector3::angle(along, Vector3::down()));
            if (c.inPlaneX0)
                ASSERT_NEAR(bar.transform().transformPoint({0, -1, 0}).x, 0.0f, 0.02f) << "frame " << i;
        }
        // It did swing out, and stopped at the limit (within the joint's softness).
        EXPECT_GT(widest, c.maxSwing * 0.8f);
        EXPECT_LT(widest, c.maxSwing + 6.0f);
    }
}

TEST(Joints, LetGoWhenABodyGoesAndTakeHoldWhenItIsBack) {
    TestWorld w;
    w.loadYaml(hangingBar("Joint: {connectedBody: Post, kind: ConeTwist, axis: [0, -1, 0]}"));
    GameObject& bar = w.at("Bar");
    w.seconds(0.5f);
    EXPECT_NEAR(bar.transform().position().y, 3.0f, 0.02f);
    // The bar's own body switched off and on: it hangs on again where it is.
    bar.getComponent<Rigidbody>()->setEnabled(false);
    w.frames(2);
    bar.getComponent<Rigidbody>()->setEnabled(true);
    w.seconds(0.5f);
    EXPECT_NEAR(bar.transform().position().y, 3.0f, 0.02f);
    // The joint switched off: the bar falls.
    bar.getComponent<Joint>()->setEnabled(false);
    w.seconds(0.5f);
    EXPECT_LT(bar.transform().position().y, 2.0f);
    // Switched on again, it takes hold where the bar is now, to the post 1 m and more above it:
    // the bar stops falling.
    bar.getComponent<Joint>()->setEnabled(true);
    w.frames(1);
    const float caught = bar.transform().position().y;
    w.seconds(0.5f);
    EXPECT_GT(bar.transform().position().y, caught - 0.3f);
    // The post destroyed: the joint lets go and the bar falls again, without any fault.
    destroy(w.at("Post"));
    w.seconds(0.5f);
    EXPECT_LT(bar.transform().position().y, caught - 0.8f);
}

TEST(Ragdolls, FiftyDroppedComeToRestInOnePiece) {
    TestWorld w(engine::Content::load(sourcePath("content")));
    std::ostringstream scene;
    scene << "objects:\n  - name: Ground\n    position: [0, -0.5, 0]\n"
             "    components: [BoxCollider: {size: [400, 1, 400]}]\n";
    // Ten by five, three metres apart, the hips dropped from 1.2 to 2.8 m, turned every way (some
    // fall head first, some on their side, some flat on their backs); both templates the game
    // spawns.
    struct Drop {
        Vector3 at;
        Vector3 euler;
    };
    std::vector<Drop> drops;
    for (int i = 0; i < 50; ++i) {
        const Vector3 at{static_cast<float>(i % 10) * 3.0f, 1.2f + static_cast<float>(i % 5) * 0.4f,
                         static_cast<float>(i / 10) * 3.0f};
        const Vector3 euler{static_cast<float>((i * 37) % 180) - 90.0f, static_cast<float>((i * 53) % 360),
                            static_cast<float>((i * 71) % 180) - 90.0f};
        drops.push_back({at, euler});
        scene << "  - name: R" << i << "\n    template: " << (i % 2 ? "DriverRagdoll" : "PlayerRagdoll")
              << "\n    position: [" << at.x << ", " << at.y << ", " << at.z << "]\n    rotation: ["
              << euler.x << ", " << euler.y << ", " << euler.z << "]\n";
    }
    w.loadYaml(scene.str());
    std::vector<std::vector<Pivot>> pivots;
    std::vector<std::vector<Rigidbody*>> parts;
    for (int i = 0; i < 50; ++i) {
        GameObject& r = w.at("R" + std::to_string(i));
        pivots.push_back(pivotsBelow(r));
        parts.push_back(below<Rigidbody>(r));
        ASSERT_EQ(parts.back().size(), 11u);
        ASSERT_EQ(pivots.back().size(), 10u);
    }
    float worstGap = 0.0f;
    std::vector<Vector3> at10s;
    for (int frame = 1; frame <= 60 * 12; ++frame) {
        w.frames(1);
        for (const auto& list : pivots)
            for (const Pivot& p : list) worstGap = std::max(worstGap, p.gap());
        if (frame == 60 * 10)
            for (const auto& list : parts)
                for (Rigidbody* rb : list) at10s.push_back(rb->transform().position());
    }
    // The joints held all the way down (a few centimetres of give at the hardest landings).
    EXPECT_LT(worstGap, 0.08f);
    // Knees and elbows bend the way people's do: a knee takes the foot back (a positive turn about
    // the thigh's x axis), an elbow the hand forward (a negative one), within a little give.
    auto bend = [&](GameObject& r, const std::string& upper, const std::string& lower) {
        const Quaternion rel = Quaternion::inverse(r.transform().find(upper)->rotation()) *
                               r.transform().find(lower)->rotation();
        const Vector3 down = rel * Vector3::down();
        return std::atan2(-down.z, -down.y) * mathf::kRad2Deg;  // 0 straight, + foot back
    };
    for (int i = 0; i < 50; ++i) {
        GameObject& r = w.at("R" + std::to_string(i));
        for (const char* side : {"L", "R"}) {
            const std::string s(side);
            EXPECT_GT(bend(r, "UpperLeg." + s, "LowerLeg." + s), -15.0f) << "ragdoll " << i << " knee " << s;
            EXPECT_LT(bend(r, "UpperArm." + s, "LowerArm." + s), 15.0f) << "ragdoll " << i << " elbow " << s;
        }
    }
    size_t moved = 0;
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE("ragdoll " + std::to_string(i));
        for (Rigidbody* rb : parts[static_cast<size_t>(i)]) {
            const Vector3 p = rb->transform().position();
            // At rest...
            EXPECT_LT(rb->velocity().magnitude(), 0.05f) << rb->gameObject().name();
            EXPECT_LT(rb->angularVelocity().magnitude(), 0.2f) << rb->gameObject().name();
            // ...on the ground, near where it was dropped.
            EXPECT_GT(p.y, -0.05f) << rb->gameObject().name();
            EXPECT_LT(p.y, 0.8f) << rb->gameObject().name();
            const Vector3 from = drops[static_cast<size_t>(i)].at;
            EXPECT_LT(Vector3::distance({p.x, 0, p.z}, {from.x, 0, from.z}), 2.5f) << rb->gameObject().name();
            // ...and still for the last two seconds.
            EXPECT_LT(Vector3::distance(p, at10s[moved++]), 0.01f) << rb->gameObject().name();
        }
    }
}

TEST(Joints, BodiesKeptApartFallThroughEachOtherUntilOneGoes) {
    TestWorld w;
    w.loadYaml(R"(
objects:
  - name: Ground
    position: [0, -0.5, 0]
    components: [BoxCollider: {size: [20, 1, 20]}]
  - name: Low
    position: [0, 0.5, 0]
    components: [Rigidbody: {mass: 1}, BoxCollider: {size: [1, 1, 1]}]
  - name: High
    position: [0, 2, 0]
    components: [Rigidbody: {mass: 1}, BoxCollider: {size: [1, 1, 1]}]
  - name: Other
    position: [0, 4, 0]
    components: [Rigidbody: {mass: 1}, BoxCollider: {size: [1, 1, 1]}]
)");
    ignoreCollisions(w.get<Rigidbody>("Low"), w.get<Rigidbody>("High"));
    w.seconds(2);
    // High fell through Low to the ground; Other, not kept apart from either, lies on them.
    EXPECT_NEAR(w.at("Low").transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(w.at("High").transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(w.at("Other").transform().position().y, 1.5f, 0.05f);
    // Low switched off and on: they collide again, and High is pushed out of it.
    w.get<Rigidbody>("Low").setEnabled(false);
    w.frames(1);
    w.get<Rigidbody>("Low").setEnabled(true);
    w.seconds(2);
    EXPECT_GT(std::fabs(w.at("High").transform().position().x - w.at("Low").transform().position().x) +
                  std::fabs(w.at("High").transform().position().y - w.at("Low").transform().position().y) +
                  std::fabs(w.at("High").transform().position().z - w.at("Low").transform().position().z),
              0.9f);
}
