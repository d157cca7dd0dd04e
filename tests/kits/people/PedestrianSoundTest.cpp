// Passers-by with their sounds, animator and contacts: death clips, the locomotion parameters and
// the death under a fast vehicle; the explosion effect's sound.
#include <gtest/gtest.h>

#include <set>

#include "engine/HeadlessServices.h"
#include "engine/audio/HeadlessAudio.h"
#include "kits/effects/Effect.h"
#include "kits/people/Pedestrian.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestWorld.h"

using namespace platform;
using kits::CharacterMovement;
using kits::Pedestrian;
using testing_support::sourcePath;
using testing_support::TestWorld;

namespace {

// Serves both as the content root and as the folder of the scene file, so clips, models and scene
// come from the same fixture set.
const std::string kRoot = sourcePath("tests/fixtures/kits/people");

std::shared_ptr<engine::Content> content() {
    return engine::Content::load(kRoot);
}

// ASSERT_FALSE needs a function returning void, and on failure it leaves this helper alone: the
// calling test runs on, and its find("Walker") would have no loaded street to search.
void loadStreet(TestWorld& w) {
    auto err = w->loadSceneFile(kRoot + "/street_sound.yaml");
    ASSERT_FALSE(err) << *err;
}

engine::HeadlessAudio& audio(TestWorld& w) {
    return *engine::headlessAudio(w.world());
}

// A vehicle body that struck at `speed` along +z (and was stopped by the contact), its collider
// tagged `tag`.
Collision vehicleContact(TestWorld& w, const std::string& tag, float speed) {
    GameObject& car = w.object("Car");
    car.setTag(tag);
    auto& body = car.addComponent<Rigidbody>();
    auto& box = car.addComponent<BoxCollider>();
    // The speed is carried by relativeVelocity alone. A kill check that read the body's own
    // velocity would see 0 here and spare the walker even at 10.5.
    body.setVelocity(Vector3::zero());
    // The record holds plain addresses of the car and its components, so it may be used no longer
    // than the world that owns them.
    Collision c;
    c.collider = &box;
    c.gameObject = &car;
    c.rigidbody = &body;
    c.relativeVelocity = {0, 0, speed};
    return c;
}

}  // namespace

TEST(PedestrianSound, DeathPlaysOneOfItsClipsChosenAtRandom) {
    std::set<std::string> heard;
    // Fixed seeds make the draws the same on each run. With three equally likely clips, twelve
    // deaths would all share one clip with a chance of 3 x (1/3)^12, about 1 in 177,000.
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        TestWorld w(content(), seed);
        loadStreet(w);
        auto* p = find("Walker")->getComponent<Pedestrian>();
        w.frames(2);
        const size_t before = audio(w).played().size();
        // 99 and then 1 add up to 100: the first hit must stay silent and the last point must
        // bring exactly one sound.
        p->Damage(99);
        EXPECT_TRUE(audio(w).played().size() == before) << "no clip before the death";
        p->Damage(1);
        ASSERT_EQ(audio(w).played().size(), before + 1);
        const auto& s = audio(w).played().back();
        EXPECT_EQ(s.object, "Walker");
        EXPECT_TRUE(s.oneShot);
        heard.insert(s.clip);
    }
    // Uniform over the three: twelve deaths use more than one of them, and only them.
    EXPECT_GT(heard.size(), 1u);
    for (const auto& c : heard) EXPECT_TRUE(c == "scream_a" || c == "scream_b" || c == "scream_c") << c;
}

TEST(PedestrianSound, ADeathWithoutClipsOrSourceIsSilentButStillADeath) {
    TestWorld w(content());
    loadStreet(w);
    auto* p = find("Walker")->getComponent<Pedestrian>();
    // Emptying the list takes away the sound alone; the ragdoll is looked for in the same frame,
    // with no update in between.
    p->deathClips.clear();
    const size_t before = audio(w).played().size();
    p->Damage(100);
    EXPECT_EQ(audio(w).played().size(), before);
    EXPECT_TRUE(p->dead);
    EXPECT_TRUE(findWithTag("Ragdoll"));
}

