// Passers-by: walking their route, the kit's default damage and deaths, the live count, a game
// type that replaces the damage operation, and the spawner that keeps the streets peopled.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "kits/people/Pedestrian.h"
#include "kits/people/PedestrianSpawner.h"
#include "platform/core/Time.h"
#include "support/TestWorld.h"

using namespace platform;
using kits::CharacterMovement;
using kits::Pedestrian;
using kits::PedestrianAI;
using kits::PedestrianSpawner;
using testing_support::sourcePath;
using testing_support::TestWorld;

namespace {

std::string streetYaml() {
    std::ifstream in(sourcePath("tests/fixtures/kits/people/street.yaml"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void loadStreet(TestWorld& w) {
    w.loadYaml(streetYaml(), "street.yaml");
}

// A game's own passer-by: every hit takes 30 and says so; the kit's death steps stay in use.
struct PdLoudPedestrian : Pedestrian {
    int32_t hits = 0;
    void Damage(int32_t amount) override {
        ++hits;
        log("hit " + std::to_string(hits));
        defaultDamage(30);
    }
    static void reflect(Reflect<PdLoudPedestrian>& r) {
        r.inherit<Pedestrian>().field("hits", &PdLoudPedestrian::hits);
    }
};

}  // namespace

TEST(Pedestrian, WalksBetweenItsPointsStoppingShortByTheStoppingDistance) {
    struct Case {
        float waitAtPoint;
        float at;  // seconds
        float x;   // where the walker is then
    };
    // 2 units/s; arrives at 3.8 (0.2 short of B) after 1.9 s, turns back toward A.
    const Case cases[] = {
        {0.0f, 1.0f, 2.0f},
        {0.0f, 1.9f, 3.8f},
        {0.0f, 3.0f, 1.6f},
        {0.0f, 4.0f, 0.2f},  // at A (0.2 short) after 3.7 s, then toward B again: 0.2 + 0.6
        // Standing on A at the start counts as arriving there: it waits 0.5 s first.
        {0.5f, 1.0f, 1.0f},
        {0.5f, 2.6f, 3.8f},  // arrived at B at 2.4 s, waiting
        {0.5f, 3.5f, 2.6f},  // left B at 2.9 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wait " << c.waitAtPoint << " at " << c.at);
        TestWorld w;
        loadStreet(w);
        GameObject* walker = find("Walker");
        ASSERT_TRUE(walker);
        walker->getComponent<PedestrianAI>()->waitAtPoint = c.waitAtPoint;
        w.seconds(c.at);
        const float expectedX = c.at == 4.0f ? 0.8f : c.x;
        EXPECT_NEAR(walker->transform().position().x, expectedX, 0.04f);
        EXPECT_EQ(walker->transform().position().y, 0.0f);
        EXPECT_EQ(walker->transform().position().z, 0.0f);
    }
}

TEST(Pedestrian, IsAPasserByThatCountsItselfAndFindsItsParts) {
    TestWorld w;
    EXPECT_EQ(Pedestrian::liveCount, 0);
    loadStreet(w);
    GameObject* walker = find("Walker");
    auto* p = walker->getComponent<Pedestrian>();
    EXPECT_EQ(walker->tag(), "Human");
    EXPECT_EQ(p->aiControl.get(), walker->getComponent<PedestrianAI>());
    EXPECT_EQ(p->walkingAgent.get(), walker->getComponent<NavAgent>());
    EXPECT_EQ(p->characterMovement.get(), walker->getComponent<CharacterMovement>());
    EXPECT_EQ(Pedestrian::liveCount, 1);
    w.frames(30);
    EXPECT_TRUE(p->characterMovement->moving);
    EXPECT_NEAR(p->characterMovement->speed, 2.0f, 1e-3f);
}

TEST(Pedestrian, DefaultDamageKillsAtZeroLeavingARagdollAndLoweringTheLiveCount) {
    struct Case {
        int32_t health, amount, hitsToDie;
    };
    const Case cases[] = {{100, 10, 10}, {100, 30, 4}, {25, 25, 1}, {120, 50, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.health << " by " << c.amount);
        TestWorld w;
        loadStreet(w);
        GameObject* walker = find("Walker");
        auto* p = walker->getComponent<Pedestrian>();
        p->health = c.health;
        Ref<GameObject> ref(walker);
        w.frames(30);
        for (int i = 1; i < c.hitsToDie; ++i) {
            walker->sendMessage("Damage", c.amount);
            EXPECT_EQ(p->health, c.health - i * c.amount);
        }
        w.frames(1);
        EXPECT_TRUE(ref);
        EXPECT_EQ(Pedestrian::liveCount, 1);
        EXPECT_EQ(findWithTag("Ragdoll"), nullptr);
        const Vector3 at = walker->transform().position();
        const Quaternion facing = walker->transform().rotation();
        Ref<PedestrianAI> ai(walker->getComponent<PedestrianAI>());
        // The fatal hit, and one more in the same frame, which changes nothing.
        p->Damage(c.amount);
        p->Damage(c.amount);
        EXPECT_TRUE(p->dead);
        EXPECT_EQ(Pedestrian::liveCount, 0);
        EXPECT_FALSE(p->characterMovement->enabled());
        GameObject* ragdoll = findWithTag("Ragdoll");
        ASSERT_TRUE(ragdoll);
        EXPECT_EQ(ragdoll->transform().position(), at);
        EXPECT_TRUE(approxEqual(ragdoll->transform().rotation(), facing));
        EXPECT_EQ(findAllWithTag("Ragdoll").size(), 1u);
        w.frames(1);
        EXPECT_FALSE(ref);
        EXPECT_FALSE(ai);
        EXPECT_TRUE(findWithTag("Ragdoll"));
    }
}

TEST(Pedestrian, RunOverRemovesBrainAndAgentButLeavesTheLiveCount) {
    TestWorld w;
    loadStreet(w);
    GameObject* walker = find("Walker");
    auto* p = walker->getComponent<Pedestrian>();
    w.frames(10);
    Ref<PedestrianAI> ai(walker->getComponent<PedestrianAI>());
    Ref<NavAgent> agent(walker->getComponent<NavAgent>());
    Ref<GameObject> ref(walker);
    walker->sendMessage("RunOver");
    EXPECT_EQ(Pedestrian::liveCount, 1);
    EXPECT_TRUE(findWithTag("Ragdoll"));
    w.frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(ai);
    EXPECT_FALSE(agent);
    EXPECT_EQ(Pedestrian::liveCount, 1);
}

TEST(Pedestrian, AGameTypeReplacesTheDamageOperationWhereverItIsCalledFrom) {
    Registry::instance().component<PdLoudPedestrian>("PdLoudPedestrian");
    TestWorld w;
    w.loadYaml(R"(scene: Street
objects:
  - name: Loud
    components:
      - PdLoudPedestrian: {health: 50, ragdoll: Ragdoll}
templates:
  - name: Ragdoll
    tag: Ragdoll
)");
    GameObject* loud = find("Loud");
    Pedestrian* base = loud->getComponent<Pedestrian>();
    ASSERT_TRUE(base);
    EXPECT_EQ(Pedestrian::liveCount, 1);
    base->Damage(1);                 // through the kit's type
    loud->sendMessage("Damage", 1);  // by name, as a designer or a relay calls it
    EXPECT_EQ(base->health, -10);
    EXPECT_TRUE(w.logged("hit 2"));
    EXPECT_TRUE(base->dead);
    EXPECT_EQ(Pedestrian::liveCount, 0);
    EXPECT_TRUE(findWithTag("Ragdoll"));
}

TEST(PedestrianSpawner, KeepsUpToMaxAliveAndReplacesTheDead) {
    TestWorld w;
    w.loadYaml(R"(scene: Spawn
objects:
  - name: S1
    position: [0, 0, 0]
  - name: S2
    position: [10, 0, 0]
  - name: R1
    position: [0, 0, 5]
  - name: R2
    position: [10, 0, 5]
  - name: Spawner
    components:
      - PedestrianSpawner: {pedestrian: Walker, spawnPoints: [S1, S2], route: [R1, R2], maxAlive: 2, interval: 1}
templates:
  - name: Walker
    components:
      - NavAgent: {speed: 1}
      - PedestrianAI: {}
      - Pedestrian: {health: 10}
)");
    auto* spawner = find("Spawner")->getComponent<PedestrianSpawner>();
    w.seconds(0.9f);
    EXPECT_EQ(Pedestrian::liveCount, 0);
    w.seconds(2.2f);
    EXPECT_EQ(Pedestrian::liveCount, 2);
    EXPECT_EQ(spawner->spawned, 2);
    auto walkers = findAllWithTag("Human");
    ASSERT_EQ(walkers.size(), 2u);
    // Taken in turn; each walks the route from the point with its spawn index.
    EXPECT_EQ(walkers[0]->getComponent<PedestrianAI>()->current, 0);
    EXPECT_EQ(walkers[1]->getComponent<PedestrianAI>()->current, 1);
    EXPECT_NEAR(walkers[1]->transform().position().z, 1.1f, 0.05f);  // placed at 2 s, 1.1 s toward R2
    w.seconds(2.0f);
    EXPECT_EQ(spawner->spawned, 2);  // full
    walkers[0]->getComponent<Pedestrian>()->Damage(10);
    w.seconds(1.0f);
    EXPECT_EQ(spawner->spawned, 3);
    EXPECT_EQ(Pedestrian::liveCount, 2);
}

TEST(Pedestrian, OnlyThePedestriansOfTheRunningSceneCountAsLive) {
    TestWorld w;
    loadStreet(w);
    w.frames(5);
    EXPECT_EQ(Pedestrian::liveCount, 1);
    // Removed without dying: no longer live.
    GameObject* walker = find("Walker");
    destroy(*walker);
    w.frames(1);
    EXPECT_EQ(Pedestrian::liveCount, 0);
    // A scene change takes the passers-by of the old scene out of the count.
    loadStreet(w);
    w.frames(5);
    EXPECT_EQ(Pedestrian::liveCount, 1);
    loadStreet(w);
    w.frames(5);
    EXPECT_EQ(Pedestrian::liveCount, 1);
    // A death from damage counts once, whoever removes the object afterwards.
    find("Walker")->getComponent<Pedestrian>()->Damage(1000);
    w.frames(1);
    EXPECT_EQ(Pedestrian::liveCount, 0);
    loadStreet(w);
    EXPECT_EQ(Pedestrian::liveCount, 1);
}
