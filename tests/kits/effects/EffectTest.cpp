// Effects: started at creation or by play(), gone (or put away) after their lifetime of game time.
#include <gtest/gtest.h>

#include "kits/effects/Effect.h"
#include "platform/core/Time.h"
#include "support/TestWorld.h"

using namespace platform;
using kits::Effect;
using kits::EffectKind;
using testing_support::TestWorld;

TEST(Effect, RemovesItsObjectAfterItsLifetimeOfGameTime) {
    struct Case {
        float timeScale;
        float lifetime;
        float aliveAt, goneAt;  // seconds of real time
    };
    // At time scale 0.5 a 1 s effect lasts 2 s of real time.
    const Case cases[] = {{1.0f, 1.0f, 0.95f, 1.05f}, {0.5f, 1.0f, 1.95f, 2.05f}, {1.0f, 0.25f, 0.2f, 0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.timeScale << " lifetime " << c.lifetime);
        TestWorld w;
        Time::setTimeScale(c.timeScale);
        GameObject& o = w.object("Blast");
        Effect& e = o.addComponent<Effect>();
        e.lifetime = c.lifetime;
        e.play();
        Ref<GameObject> ref(o);
        w.seconds(c.aliveAt);
        EXPECT_TRUE(ref);
        EXPECT_TRUE(e.playing);
        w.seconds(c.goneAt - c.aliveAt);
        EXPECT_FALSE(ref);
    }
}

TEST(Effect, PlaysOnCreationFromContentOrWaitsForPlayAndCanBePutAway) {
    TestWorld w;
    w.loadYaml(R"(scene: Fx
objects:
  - name: Smoke
    components:
      - Effect: {kind: Smoke, lifetime: 0.5}
  - name: Building
    components:
      - Effect: {kind: Explosion, lifetime: 1, playOnAwake: false, destroyOnEnd: false}
    children:
      - name: Flames
)");
    GameObject* smoke = find("Smoke");
    GameObject* building = find("Building");
    ASSERT_TRUE(smoke && building);
    auto* blast = building->getComponent<Effect>();
    EXPECT_EQ(blast->kind, EffectKind::Explosion);
    EXPECT_EQ(smoke->getComponent<Effect>()->kind, EffectKind::Smoke);
    Ref<GameObject> smokeRef(smoke);
    GameObject& flames = building->transform().child(0).gameObject();
    // Waiting for play: its parts are hidden.
    EXPECT_FALSE(blast->playing);
    EXPECT_FALSE(flames.activeSelf());
    w.seconds(0.6f);
    EXPECT_FALSE(smokeRef);  // played from its creation, gone after 0.5 s
    building->sendMessage("Play");
    EXPECT_TRUE(blast->playing);
    EXPECT_TRUE(flames.activeSelf());
    // Played again half-way: the lifetime starts over.
    w.seconds(0.5f);
    blast->play();
    w.seconds(0.9f);
    EXPECT_TRUE(blast->playing);
    w.seconds(0.2f);
    // Put away, not removed.
    EXPECT_FALSE(blast->playing);
    EXPECT_FALSE(flames.activeSelf());
    EXPECT_EQ(find("Building"), building);
    EXPECT_EQ(blast->plays, 2);
}
