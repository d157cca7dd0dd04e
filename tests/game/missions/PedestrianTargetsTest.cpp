// Pedestrian targets and map points: bullets to death (health 100 / 120 / 50), the flight that
// "Level4" leaves out, a death that happens once, the deaths of "Level3", "Level5", "Level6",
// "Level4" and "Level12" with their follow-ups, the route that wraps to 0 (and an empty one),
// waypoint pauses that resume each walker, the barrels of which only the third blows the
// building, the "Level12" markers, and the zone that walks the player to its nearest point.
#include <gtest/gtest.h>

#include "game/MissionWorld.h"
#include "game/combat/pistolFirePolice.h"
#include "game/flow/GameManager.h"
#include "game/missions/PedestrianTargets.h"
#include "game/missions/VehicleMissions.h"
#include "kits/effects/Effect.h"
#include "kits/vehicles/TrafficCar.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/ui/CanvasGroup.h"

using namespace platform;
using game::MovingOnTerrain;
using mission_support::MissionWorld;

namespace {

// A target with a route of three waypoints, its run point behind it, the markers, the kill camera,
// the follow camera, the player with its map markers and the HUD, and Level5's getaway car.
std::string targetScene(const std::string& scene, int health, const std::string& extra = "") {
    // The extra text lands between the objects and the templates, so it has to consist of list
    // items indented by two spaces and end with a newline. There are two sets of markers: Here,
    // There and Finish belong to the boss's own script, while MapHere, MapThere and MapGoal belong
    // to UpdateMapPoints on the player. The tests tell by the set which script has reacted.
    return "scene: " + scene + R"(
objects:
  - name: Camera
    tag: MainCamera
  - name: Hud
    components: [CanvasGroup: {}]
  - name: Player
    tag: Player
    position: [0, 0, -20]
    components:
      - LastKillTarget: {mainCamera: Camera, canvas1: Hud, canvas2: Hud}
      - UpdateMapPoints: {previousPoint: MapHere, nextPoint: MapThere, pointActive: MapGoal, level6PoliceCars: PoliceCars}
  - {name: MapHere}
  - {name: MapThere, active: false}
  - {name: MapGoal, active: false}
  - {name: PoliceCars}
  - {name: Here}
  - {name: There, active: false}
  - {name: Finish, active: false}
  - {name: Car, active: false}
  - {name: W0, position: [10, 0, 0]}
  - {name: W1, position: [10, 0, 10]}
  - {name: W2, position: [0, 0, 10]}
  - {name: Flee, position: [-10, 0, 0]}
  - name: Ram
    tag: Vehicle
  - name: Path
    components: [TrafficPath: {points: [[0, 0, 500]]}]
  - name: Getaway
    components: [TrafficCar: {path: Path, speed: 0, enabled: false}, CollisionCar: {enabled: false}]
    children:
      - {name: Hit, tag: OpponentCar}
  - name: Message
    tag: TextShow
    components: [Text: {}]
  - name: Boss
    tag: Target
    components:
      - BoxCollider: {}
      - Animator: {controller: person, applyRootMotion: false}
      - MovingOnTerrain: {movingPoints: [W0, W1, W2], gameObjectRagd: Ragdoll, healthCounter: )" +
           std::to_string(health) +
           R"(, runPoint: Flee, runPoint2: W2, levelClearPoint: Finish, previousPoint: Here, nextPoint: There, animatedCamera: KillCam, gun: Gun, money: Money, setActiveCar: Car}
)" + extra +
           R"(templates:
  - {name: Ragdoll, tag: Ragdoll}
  - {name: KillCam, tag: KillCam}
  - {name: Gun, tag: GunPickup}
  - {name: Money, tag: MoneyPickup}
)";
}

