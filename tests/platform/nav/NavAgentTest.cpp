// The walking agent: straight-line walks over the ground, arrival at the stopping distance, and
// agents that must stand (disabled, stopped, without a path, with game time stopped).
#include <gtest/gtest.h>

#include "platform/core/Time.h"
#include "platform/nav/NavAgent.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

NavAgent& agentAt(TestWorld& w, Vector3 at, float speed, float stopping = 0.0f) {
    GameObject& o = w.object("Walker");
    o.transform().setPosition(at);
    auto& a = o.addComponent<NavAgent>();
    a.speed = speed;
    a.stoppingDistance = stopping;
    return a;
}

}  // namespace

TEST(NavAgent, WalksStraightOverTheGroundAtItsSpeedAndStopsShortByTheStoppingDistance) {
    struct Case {
        const char* name;
        Vector3 from, to;
        float speed, stopping;
        int frames;
        Vector3 expected;
    };
    const Case cases[] = {
        // 1 s at 3 units/s along +x: 3 units on.
        {"under way", {0, 0, 0}, {10, 0, 0}, 3.0f, 0.0f, 60, {3, 0, 0}},
        // The height of the destination is ignored: the agent keeps its own.
        {"keeps its height", {0, 2, 0}, {0, 7, 8}, 4.0f, 0.0f, 60, {0, 2, 4}},
        // Arrives exactly and stays.
        {"arrives", {0, 0, 0}, {0, 0, -2}, 5.0f, 0.0f, 120, {0, 0, -2}},
        // Stops 1.5 short of (6, 0, 8) on the line from the origin: at 8.5 of 10 units.
        {"stopping distance", {0, 0, 0}, {6, 0, 8}, 10.0f, 1.5f, 120, {5.1f, 0, 6.8f}},
        // Already within the stopping distance: does not move.
        {"within reach", {1, 0, 1}, {2, 0, 1}, 10.0f, 2.0f, 30, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        NavAgent& a = agentAt(w, c.from, c.speed, c.stopping);
        a.setDestination(c.to);
        w.frames(c.frames);
        EXPECT_TRUE(approxEqual(a.transform().position(), c.expected, 1e-3f)) << a.transform().position();
        EXPECT_TRUE(a.hasPath);
    }
}

TEST(NavAgent, FacesItsDirectionOfTravelAndReportsDistanceAndArrival) {
    TestWorld w;
    NavAgent& a = agentAt(w, {0, 0, 0}, 2.0f, 0.5f);
    EXPECT_EQ(a.remainingDistance(), 0.0f);
    EXPECT_FALSE(a.arrived());
    a.setDestination({-4, 3, 0});
    w.frames(30);  // 1 unit of 4
    EXPECT_TRUE(approxEqual(a.transform().forward(), Vector3{-1, 0, 0}, 1e-4f)) << a.transform().forward();
    EXPECT_NEAR(a.remainingDistance(), 3.0f, 1e-3f);
    EXPECT_TRUE(approxEqual(a.velocity(), Vector3{-2, 0, 0}, 1e-3f)) << a.velocity();
    EXPECT_FALSE(a.arrived());
    w.frames(90);  // 3.5 units take 105 frames
    EXPECT_TRUE(a.arrived());
    EXPECT_NEAR(a.remainingDistance(), 0.5f, 1e-3f);
    EXPECT_EQ(a.velocity(), Vector3::zero());
    // A new destination sets it walking again; resetPath makes it stand.
    a.setDestination({-3.5f, 0, 10});
    w.frames(30);
    EXPECT_TRUE(approxEqual(a.transform().forward(), Vector3{0, 0, 1}, 1e-4f)) << a.transform().forward();
    const Vector3 held = a.transform().position();
    a.resetPath();
    w.frames(10);
    EXPECT_EQ(a.transform().position(), held);
    EXPECT_FALSE(a.hasPath);
}

TEST(NavAgent, StandsWhileDisabledStoppedPathlessOrWithGameTimeStopped) {
    const char* cases[] = {"disabled", "stopped", "no path", "time scale 0"};
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        TestWorld w;
        NavAgent& a = agentAt(w, {1, 0, 1}, 5.0f);
        const std::string k = c;
        if (k != "no path") a.setDestination({20, 0, 1});
        if (k == "disabled") a.setEnabled(false);
        if (k == "stopped") a.isStopped = true;
        if (k == "time scale 0") Time::setTimeScale(0.0f);
        w.frames(30);
        EXPECT_EQ(a.transform().position(), (Vector3{1, 0, 1}));
        // Released, it walks on from where it stood.
        a.setEnabled(true);
        a.isStopped = false;
        Time::setTimeScale(1.0f);
        a.setDestination({20, 0, 1});
        w.frames(30);
        EXPECT_NEAR(a.transform().position().x, 3.5f, 1e-3f);
    }
}

TEST(NavAgent, ContentRefusesNegativeSpeedAndStartsAWalkWithHasPath) {
    TestWorld w;
    auto err = w.tryLoadYaml(R"(scene: Nav
objects:
  - name: Bad
    components:
      - NavAgent: {speed: -1}
)");
    ASSERT_TRUE(err.has_value());
    EXPECT_NE(err->find("NavAgent.speed"), std::string::npos) << *err;
    w.loadYaml(R"(scene: Nav
objects:
  - name: Walker
    position: [0, 0, 0]
    components:
      - NavAgent: {destination: [0, 0, 6], speed: 3, hasPath: true}
  - name: Idle
    position: [0, 0, 0]
    components:
      - NavAgent: {destination: [0, 0, 6], speed: 3}
)");
    w.frames(60);
    EXPECT_TRUE(approxEqual(find("Walker")->transform().position(), Vector3{0, 0, 3}, 1e-3f));
    EXPECT_EQ(find("Idle")->transform().position(), Vector3::zero());
}

TEST(NavAgent, FollowsTheGroundBelowWhenAskedAndSkipsItsOwnColliders) {
    struct Case {
        bool follow;
        float at;  // seconds
        float x, y;
    };
    // 5 units/s toward x = 10 over a plane at y = 0 with a step 1 high over x in [3, 7].
    const Case cases[] = {{true, 0.4f, 2.0f, 0.0f},
                          {true, 1.0f, 5.0f, 1.0f},
                          {true, 1.8f, 9.0f, 0.0f},
                          {false, 1.0f, 5.0f, 0.0f},
                          {true, 3.0f, 10.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.follow ? "follow" : "keep") << " at " << c.at);
        TestWorld w;
        w.loadYaml(std::string(R"(scene: Ground
objects:
  - name: Plane
    components: [TerrainCollider: {}]
  - name: Step
    position: [5, 0.5, 0]
    components: [BoxCollider: {size: [4, 1, 4]}]
  - name: Walker
    position: [0, 0, 0]
    components:
      - BoxCollider: {size: [1, 1, 1]}
      - NavAgent: {speed: 5, destination: [10, 0, 0], hasPath: true, followGround: )") +
                   (c.follow ? "true" : "false") + "}\n");
        GameObject* walker = find("Walker");
        w.seconds(c.at);
        EXPECT_NEAR(walker->transform().position().x, c.x, 0.1f);
        EXPECT_NEAR(walker->transform().position().y, c.y, 1e-3f);
    }
}
