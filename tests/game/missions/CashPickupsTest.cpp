// Cash pickups: amounts 5 to 9 shown as "+n", the 10 s expiry that the special cash escapes, a
// pickup credited once whatever touches it twice, only the player on foot collecting, two pickups
// in one frame, the special cash's "+1000" and its markers, the drop 2 units above a dead
// passer-by and its position readout, the counter and the pop-up's reset.
#include <gtest/gtest.h>

#include <clocale>
#include <set>

#include "game/MissionWorld.h"
#include "game/common/SoundEffects.h"
#include "game/flow/ProgressKeys.h"
#include "game/missions/CashPickups.h"
#include "game/missions/PedestrianTargets.h"
#include "kits/people/Pedestrian.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/store/Prefs.h"

using namespace platform;
using game::CashPickUp;
using mission_support::MissionWorld;

namespace {

// Drives cash pickups by handing their collision handler a contact directly, then reads the
// outcome from the stored total, the on-screen texts and the objects left in the scene. The cash
// exists only as templates, so a pickup appears when a test instantiates one or when a shot
// passer-by drops it. Its start step needs one frame before it is touched. A collected pickup is
// only marked for removal and leaves the scene with the next frame, which is why many checks run a
// frame before counting objects.
std::string cashScene(const std::string& scene = "Level3") {
    return "scene: " + scene + R"(
objects:
  - name: Player
    tag: Player
    components:
      - AudioSource: {playOnAwake: false}
      - SoundEffects: {cashRegister: coins}
      - Level12Manager: {previousPoint: Here, nextPoint: There, levelClearPoint: Finish}
  - {name: Here}
  - {name: There, active: false}
  - {name: Finish, active: false}
  - name: Ram
    tag: Vehicle
  - name: Counter
    tag: TotalCash
    components: [Text: {}, TotalCash: {}]
  - name: Popup
    tag: CashText
    components: [Text: {}, CanvasGroup: {}, Animator: {controller: cash_popup}, CashTextAnimation: {}]
  - name: Readout
    components: [Text: {text: none}]
  - name: Dropper
    components: [InstantiateCash: {instantiateCash: Cash, cashText: Readout}]
  - name: Walker
    tag: Human
    position: [4.5, 0, -2.25]
    components: [MissionPedestrian: {health: 20, ragdoll: Ragdoll}]
templates:
  - name: Cash
    tag: CashPickup
    components: [BoxCollider: {}, CashPickUp: {}]
  - name: Tycoon
    tag: TycoonCash
    components: [BoxCollider: {}, CashPickUp: {}]
  - {name: Ragdoll, tag: Ragdoll}
)";
}

class CashTest : public ::testing::Test {
  protected:
    MissionWorld w;
    void load(const std::string& scene = "Level3") {
        w.loadYaml(cashScene(scene));
        w.frames(1);
    }
    // The reference belongs to the scene and dies with the pickup, so it must not be used once a
    // frame has run after a collection. The template has to exist, since the lookup result is
    // dereferenced unchecked.
    CashPickUp& drop(const std::string& templ = "Cash") {
        GameObject& o = instantiate(*w->findTemplate(templ), {0, 0, 0}, Quaternion::identity());
        w.frames(1);  // its start step
        return *o.getComponent<CashPickUp>();
    }
    // Only the touching object is filled in, so the handler has to decide by that object and its
    // tag.
    Collision touchBy(const std::string& path) {
        Collision c;
        c.gameObject = &w.at(path);
        return c;
    }
    // Counts by tag, so special cash, tagged "TycoonCash", is not included.
    size_t pickups() { return findAllWithTag("CashPickup").size(); }
};

TEST_F(CashTest, AnOrdinaryPickupAddsFiveToNineAndShowsTheSameNumber) {
    load();
    std::set<int32_t> seen;
    int32_t total = 0;
    // With five equally likely amounts, 60 draws miss at least one of them about 8 times in a
    // million, so the check for the full set practically never fails by chance.
    for (int i = 0; i < 60; ++i) {
        auto& cash = drop();
        const int32_t amount = cash.randomCash;
        ASSERT_GE(amount, 5);
        ASSERT_LE(amount, 9);
        seen.insert(amount);
        cash.onCollisionEnter(touchBy("Player"));
        total += amount;
        EXPECT_EQ(game::keys::Cash.get(), total);
        EXPECT_EQ(w.get<Text>("Popup").text, "+" + std::to_string(amount));
        EXPECT_TRUE(w.get<Animator>("Popup").getBool("Start"));
        w.frames(1);
    }
    EXPECT_EQ(seen, (std::set<int32_t>{5, 6, 7, 8, 9}));
    EXPECT_EQ(w.get<Text>("Counter").text, std::to_string(total));
    EXPECT_EQ(pickups(), 0u);
}

TEST_F(CashTest, APickupIsCreditedOnceAndOnlyThePlayerOnFootTakesIt) {
    load();
    // A starting balance other than 0 tells adding from overwriting: a pickup of 7 has to give 47.
    Prefs::setInt("Cash", 40);
    auto& cash = drop();
    GameObject& pickup = cash.gameObject();
    cash.onCollisionEnter(touchBy("Ram"));
    cash.onCollisionEnter(touchBy("Walker"));
    EXPECT_EQ(game::keys::Cash.get(), 40);
    // The frame lets a removal wrongly requested by the car or the passer-by take effect before
    // the count.
    w.frames(1);
    EXPECT_EQ(pickups(), 1u);
    const int32_t amount = cash.randomCash;
    cash.onCollisionEnter(touchBy("Player"));
    // The object is still alive here because its removal is pending, so the handler itself has to
    // refuse the second contact; otherwise a pickup of 7 would give 54 instead of 47.
    cash.onCollisionEnter(touchBy("Player"));  // a second contact in the same frame
    EXPECT_EQ(game::keys::Cash.get(), 40 + amount);
    EXPECT_TRUE(pickup.isDestroying());
    w.frames(1);
    EXPECT_EQ(pickups(), 0u);
    EXPECT_EQ(w.get<Text>("Counter").text, std::to_string(40 + amount));
}

