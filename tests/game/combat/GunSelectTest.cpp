// Weapon selection and the pistol pickup: every mission starting with the pistol, the models and
// controls switched, the aim layers only while aiming, reselecting the current gun, the owned
// pictures, the dialogue, too few controls refused at load, and the pickup taken once.
#include <gtest/gtest.h>

#include "game/MissionWorld.h"
#include "game/combat/GunDialogue.h"
#include "game/combat/GunFire.h"
#include "game/combat/GunSelect.h"
#include "game/combat/PickPistol.h"
#include "game/flow/ProgressKeys.h"
#include "game/missions/VehicleMissions.h"
#include "platform/physics/Collision.h"

using namespace platform;
using game::GunFire;
using game::GunSelect;
using mission_support::MissionWorld;
namespace keys = game::keys;

namespace {

// Builds the test scene as YAML, with the mission's scene name and the list of fire controls
// spliced in. The second argument is there for the refusal test, which passes three controls for
// four guns. In each of the G, A and F sets only index 0 starts active, so a switch to another gun
// must both turn its own objects on and turn index 0 off.
std::string selectScene(const std::string& scene, const std::string& shootButtons = "[F0, F1, F2, F3]") {
    return "scene: " + scene + R"(
objects:
  - name: Player
    tag: Player
    components:
      - Animator: {controller: player}
      - UpdateMapPoints: {previousPoint: PistolMarker, nextPoint: NextMarker, pointActive: NextMarker}
      - GunSelect:
          guns: [G0, G1, G2, G3]
          aimingOptions: [A0, A1, A2, A3]
          shootButtons: )" +
           shootButtons + R"(
          pistolImage: [P0, P1]
          Ak47Image: [K0, K1]
          Mp5Image: [M0, M1]
          LastGunImage: [R0, R1]
  - {name: G0}
  - {name: G1, active: false}
  - {name: G2, active: false}
  - {name: G3, active: false}
  - {name: A0}
  - {name: A1, active: false}
  - {name: A2, active: false}
  - {name: A3, active: false}
  - {name: F0}
  - {name: F1, active: false}
  - {name: F2, active: false}
  - {name: F3, active: false}
  - {name: P0}
  - {name: P1}
  - {name: K0}
  - {name: K1}
  - {name: M0}
  - {name: M1}
  - {name: R0}
  - {name: R1}
  - {name: PistolMarker}
  - {name: NextMarker, active: false}
  - name: Dialogue
    components:
      - CanvasGroup: {}
      - Animator: {controller: dialogue}
      - GunDialogue: {pistolImage: [DP0, DP1], Ak47Image: [DK0, DK1], Mp5Image: [DM0, DM1], LastGunImage: [DR0, DR1]}
  - {name: DP0}
  - {name: DP1}
  - {name: DK0}
  - {name: DK1}
  - {name: DM0}
  - {name: DM1}
  - {name: DR0}
  - {name: DR1}
  - name: Message
    tag: EscapeText
    components: [CanvasGroup: {}, Animator: {controller: message}]
  - name: PistolPickup
    components: [BoxCollider: {isTrigger: true}, PickPistol: {}]
  - {name: Stranger, tag: Human}
)";
}

class SelectTest : public ::testing::Test {
  protected:
    MissionWorld w;
    // Loads the scene and runs one frame, so the start steps have run before a test looks. Keys
    // that the start should read or overwrite must be set before this call.
    void load(const std::string& scene = "Level3") {
        w.loadYaml(selectScene(scene));
        w.frames(1);
    }
    GunSelect& select() { return w.get<GunSelect>("Player"); }
    bool shown(const std::string& path) { return w.at(path).activeSelf(); }
    // Checks the model, the aim control and the fire control of all four guns, so it catches an
    // old gun left on as well as a new one not switched on.
    void expectOnly(int gun) {
        for (int i = 0; i < 4; ++i) {
            const std::string n = std::to_string(i);
            EXPECT_EQ(shown("G" + n), i == gun) << "gun " << i;
            EXPECT_EQ(shown("A" + n), i == gun) << "aim control " << i;
            EXPECT_EQ(shown("F" + n), i == gun) << "fire control " << i;
        }
    }
    float layer(int i) { return w.get<Animator>("Player").getLayerWeight(i); }
    // Hands the pickup a made-up contact that carries nothing but the other object, without going
    // through physics. The test must set `pickup` first, since it is dereferenced here.
    void touch(const std::string& who) {
        Collision c;
        c.gameObject = &w.at(who);
        pickup->onCollisionEnter(c);
    }
    // Null until a test takes it from the loaded scene, and not to be used once the pickup has
    // been removed.
    game::PickPistol* pickup = nullptr;
};

TEST_F(SelectTest, EveryMissionStartsWithThePistolAndShowsTheOwnedGuns) {
    // A different gun is stored beforehand, so the 0 read after the load shows that the start
    // overwrites the selection rather than finding an unset key.
    keys::GunSelect.set(3);
    keys::Weapon1.set(1);
    keys::Weapon3.set(1);
    load();
    EXPECT_EQ(keys::GunSelect.get(), 0);
    // The pistol and the MP5 owned; the AK-47 and the RPG show only their not-owned looks.
    EXPECT_FALSE(shown("P0"));
    // In each picture pair index 0 is the not-owned look and index 1 the owned one. Weapon1 is 1,
    // so P1 shows and P0 hides; Weapon2 is unset, so the K pair is the other way round.
    EXPECT_TRUE(shown("P1"));
    EXPECT_TRUE(shown("K0"));
    EXPECT_FALSE(shown("K1"));
    EXPECT_FALSE(shown("M0"));
    EXPECT_TRUE(shown("M1"));
    EXPECT_TRUE(shown("R0"));
    EXPECT_FALSE(shown("R1"));
    // Opening the gun dialogue logs this text, as the dialogue test below checks; loading the
    // mission must not.
    EXPECT_FALSE(w.logged("Im Herer"));
}

