/*
 * Loads a small YAML scene into a TestWorld and runs a few frames, checking that field values,
 * object references, start, update and a timed call by name work together.
 */
#include <gtest/gtest.h>

#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {
struct Counter : Behaviour {
    int updates = 0, starts = 0;
    Ref<GameObject> other;
    void start() override { ++starts; }
    void update() override { ++updates; }
    void Ping() { log("ping " + gameObject().name()); }
    static void reflect(Reflect<Counter>& r) {
        r.field("updates", &Counter::updates).field("other", &Counter::other).op("Ping", &Counter::Ping);
    }
};
}  // namespace

TEST(WorldSmoke, LoadsAYamlSceneAndRuns) {
    Registry::instance().component<Counter>("SmokeCounter");
    TestWorld w;
    w.loadYaml(R"(
scene: Smoke
objects:
  - name: A
    components:
      - SmokeCounter: {updates: 5, other: B}
  - name: B
)");
    EXPECT_EQ(w->activeSceneName(), "Smoke");
    GameObject* a = find("A");
    ASSERT_TRUE(a);
    auto* c = a->getComponent<Counter>();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->updates, 5);
    EXPECT_EQ(c->other.get(), find("B"));
    w.frames(3);
    EXPECT_EQ(c->starts, 1);
    // The scene file sets 5 and three frames add 3.
    EXPECT_EQ(c->updates, 8);
    c->invoke("Ping", 0.05f);
    // The delay of 0.05 s is three frames of 1/60 s, so two frames are too few and four are
    // enough.
    w.frames(2);
    EXPECT_FALSE(w.logged("ping A"));
    w.frames(2);
    EXPECT_TRUE(w.logged("ping A"));
}