TEST_F(CashTest, APickupGoesOnEvenWhenTheLaterStepsFindSomethingMissing) {
    load();
    destroy(w.at("Counter"));
    w.frames(1);
    auto& cash = drop();
    GameObject& pickup = cash.gameObject();
    // The counter is gone: the step stops there (the frame loop logs it).
    EXPECT_THROW(cash.onCollisionEnter(touchBy("Player")), MissingReference);
    // The money is stored and the pickup marked for removal before the counter is looked up. In
    // the other order, the exception would lose the cash or leave a pickup that pays again.
    EXPECT_EQ(game::keys::Cash.get(), cash.randomCash);
    EXPECT_TRUE(pickup.isDestroying());
}

TEST_F(CashTest, TwoPickupsInOneFrameBothCount) {
    load();
    auto& a = drop();
    auto& b = drop();
    a.onCollisionEnter(touchBy("Player"));
    b.onCollisionEnter(touchBy("Player"));
    EXPECT_EQ(game::keys::Cash.get(), a.randomCash + b.randomCash);
    // No frame runs between the touches and this check, so the collection itself has to refresh
    // the counter.
    EXPECT_EQ(w.get<Text>("Counter").text, std::to_string(a.randomCash + b.randomCash));
}

TEST_F(CashTest, AnOrdinaryPickupExpiresAfterTenSecondsTheSpecialOneNever) {
    load("Level12");
    drop();
    drop("Tycoon");
    // Together with the two start frames, 9.9 s stays just under the 10 s limit, and the next 0.2
    // s crosses it.
    w.gameSeconds(9.9);
    EXPECT_EQ(pickups(), 1u);
    w.gameSeconds(0.2);
    EXPECT_EQ(pickups(), 0u);
    w.gameSeconds(30);
    EXPECT_EQ(findAllWithTag("TycoonCash").size(), 1u);
}

TEST_F(CashTest, TheSpecialCashPaysAThousandShowsItAndAdvancesLevel12) {
    load("Level12");
    Prefs::setInt("Cash", 5);
    auto& special = drop("Tycoon");
    special.onCollisionEnter(touchBy("Player"));
    EXPECT_EQ(game::keys::Cash.get(), 1005);
    EXPECT_EQ(w.get<Text>("Popup").text, "+1000");
    EXPECT_EQ(w.get<Text>("Counter").text, "1005");
    EXPECT_FALSE(w.at("Here").activeSelf());
    EXPECT_TRUE(w.at("There").activeSelf() && w.at("Finish").activeSelf());
}

TEST_F(CashTest, ThePopUpEndsItsAnimationAndACollectionRestartsIt) {
    load();
    drop().onCollisionEnter(touchBy("Player"));
    auto& popup = w.get<Animator>("Popup");
    w.gameSeconds(0.5);
    EXPECT_EQ(popup.currentStateName(0), "Show");
    // The two waits add up to 1.6 s, past the end of the animation.
    w.gameSeconds(1.1);
    EXPECT_FALSE(popup.getBool("Start")) << "the animation's end called StopAnimation";
    drop().onCollisionEnter(touchBy("Player"));
    EXPECT_TRUE(popup.getBool("Start"));
}

TEST_F(CashTest, AShotPasserByDropsCashTwoUnitsAboveAndTheReadoutFollowsIt) {
    load();
    Prefs::setInt("KillScore", 0);
    auto& walker = w.get<game::MissionPedestrian>("Walker");
    walker.Shot();
    EXPECT_EQ(pickups(), 0u);
    // The live count is shared by all pedestrians, so it is compared with its value after the
    // first, non-fatal shot. One shot leaves the health of 20 above zero and the second kills.
    const int32_t live = kits::Pedestrian::liveCount;
    walker.Shot();
    walker.Shot();  // dead already: once
    EXPECT_EQ(kits::Pedestrian::liveCount, live - 1);
    EXPECT_EQ(game::keys::KillScore.get(), 100);
    EXPECT_EQ(findAllWithTag("Ragdoll").size(), 1u);
    ASSERT_EQ(pickups(), 1u);
    EXPECT_EQ(findWithTag("CashPickup")->transform().position(), Vector3(4.5f, 2, -2.25f));
    w.frames(1);
    EXPECT_EQ(w.get<Text>("Readout").text, "(4.50, 2.00, -2.25)");
    findWithTag("CashPickup")->getComponent<CashPickUp>()->onCollisionEnter(touchBy("Player"));
    // The first frame removes the pickup and the second runs with none left to follow.
    w.frames(2);
    EXPECT_EQ(w.get<Text>("Readout").text, "(4.50, 2.00, -2.25)") << "keeps its last text";
}

TEST_F(CashTest, APasserByRunOverDropsNoCash) {
    load();
    w.get<game::MissionPedestrian>("Walker").RunOver();
    EXPECT_EQ(pickups(), 0u);
    EXPECT_EQ(game::keys::KillScore.get(), 100);
}

TEST(CashPickups, ThePositionReadoutUsesAPointWhateverTheLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The returned text may be overwritten by the next setlocale call, so it is copied before the
    // locale changes.
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // if the machine has it
    EXPECT_EQ(game::cashPositionText({12.5f, 0.75f, -3.0f}), "(12.50, 0.75, -3.00)");
    // The locale belongs to the whole process and would leak into later tests. The check above is
    // an EXPECT, so a failure still reaches this line.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