class TargetTest : public ::testing::Test {
  protected:
    MissionWorld w;
    // The frame runs the start steps, so the boss is already walking toward W0 when a test begins.
    void load(const std::string& scene, int health = 100, const std::string& extra = "") {
        w.loadYaml(targetScene(scene, health, extra));
        w.frames(1);
    }
    // Looks the boss up by name at each call. A test that goes on hitting a dying boss keeps the
    // reference instead, and uses it before the next frame removes the object.
    MovingOnTerrain& boss() { return w.get<MovingOnTerrain>("Boss"); }
    size_t count(const std::string& tag) { return findAllWithTag(tag).size(); }
    // Bullets until the person is gone.
    int shootDead(const std::string& path = "Boss") {
        int bullets = 0;
        // A person killed by a bullet stays in the scene until the next frame, so the loop has to
        // ask isDestroying as well as exists. The limit of 10 ends the loop if the person never
        // dies.
        while (w.exists(path) && !w.at(path).isDestroying() && bullets < 10) {
            w.get<MovingOnTerrain>(path).DecreaseHealth();
            ++bullets;
        }
        return bullets;
    }
    // Gives 0 when the object looks straight at the point. Height is not flattened out, so the
    // point should be level with the object.
    float facingAngle(const std::string& path, const Vector3& point) {
        const Transform& t = w.at(path).transform();
        return Vector3::angle(t.forward(), point - t.position());
    }
};

TEST(PedestrianTargets, BulletsToDeathByHealth) {
    // The numbers fit 50 per bullet and death at 0 or below: 120 goes to 70, 20 and -30 in three
    // shots, 100 goes to 50 and 0 in two, while 50 and 30 need one.
    for (const auto& [health, bullets] :
         {std::pair{100, 2}, std::pair{120, 3}, std::pair{50, 1}, std::pair{30, 1}}) {
        SCOPED_TRACE(health);
        MissionWorld w;
        w.loadYaml(targetScene("Level11", health));
        w.frames(1);
        // Held across the shots, which works because no frame runs in the loop to remove the
        // object.
        GameObject& boss = w.at("Boss");
        auto& person = *boss.getComponent<MovingOnTerrain>();
        int shots = 0;
        while (!boss.isDestroying() && shots < 10) {
            person.DecreaseHealth();
            ++shots;
        }
        EXPECT_EQ(shots, bullets);
        EXPECT_EQ(findAllWithTag("Ragdoll").size(), 1u);
    }
}

TEST_F(TargetTest, AWalkerHeadsForItsFirstWaypointAndItsRouteWrapsToZero) {
    load("Level3");
    EXPECT_TRUE(w.get<Animator>("Boss").getBool("Walk"));
    // The boss stands at the origin and W0 lies at (10, 0, 0). The scene turns root motion off, so
    // walking does not shift the place the angles are measured from.
    EXPECT_NEAR(facingAngle("Boss", {10, 0, 0}), 0.0f, 0.01f);
    auto& b = boss();
    // From index 0 the two calls lead to 1 and 2, so the boss then faces W2 at (0, 0, 10). The
    // third call passes the end of the three points and returns to 0.
    b.UpdatePosition();
    b.UpdatePosition();
    EXPECT_EQ(b.counter, 2);
    EXPECT_NEAR(facingAngle("Boss", {0, 0, 10}), 0.0f, 0.01f);
    b.UpdatePosition();
    EXPECT_EQ(b.counter, 0);
    EXPECT_NEAR(facingAngle("Boss", {10, 0, 0}), 0.0f, 0.01f);
}

TEST_F(TargetTest, AnEmptyRouteMeansNoTurn) {
    // This walker has no movingPoints. Its rotation of 45 degrees is there to reveal any turn,
    // which a walker facing straight ahead might hide.
    load("Level3", 100, R"(  - name: Idle
    rotation: [0, 45, 0]
    components: [Animator: {controller: person}, MovingOnTerrain: {healthCounter: 100}]
)");
    auto& idle = w.get<MovingOnTerrain>("Idle");
    idle.UpdatePosition();
    EXPECT_EQ(idle.counter, 0);
    EXPECT_NEAR(Quaternion::angle(w.at("Idle").transform().rotation(), Quaternion::euler({0, 45, 0})), 0.0f,
                0.01f);
}

TEST_F(TargetTest, AShotTargetFleesExceptInLevel4) {
    load("Level3");
    // One bullet of the two that health 100 takes, so the boss survives to flee toward its run
    // point at (-10, 0, 0).
    boss().DecreaseHealth();
    // A static of the police script: a single shot at a target raises it for every reader at once.
    EXPECT_TRUE(game::pistolFirePolice::startFiring);
    EXPECT_TRUE(w.get<Animator>("Boss").getBool("Run"));
    EXPECT_FALSE(w.get<Animator>("Boss").getBool("Walk"));
    EXPECT_NEAR(facingAngle("Boss", {-10, 0, 0}), 0.0f, 0.01f);
}