TEST(PedestrianSound, LocomotionDrivesTheAnimatorAndStopsAtDeath) {
    TestWorld w(content());
    loadStreet(w);
    GameObject* walker = find("Walker");
    auto* anim = walker->getComponent<Animator>();
    auto* movement = walker->getComponent<CharacterMovement>();
    w.frames(10);
    EXPECT_TRUE(movement->running);  // 4 units/s is above the run threshold of 3
    EXPECT_TRUE(anim->getBool("Walk"));
    EXPECT_TRUE(anim->getBool("Run"));
    EXPECT_EQ(anim->currentStateName(0), "run");
    // 2 is below the run threshold of 3 but still moving, so Run drops while the state falls back
    // to walk and not to standing.
    walker->getComponent<NavAgent>()->speed = 2.0f;
    w.frames(10);
    EXPECT_FALSE(anim->getBool("Run"));
    EXPECT_EQ(anim->currentStateName(0), "walk");
    // Movement switched off at death: the body reads as standing.
    walker->getComponent<Pedestrian>()->switchOffMovement();
    // No frame has run since the switch-off, so the call itself must clear the parameter; a later
    // movement update cannot be relied on for it.
    EXPECT_FALSE(anim->getBool("Walk"));
    EXPECT_FALSE(movement->moving);
}

TEST(PedestrianSound, DiesUnderAVehicleFasterThanTheKillSpeedOnly) {
    struct Case {
        const char* tag;
        float speed;
        bool dies;
    };
    // The limit is strict: 10.0 spares the walker and 10.5 kills. The untagged body at 30 shows
    // that speed without the Vehicle tag is not enough.
    const Case cases[] = {{"Vehicle", 10.5f, true},
                          {"Vehicle", 10.0f, false},
                          {"Vehicle", 3.0f, false},
                          {"Untagged", 30.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " at " << c.speed);
        TestWorld w(content());
        loadStreet(w);
        GameObject* walker = find("Walker");
        auto* p = walker->getComponent<Pedestrian>();
        // These references turn false once their targets are destroyed, whereas the raw walker and
        // p must not be touched after the frame below in the cases that die.
        Ref<GameObject> ref(walker);
        Ref<NavAgent> agent(walker->getComponent<NavAgent>());
        const Collision hit = vehicleContact(w, c.tag, c.speed);
        const size_t sounds = audio(w).played().size();
        // Calling the handler directly gives it the exact speed, which a simulated contact near
        // the limit could not promise.
        p->onCollisionEnter(hit);
        // The removal of the walker is completed by the frame, so the references are checked after
        // it.
        w.frames(1);
        EXPECT_EQ(!ref, c.dies);
        EXPECT_EQ(!agent, c.dies);
        EXPECT_EQ(findWithTag("Ragdoll") != nullptr, c.dies);
        EXPECT_EQ(audio(w).played().size(), sounds + (c.dies ? 1 : 0));
        EXPECT_EQ(Pedestrian::liveCount, 1);  // a death under a car leaves the count
    }
}

TEST(PedestrianSound, TheExplosionPlaysItsClipWhenStarted) {
    TestWorld w(content());
    loadStreet(w);
    GameObject* blast = find("Blast");
    const size_t before = audio(w).played().size();
    // Started by message name, the way content or a relay would do it, so the effect's type is not
    // needed here.
    blast->sendMessage("Play");
    ASSERT_EQ(audio(w).played().size(), before + 1);
    EXPECT_EQ(audio(w).played().back().clip, "boom");
    EXPECT_EQ(audio(w).played().back().object, "Blast");
}

TEST(PedestrianSound, ACarDrivenIntoAPasserByKillsOnlyWhenFast) {
    struct Case {
        float speed;
        bool dies;
    };
    // Here the physics makes the contact. The car's front starts at -4 + 2 = -2 and the capsule's
    // near side is at -0.3, a gap of 1.7: about 0.11 s at 16 and 0.28 s at 6, both well within the
    // second simulated.
    const Case cases[] = {{16.0f, true}, {6.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "car at " << c.speed);
        TestWorld w(content());
        w.loadYaml(R"(scene: Crossing
objects:
  - name: Walker
    position: [0, 1, 0]
    components:
      - CapsuleCollider: {radius: 0.3, height: 1.8}
      - Pedestrian: {ragdoll: Ragdoll}
  - name: Car
    tag: Vehicle
    position: [0, 1, -4]
    components:
      - Rigidbody: {mass: 1000, useGravity: false}
      - BoxCollider: {size: [2, 1.5, 4]}
templates:
  - name: Ragdoll
    tag: Ragdoll
)");
        Ref<GameObject> walker(find("Walker"));
        find("Car")->getComponent<Rigidbody>()->setVelocity({0, 0, c.speed});
        w.seconds(1.0f);
        EXPECT_EQ(!walker, c.dies);
        EXPECT_EQ(findWithTag("Ragdoll") != nullptr, c.dies);
    }
}