TEST_F(SelectTest, SelectingSwitchesModelsAndControlsAndTheLayersOnlyWhileAiming) {
    load();
    select().Mp5Select();
    EXPECT_EQ(keys::GunSelect.get(), 2);
    expectOnly(2);
    EXPECT_FLOAT_EQ(layer(3), 0.0f) << "not aiming: the layers stay";
    EXPECT_FLOAT_EQ(layer(4), 0.0f);
    // The aiming flag is shared by the class, so the test raises it directly instead of pressing
    // an aim control.
    GunFire::aiming = true;
    select().oneOtherGun();
    expectOnly(3);
    // Layer 3 goes with the pistol and layer 4 with the guns at index 1 and 3. A switch while
    // aiming must raise one and lower the other, or two aiming poses would blend.
    EXPECT_FLOAT_EQ(layer(3), 0.0f);
    EXPECT_FLOAT_EQ(layer(4), 1.0f);
    select().PistolSelect();
    expectOnly(0);
    EXPECT_FLOAT_EQ(layer(3), 1.0f);
    EXPECT_FLOAT_EQ(layer(4), 0.0f);
    EXPECT_TRUE(w.logged("3"));
    select().Ak47Select();
    expectOnly(1);
    EXPECT_EQ(keys::GunSelect.get(), 1);
    // Reselecting the gun in hand changes nothing visible.
    select().Ak47Select();
    expectOnly(1);
    EXPECT_FLOAT_EQ(layer(4), 1.0f);
}

TEST_F(SelectTest, TheDialogueOpensWithTheOwnedPicturesAndCloses) {
    load();
    // The keys change after the load, so the dialogue has to read them when it opens and cannot
    // rely on what the start saw.
    keys::Weapon2.set(1);
    keys::Weapon4.set(1);
    auto& dialogue = w.get<game::GunDialogue>("Dialogue");
    dialogue.SelectingGuns();
    EXPECT_TRUE(w.get<Animator>("Dialogue").getBool("Open"));
    // Weapon1 was not set, so the pistol shows as not owned here even though it is the gun in hand
    // at the start.
    EXPECT_TRUE(shown("DP0"));
    EXPECT_FALSE(shown("DP1"));
    EXPECT_FALSE(shown("DK0"));
    EXPECT_TRUE(shown("DK1"));
    EXPECT_TRUE(shown("DM0"));
    EXPECT_FALSE(shown("DR0"));
    EXPECT_TRUE(w.logged("Im Herer"));
    dialogue.CloseSelection();
    EXPECT_FALSE(w.get<Animator>("Dialogue").getBool("Open"));
}

TEST_F(SelectTest, TooFewControlsForTheGunsAreRefusedAtLoad) {
    // Three fire controls for four guns would leave index 3 without one. The load reports this as
    // an error naming the field and the place in the scene file.
    auto err = w.tryLoadYaml(selectScene("Level3", "[F0, F1, F2]"));
    ASSERT_TRUE(err);
    EXPECT_NE(err->find("GunSelect.shootButtons"), std::string::npos) << *err;
    EXPECT_NE(err->find("test.yaml:"), std::string::npos) << *err;
}

// One pickup case: the scene, the stored Weapon1 value before the pickup, and whether taking it
// moves the map on to the next point.
struct PickCase {
    const char* scene;
    int32_t owned;
    bool advancesMap;
};

class PickTest : public SelectTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickTest, ThePickupGivesTwoMagazinesAndThePistolOnce) {
    const PickCase& c = GetParam();
    keys::Weapon1.set(c.owned);
    keys::Mags0.set(1);
    load(c.scene);
    pickup = &w.get<game::PickPistol>("PistolPickup");
    // Hidden first, so that seeing it later proves the pickup turned it on.
    w.at("Message").setActive(false);
    touch("Stranger");
    EXPECT_EQ(keys::Mags0.get(), 1) << "only the player takes it";
    touch("Player");
    touch("Player");  // a second contact in the same step
    // One magazine plus two makes 3; if the second contact had counted, this would be 5.
    EXPECT_EQ(keys::Mags0.get(), 3);
    EXPECT_EQ(keys::Weapon1.get(), 1);
    EXPECT_TRUE(shown("Message")) << "the message shows in both cases";
    EXPECT_TRUE(w.get<Animator>("Message").getBool("DisplayText"));
    // The two markers swap together: NextMarker on and PistolMarker off, or both left as the scene
    // had them.
    EXPECT_EQ(shown("NextMarker"), c.advancesMap);
    EXPECT_EQ(shown("PistolMarker"), !c.advancesMap);
    // The removal is checked after a further frame, and `pickup` must not be used past this point.
    w.frames(1);
    EXPECT_FALSE(w.exists("PistolPickup"));
}

// Both scenes run with the pistol missing and already owned: the scene alone decides the map
// change, while magazines and message come either way.
INSTANTIATE_TEST_SUITE_P(Pickup, PickTest,
                         ::testing::Values(PickCase{"Level3", 0, false}, PickCase{"Level3", 1, false},
                                           PickCase{"Level4", 0, true}, PickCase{"Level4", 1, true}));

}  // namespace