TEST_F(TargetTest, AShotTargetOfLevel4KeepsWalking) {
    load("Level4");
    boss().DecreaseHealth();
    EXPECT_TRUE(game::pistolFirePolice::startFiring);
    EXPECT_TRUE(w.get<Animator>("Boss").getBool("Walk"));
    EXPECT_FALSE(w.get<Animator>("Boss").getBool("Run"));
    // The second bullet kills. In this level a gun and a ragdoll remain, and no kill camera
    // appears.
    boss().DecreaseHealth();
    EXPECT_EQ(count("GunPickup"), 1u);
    EXPECT_EQ(count("Ragdoll"), 1u);
    EXPECT_EQ(count("KillCam"), 0u);
}

TEST_F(TargetTest, TheTargetOfLevel3DiesOnceWithMarkersKillCameraAndFinish) {
    load("Level3");
    // Moved away from the origin, so that the camera's place is seen to depend on where the boss
    // dies.
    w.at("Boss").transform().setPosition({5, 0, 5});
    auto& b = boss();
    for (int i = 0; i < 5; ++i) b.DecreaseHealth();  // bullets after the death change nothing
    EXPECT_EQ(count("Ragdoll"), 1u);
    ASSERT_EQ(count("KillCam"), 1u);
    const Transform& cam = findWithTag("KillCam")->transform();
    // The place of death (5, 0, 5) plus an offset of (2, 4, 4). The next check has the camera look
    // back at that place.
    EXPECT_EQ(cam.position(), Vector3(7, 4, 9));
    EXPECT_NEAR(Vector3::angle(cam.forward(), Vector3(5, 0, 5) - cam.position()), 0.0f, 0.01f);
    EXPECT_FALSE(w.at("Here").activeSelf());
    EXPECT_TRUE(w.at("There").activeSelf());
    EXPECT_TRUE(w.at("Finish").activeSelf());
    // The main camera and the HUD give way within the same call that brings in the kill camera; no
    // frame has run yet.
    EXPECT_FALSE(w.at("Camera").activeSelf());
    EXPECT_EQ(w.get<CanvasGroup>("Hud").alpha, 0.0f);
    w.frames(1);
    EXPECT_FALSE(w.exists("Boss"));
}

TEST_F(TargetTest, TheTargetOfLevel5StartsTheCarChase) {
    load("Level5");
    shootDead();
    EXPECT_TRUE(w.at("Car").activeSelf());
    // The finish stays hidden, because this death opens the chase and does not end the mission.
    EXPECT_FALSE(w.at("Finish").activeSelf());
    EXPECT_TRUE(w.at("MapGoal").activeSelf());
    // Both scripts on the getaway car are disabled in the scene text, so it is the death that has
    // switched them on.
    EXPECT_TRUE(w.get<kits::TrafficCar>("Getaway").enabled());
    EXPECT_TRUE(w.get<game::CollisionCar>("Getaway").enabled());
    EXPECT_EQ(count("KillCam"), 1u);
}

TEST_F(TargetTest, TheTargetOfLevel6BringsThePoliceWithoutAKillCamera) {
    load("Level6");
    // The scene lists the police cars as active and a start step has hidden them. Without this
    // check, finding them active later would prove nothing.
    EXPECT_FALSE(w.at("PoliceCars").activeSelf());
    shootDead();
    EXPECT_EQ(count("KillCam"), 0u);
    EXPECT_TRUE(w.at("Here").activeSelf()) << "its own markers stay";
    EXPECT_TRUE(w.at("Camera").activeSelf());
    EXPECT_TRUE(w.at("MapGoal").activeSelf());
    EXPECT_TRUE(w.at("PoliceCars").activeSelf());
    EXPECT_EQ(count("Ragdoll"), 1u);
}

TEST_F(TargetTest, RunOverInLevel6OnceTheSameWithAGunCopy) {
    load("Level6");
    Collision hit;
    hit.gameObject = &w.at("Ram");
    auto& b = boss();
    b.onCollisionEnter(hit);
    // A second contact in the same frame, while the boss is still there but already dying; the
    // counts below must stay at one.
    b.onCollisionEnter(hit);
    EXPECT_EQ(count("GunPickup"), 1u);
    EXPECT_EQ(count("Ragdoll"), 1u);
    EXPECT_TRUE(w.at("PoliceCars").activeSelf());
    EXPECT_TRUE(w.at("MapGoal").activeSelf());
    EXPECT_TRUE(game::pistolFirePolice::startFiring);
}

TEST_F(TargetTest, ACarElsewhereDoesNotHurtThePerson) {
    load("Level3");
    Collision hit;
    hit.gameObject = &w.at("Ram");
    // The same vehicle that kills in "Level6" leaves the boss unharmed here: whether a contact is
    // deadly depends on the scene.
    boss().onCollisionEnter(hit);
    w.frames(1);
    EXPECT_TRUE(w.exists("Boss"));
    EXPECT_EQ(count("Ragdoll"), 0u);
}

TEST_F(TargetTest, TheBossOfLevel12LeavesMoneyOneUnitAbove) {
    load("Level12");
    w.at("Boss").transform().setPosition({3, 0, 4});
    shootDead();
    ASSERT_EQ(count("MoneyPickup"), 1u);
    // The boss was moved to (3, 0, 4); the money keeps x and z and lies one unit higher.
    EXPECT_EQ(findWithTag("MoneyPickup")->transform().position(), Vector3(3, 1, 4));
    EXPECT_EQ(count("KillCam"), 0u);
    EXPECT_FALSE(w.at("MapGoal").activeSelf()) << "no map change";
}

TEST_F(TargetTest, AScriptedWalkerShotDeadLeavesOnlyARagdoll) {
    // Tagged "Human2" and not "Target". It dies in "Level3" as the boss does, but the markers and
    // the kill camera of that level stay untouched.
    load("Level3", 100, R"(  - name: Walker
    tag: Human2
    components: [Animator: {controller: person}, MovingOnTerrain: {movingPoints: [W0], gameObjectRagd: Ragdoll, healthCounter: 50, runPoint: Flee}]
)");
    EXPECT_EQ(shootDead("Walker"), 1);
    EXPECT_EQ(count("Ragdoll"), 1u);
    EXPECT_EQ(count("KillCam"), 0u);
    EXPECT_TRUE(w.at("Here").activeSelf());
}

// Two walkers with the same route and a third without MovingOnTerrain, so that one stop can be
// tried with overlapping pauses and with a walker that has no route to follow.
std::string waypointScene() {
    return R"(
scene: Level3
objects:
  - {name: W0, position: [0, 0, 20]}
  - {name: W1, position: [20, 0, 0]}
  - name: Stop
    components: [BoxCollider: {isTrigger: true}, UpdatingPoints: {}]
  - name: A
    tag: Human2
    components: [BoxCollider: {}, Animator: {controller: person, applyRootMotion: false}, MovingOnTerrain: {movingPoints: [W0, W1], healthCounter: 100}]
  - name: B
    tag: Human2
    components: [BoxCollider: {}, Animator: {controller: person, applyRootMotion: false}, MovingOnTerrain: {movingPoints: [W0, W1], healthCounter: 100}]
  - name: Plain
    tag: Human2
    components: [BoxCollider: {}, Animator: {controller: person, applyRootMotion: false}]
)";
}

TEST(PedestrianTargets, TwoWalkersPausedWithinTwoSecondsBothWalkOn) {
    MissionWorld w;
    w.loadYaml(waypointScene());
    w.frames(1);
    auto& stop = w.get<game::UpdatingPoints>("Stop");
    stop.onTriggerEnter(w.get<BoxCollider>("A"));
    w.gameSeconds(1);
    // The walker A has been waiting for one second of its two when B arrives.
    stop.onTriggerEnter(w.get<BoxCollider>("B"));
    // The field holds the latest arrival alone, so resuming A cannot rely on it: each pause has to
    // remember its own walker.
    EXPECT_EQ(stop.objectSend.get(), &w.at("B"));
    EXPECT_FALSE(w.get<Animator>("A").getBool("Walk"));
    EXPECT_FALSE(w.get<Animator>("B").getBool("Walk"));
    // At 2.05 s the pause of A is over while B has waited 1.05 s; one second later B follows.
    w.gameSeconds(1.05);
    EXPECT_TRUE(w.get<Animator>("A").getBool("Walk"));
    EXPECT_EQ(w.get<MovingOnTerrain>("A").counter, 1);
    EXPECT_FALSE(w.get<Animator>("B").getBool("Walk"));
    w.gameSeconds(1);
    EXPECT_TRUE(w.get<Animator>("B").getBool("Walk"));
    EXPECT_EQ(w.get<MovingOnTerrain>("B").counter, 1);
    // The end of B's pause must not move A on to another waypoint.
    EXPECT_EQ(w.get<MovingOnTerrain>("A").counter, 1);
}

TEST(PedestrianTargets, AWalkerWithoutTheScriptResumesWithoutTurning) {
    MissionWorld w;
    w.loadYaml(waypointScene());
    w.frames(1);
    w.get<game::UpdatingPoints>("Stop").onTriggerEnter(w.get<BoxCollider>("Plain"));
    w.gameSeconds(2.05);
    EXPECT_TRUE(w.get<Animator>("Plain").getBool("Walk"));
    // With no route script there is nothing to turn toward, so just the walking flag comes back.
    EXPECT_EQ(w.at("Plain").transform().rotation(), Quaternion::identity());
}

// The three barrels share the building, its bar, the ruin, the cameras and both HUD parts, but
// each has its own blast and arrow as children. These are written as paths such as
// "Barrel1/Blast", since the child names repeat.
std::string barrelScene() {
    std::string s = R"(
scene: Level7
objects:
  - name: Player
    tag: Player
    position: [2, 0, 3]
    components: [UpdateMapPoints: {previousPoint: MapHere, nextPoint: MapThere, pointActive: MapGoal}]
  - {name: MapHere}
  - {name: MapThere, active: false}
  - {name: MapGoal, active: false}
  - {name: Camera}
  - name: Hud
    components: [CanvasGroup: {}]
  - name: Hud2
    components: [CanvasGroup: {}]
  - {name: Ruin}
  - {name: BuildingBar}
  - name: Building
    components: [Effect: {kind: Explosion, playOnAwake: false, destroyOnEnd: false, lifetime: 2}]
    children:
      - {name: Fireball}
)";
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        s += "  - name: Barrel" + n +
             "\n    tag: Barrel\n    children:\n      - {name: Blast}\n      - {name: Arrow}\n" +
             "    components: [DestroyingBuilding: {blast: Barrel" + n +
             "/Blast, buildingHealthImage: BuildingBar, " +
             "canvas1: Hud, canvas2: Hud2, animatedCamera: CrashCam, mainCamera: Camera, thisArrow: Barrel" +
             n + "/Arrow, buildingDestroyed: Ruin, buildingActive: Building}]\n";
    }
    // Added after the loop because the templates are a separate section that must follow the last
    // object.
    return s + "templates:\n  - {name: CrashCam, tag: CrashCam}\n";
}

TEST(PedestrianTargets, OnlyTheThirdBarrelBlowsTheBuilding) {
    MissionWorld w;
    w.loadYaml(barrelScene());
    w.frames(1);
    // The scene does not mark these as inactive; the start steps of the barrels have hidden them.
    EXPECT_FALSE(w.at("Ruin").activeSelf() || w.at("BuildingBar").activeSelf() ||
                 w.at("Barrel1/Blast").activeSelf());
    auto barrel = [&](int i) -> game::DestroyingBuilding& {
        return w.get<game::DestroyingBuilding>("Barrel" + std::to_string(i));
    };
    barrel(1).DestroyBarrels();
    barrel(1).DestroyBarrels();  // a blown barrel again: nothing
    // The counter is static and shared by the barrels, so a barrel counted twice would bring the
    // building down one barrel too early.
    EXPECT_EQ(game::DestroyingBuilding::counter, 1);
    EXPECT_TRUE(w.at("Barrel1/Blast").activeSelf());
    EXPECT_FALSE(w.at("Barrel1/Arrow").activeSelf());
    // The changed tag shows that the barrel is spent, although its object stays.
    EXPECT_TRUE(w.at("Barrel1").compareTag("Remove"));
    barrel(2).DestroyBarrels();
    w.frames(1);
    EXPECT_EQ(game::DestroyingBuilding::counter, 2);
    EXPECT_TRUE(w.at("Camera").activeSelf());
    EXPECT_EQ(w.get<CanvasGroup>("Hud").alpha, 1.0f);
    EXPECT_EQ(findAllWithTag("CrashCam").size(), 0u);
    EXPECT_FALSE(w.get<kits::Effect>("Building").playing);
    // Blown barrels remain in the scene until the building goes; the third one clears them all
    // away.
    EXPECT_TRUE(w.exists("Barrel1") && w.exists("Barrel2"));

    barrel(3).DestroyBarrels();
    EXPECT_FALSE(w.at("Camera").activeSelf());
    EXPECT_EQ(w.get<CanvasGroup>("Hud").alpha, 0.0f);
    EXPECT_EQ(w.get<CanvasGroup>("Hud2").alpha, 0.0f);
    EXPECT_TRUE(w.at("MapGoal").activeSelf());
    ASSERT_EQ(findAllWithTag("CrashCam").size(), 1u);
    // Ten units straight above the player, who stands at (2, 0, 3), and not above the building or
    // a barrel.
    EXPECT_EQ(findWithTag("CrashCam")->transform().position(), Vector3(2, 10, 3));
    EXPECT_TRUE(w.get<kits::Effect>("Building").playing);
    w.frames(2);
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(w.exists("Barrel" + std::to_string(i))) << i;
}

TEST_F(TargetTest, TheSpecialCashAdvancesTheMarkersOfLevel12) {
    load("Level12", 100, R"(  - name: Markers
    components: [Level12Manager: {previousPoint: Here, nextPoint: There, levelClearPoint: Finish}]
)");
    // Called directly, without any cash in the scene, so this covers the marker change alone.
    w.get<game::Level12Manager>("Markers").level12UpdatePoint();
    EXPECT_FALSE(w.at("Here").activeSelf());
    EXPECT_TRUE(w.at("There").activeSelf());
    EXPECT_TRUE(w.at("Finish").activeSelf());
}

TEST(PedestrianTargets, TheZoneWalksThePlayerFromWhereItIsToTheNearestPointAndStops) {
    MissionWorld w;
    w.loadYaml(R"(
scene: Level3
objects:
  - name: Player
    tag: Player
    position: [0, 0, 1]
    components: [BoxCollider: {}]
  - name: Seat
    position: [0, 0, 4]
    rotation: [0, 90, 0]
  - {name: FarSeat, position: [0, 0, 40]}
  - {name: Control, active: false}
  - name: Zone
    position: [0, 0, 0]
    components:
      - BoxCollider: {isTrigger: true}
      - TriggeringPlayer: {pointObjects: [FarSeat, Seat], VehicleDisplay: Control}
)");
    w.frames(1);
    auto& zone = w.get<game::TriggeringPlayer>("Zone");
    zone.onTriggerEnter(w.get<BoxCollider>("Player"));
    EXPECT_TRUE(w.at("Control").activeSelf());
    zone.PositionCalled();
    // Seat is 3 units from the player and FarSeat 39. The nearest therefore has index 1, which
    // also shows that the first entry is not simply taken.
    EXPECT_EQ(zone.counter, 1);
    EXPECT_TRUE(zone.startMoving);
    w.frames(30);  // half a second: 1.5 units from where the player stood
    // The walk runs at 3 units per second from z 1, so half a second leads to 2.5. The tolerance
    // of 0.06 allows for one frame more or less, 0.05 units.
    EXPECT_NEAR(w.at("Player").transform().position().z, 2.5f, 0.06f);
    // The 3 units need one second in all and two have now passed, so the player has arrived and
    // must stand exactly on the seat.
    w.gameSeconds(1.5);
    EXPECT_FALSE(zone.startMoving);
    EXPECT_EQ(w.at("Player").transform().position(), Vector3(0, 0, 4));
    w.frames(10);
    EXPECT_EQ(w.at("Player").transform().position(), Vector3(0, 0, 4)) << "not pinned or pushed on";
    zone.onTriggerExit(w.get<BoxCollider>("Player"));
    EXPECT_FALSE(w.at("Control").activeSelf());
}

}  // namespace
