// Vehicle missions: the pursued car's rams (health 30 / 10 a ram wrecks on the third), its crash
// camera and the outcome 6 s of game time later (a loss first in "Level13"), the police crash that
// counts once, the cars to shoot (the fourth shot, the blast radius, a one-call blast damage, the
// count of four and the losses that stop it), the follow band and its one deadline, the map
// markers and the "Level5" chase, the arrest, the date stop, the bank robbery and the small aids.
#include <gtest/gtest.h>

#include "engine/HeadlessServices.h"
#include "engine/audio/HeadlessAudio.h"
#include "game/MissionWorld.h"
#include "game/flow/GameManager.h"
#include "game/missions/PlayerHealthbar.h"
#include "game/missions/VehicleMissions.h"
#include "kits/vehicles/TrafficCar.h"
#include "kits/vehicles/VehicleController.h"
#include "kits/vehicles/VehicleKitManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace platform;
using game::GameManager;
using mission_support::MissionWorld;

namespace {

// Shared fixture: the tests call the collision, trigger and shot handlers themselves and then step
// frames or game time, so no outcome waits on physics bringing two objects together. Scenes refer
// to objects by name or path, and a renamed object has to be renamed in the YAML fields and in the
// lookups alike.
class VehicleTest : public ::testing::Test {
  protected:
    MissionWorld w;
    // The single frame lets the components run their start step before the test looks at them;
    // derived values such as the ram damage and the hidden smoke are read only after it.
    void load(const std::string& text) {
        w.loadYaml(text);
        w.frames(1);
    }
    // Fills in nothing but the object that hit, the one part these tests supply. The path must
    // name an object of the loaded scene; its tag then decides how the handler takes the hit, so
    // "Ram" counts as a vehicle and "Player" does not.
    Collision hitBy(const std::string& path) {
        Collision c;
        c.gameObject = &w.at(path);
        return c;
    }
    size_t count(const std::string& tag) { return findAllWithTag(tag).size(); }
    // Counts exact name matches over the whole run, so a result of 1 proves both that a clip was
    // started and that a repeated trigger did not start it again.
    size_t heard(const std::string& clip) {
        auto h = engine::headlessAudio(w.world())->clipsSince(0, true);
        return static_cast<size_t>(std::count(h.begin(), h.end(), clip));
    }
};

// The player's car, the follow camera and the two HUD groups a crash hides.
const std::string kCarCameraAndHud = R"(  - name: Ram
    tag: Vehicle
  - name: Follow
  - name: Hud
    components: [CanvasGroup: {}]
  - name: Hud2
    components: [CanvasGroup: {}]
)";

// Builds the pursuit scene around two variables, the level name and the car's starting health. The
// traffic speed of 0 keeps the car in place while its TrafficCar is still enabled, so a test can
// see the wreck switch it off. The pieces are joined as YAML, so the indentation inside the raw
// strings is part of the scene.
std::string chaseScene(const std::string& scene, int health) {
    return "scene: " + scene + R"(
objects:
  - name: Player
    tag: Player
    position: [1, 0, 2]
)" + kCarCameraAndHud +
           R"(  - name: Bar
    children:
      - name: Fill
        components: [Image: {}]
  - name: Smoke
  - name: Path
    components: [TrafficPath: {points: [[0, 0, 500]]}]
  - name: Chased
    tag: OpponentCar
    position: [10, 0, 0]
    components:
      - TrafficCar: {path: Path, speed: 0}
      - CollisionCar: {vehicleHealth: Bar, vehicleHealthBar: Bar/Fill, health: )" +
           std::to_string(health) +
           R"(, smokeEffect: Smoke, animatedCamera: CrashCam, mainCamera: Follow, canvas1: Hud, canvas2: Hud2}
templates:
  - name: CrashCam
    tag: CrashCam
    components: [CarCameraAnimation: {}]
)";
}

// Walks one car through its whole life: the start state, a hit by something that is no vehicle,
// two rams that only cost health, the wrecking third ram and a fourth that must be ignored. The
// steps share one car, so each expectation depends on the hits before it.
TEST_F(VehicleTest, APursuedCarWithHealthThirtyIsWreckedByTheThirdRam) {
    load(chaseScene("Level5", 30));
    auto& car = w.get<game::CollisionCar>("Chased");
    EXPECT_EQ(car.damage, 10.0f);
    EXPECT_TRUE(w.at("Bar").activeSelf());
    EXPECT_FALSE(w.at("Smoke").activeSelf());
    car.onCollisionEnter(hitBy("Player"));  // not a car: nothing
    EXPECT_EQ(car.health, 30.0f);
    for (int ram = 1; ram <= 2; ++ram) car.onCollisionEnter(hitBy("Ram"));
    // Two rams leave 30 - 20 = 10 health, and the bar shows 10 / 100 = 0.1. The bar is thus a
    // share of 100, not of this car's own 30, which would give a third.
    EXPECT_FLOAT_EQ(w.get<Image>("Bar/Fill").fillAmount(), 0.1f);
    // The flag stays true until the wreck and then turns false, which is what keeps further hits
    // from placing a second camera.
    EXPECT_TRUE(car.oneTime);
    EXPECT_EQ(count("CrashCam"), 0u);
    car.onCollisionEnter(hitBy("Ram"));
    EXPECT_EQ(car.health, 0.0f);
    EXPECT_FALSE(car.oneTime);
    EXPECT_TRUE(w.at("Smoke").activeSelf());
    EXPECT_FALSE(w.at("Follow").activeSelf());
    EXPECT_FALSE(w.get<kits::TrafficCar>("Chased").enabled());
    for (const char* hud : {"Hud", "Hud2"}) EXPECT_EQ(w.get<CanvasGroup>(hud).alpha, 0.0f) << hud;
    ASSERT_EQ(count("CrashCam"), 1u);
    // The camera is placed from the player, not from the wrecked car: the player's (1, 0, 2) plus
    // 4 on each axis gives (5, 4, 6), while the car stands at (10, 0, 0).
    EXPECT_EQ(findWithTag("CrashCam")->transform().position(), Vector3(5, 4, 6));
    car.onCollisionEnter(hitBy("Ram"));
    EXPECT_EQ(car.health, 0.0f) << "a fourth ram changes nothing";
    EXPECT_EQ(count("CrashCam"), 1u);
}

// Here one ram costs 100, so a car with 100 health is wrecked at once and its bar is hidden from
// the start. The wait for the outcome is measured in game time, so the slow motion stretches it in
// real time without changing the 6 s checked here.
TEST_F(VehicleTest, Level15sWreckClearsSixSecondsOfGameTimeLaterUnderTheSlowMotionCamera) {
    load(chaseScene("Level15", 100));
    auto& car = w.get<game::CollisionCar>("Chased");
    EXPECT_EQ(car.damage, 100.0f);
    EXPECT_FALSE(w.at("Bar").activeSelf());
    car.onCollisionEnter(hitBy("Ram"));
    EXPECT_FALSE(car.oneTime);
    // The camera is created during the ram call, but its slow motion is checked only after a frame
    // has given its component a chance to run.
    w.frames(1);
    EXPECT_EQ(Time::timeScale(), 0.1f);
    // The two waits bracket the deadline: after 5.95 s nothing is decided, and the further 0.1 s
    // passes the 6 s mark.
    w.gameSeconds(5.95);
    EXPECT_EQ(Time::timeScale(), 1.0f) << "the crash camera ended after 1.2 s of game time";
    EXPECT_FALSE(GameManager::LevelCleared);
    w.gameSeconds(0.1);
    EXPECT_TRUE(GameManager::LevelCleared);
    EXPECT_FALSE(GameManager::GameOver);
}

// Two delayed calls follow the same wreck. The loss falls between 4.95 and 5.05 s, the clear
// request is in by about 6.05 s, and this order is what makes the run a lost one. Both flags end
// up true, so code that reads LevelCleared alone would take this run for a win.
TEST_F(VehicleTest, WreckingTheFollowedCarOfLevel13LosesASecondBeforeItsClearRequest) {
    load(chaseScene("Level13", 100));
    w.get<game::CollisionCar>("Chased").onCollisionEnter(hitBy("Ram"));
    w.gameSeconds(4.95);
    EXPECT_FALSE(GameManager::GameOver);
    w.gameSeconds(0.1);
    EXPECT_TRUE(GameManager::GameOver);
    EXPECT_FALSE(GameManager::LevelCleared);
    w.gameSeconds(1);
    EXPECT_TRUE(GameManager::LevelCleared) << "requested, but a lost run is never cleared";
}

// The handler is called directly, so the enabled state of the component does not stop the call by
// itself; the ram has to be ignored inside the handler. The smoke, which the start step hides in
// the other pursuit scenes, is still showing and so proves that this step did not run.
TEST_F(VehicleTest, APursuedCarSwitchedOffInTheSceneTakesNoRamBeforeItStarts) {
    std::string scene = chaseScene("Level5", 30);
    // The 15 characters replaced are exactly "CollisionCar: {", and the new text puts the opening
    // back with the extra field. A change to the spelling or spacing in chaseScene must be made
    // here too.
    scene.replace(scene.find("CollisionCar: {"), 15, "CollisionCar: {enabled: false, ");
    load(scene);
    auto& car = w.get<game::CollisionCar>("Chased");
    car.onCollisionEnter(hitBy("Ram"));
    EXPECT_EQ(car.health, 30.0f);
    EXPECT_TRUE(w.at("Smoke").activeSelf()) << "nothing of its start step ran";
}

// Two police cars share one camera template, and there is no player object, so the camera can only
// be placed from the crashed car. No field names Radio, which means the crash has to find that
// audio source without a reference. The template has no camera component, so this scene checks
// placement only.
std::string policeScene() {
    return R"(
scene: Level6
objects:
)" + kCarCameraAndHud +
           R"(  - name: Radio
    components: [AudioSource: {playOnAwake: false}]
  - name: Police1
    position: [0, 0, 10]
    components: [CollisionPolice: {mainCamera: Follow, animatedCamera: CrashCam, canvas1: Hud, canvas2: Hud2}]
  - name: Police2
    position: [0, 0, -10]
    components: [CollisionPolice: {mainCamera: Follow, animatedCamera: CrashCam, canvas1: Hud, canvas2: Hud2}]
templates:
  - name: CrashCam
    tag: CrashCam
)";
}

TEST_F(VehicleTest, OnlyTheFirstPoliceCrashPlacesACrashCamera) {
    load(policeScene());
    w.get<game::CollisionPolice>("Police1").onCollisionEnter(hitBy("Ram"));
    // The flag is read through the class and is shared by both police cars, so the crash of
    // Police1 also uses up the one of Police2.
    EXPECT_FALSE(game::CollisionPolice::oneTime);
    EXPECT_FALSE(w.at("Follow").activeSelf());
    EXPECT_FALSE(w.get<AudioSource>("Radio").enabled());
    EXPECT_EQ(w.get<CanvasGroup>("Hud2").alpha, 0.0f);
    ASSERT_EQ(count("CrashCam"), 1u);
    // Police1 stands at (0, 0, 10), and 4 on each axis gives (4, 4, 14).
    EXPECT_EQ(findWithTag("CrashCam")->transform().position(), Vector3(4, 4, 14));
    w.get<game::CollisionPolice>("Police2").onCollisionEnter(hitBy("Ram"));
    EXPECT_EQ(count("CrashCam"), 1u);
}

// The cars are given no position and stand at the origin, so playerX is directly the distance
// between the player and each blast. With 100 health and 25 a shot, a car is left with 75, 50, 25
// and then 0. The player's health bar starts at 100 and normally loses 10 a hit, which lets a test
// tell a blast from an ordinary hit.
std::string shootScene(float playerX, int cars = 1) {
    std::string s = R"(
scene: Level15
objects:
  - name: Player
    tag: Player
    position: [)" + std::to_string(playerX) +
                    R"(, 0, 0]
  - name: Ram
    tag: Vehicle
    components: [Rigidbody: {useGravity: false}, VehicleController: {}]
  - name: HealthBar
    tag: HealthBar
    components: [Image: {}, PlayerHealthbar: {Health: 100, DecreaseHealth: 10}]
  - name: Manager
    components: [Level15Manager: {}]
)";
    // Each car gets its own arrow and map point through the number in the name, while all of them
    // share one health bar and one manager, where the destroyed cars are counted.
    for (int i = 0; i < cars; ++i) {
        const std::string n = std::to_string(i);
        s += "  - name: Arrow" + n + "\n  - name: Point" + n + "\n  - name: Car" + n +
             "\n    components: [DestroyCar: {Explosion: Boom, fire: Fire, arrow: Arrow" + n +
             ", pointOnMap: Point" + n +
             ", damage: 25, health: 100, healthBar: HealthBar, level15Manager: Manager}]\n";
    }
    // Explosion and fire exist only as templates until a car is destroyed, so counting their tags
    // counts how often each was placed.
    return s + "templates:\n  - {name: Boom, tag: Boom}\n  - {name: Fire, tag: Fire}\n";
}

// A plain TEST with its own world for each distance, since a destroyed car cannot be used twice.
// The second pass expects a count of 1 again, so the static counter must start anew with each
// world.
TEST(VehicleMissions, TheFourthShotDestroysTheCarAndItsBlastReachesTenUnitsButNotTen) {
    // The limit is a strict one: 9.9 is inside the blast and exactly 10.0 is already outside.
    for (const auto& [x, hurt] : {std::pair{9.9f, true}, std::pair{10.0f, false}}) {
        SCOPED_TRACE(x);
        MissionWorld m;
        m.loadYaml(shootScene(x));
        m.frames(1);
        auto& car = m.get<game::DestroyCar>("Car0");
        for (int shot = 1; shot <= 3; ++shot) car.DecreaseCarHealth();
        EXPECT_TRUE(car.oneTime);
        EXPECT_EQ(findAllWithTag("Boom").size(), 0u);
        car.DecreaseCarHealth();
        EXPECT_FALSE(car.oneTime);
        EXPECT_EQ(findAllWithTag("Boom").size(), 1u);
        EXPECT_EQ(findAllWithTag("Fire").size(), 1u);
        EXPECT_FALSE(m.at("Arrow0").activeSelf());
        EXPECT_FALSE(m.at("Point0").activeSelf());
        EXPECT_EQ(game::Level15Manager::counter, 1);
        auto& health = m.get<game::PlayerHealthbar>("HealthBar");
        EXPECT_EQ(health.Health, hurt ? 0.0f : 100.0f);
        EXPECT_EQ(GameManager::GameOver, hurt) << "a player at 100 dies of the blast";
        // The blast uses a larger damage than the bar's own 10 for a single call; if it were not
        // put back, each later ordinary hit would cost as much as a blast.
        EXPECT_EQ(health.DecreaseHealth, 10.0f) << "the blast damage is for that one call";
        car.DecreaseCarHealth();
        EXPECT_EQ(findAllWithTag("Boom").size(), 1u) << "destroyed once";
        EXPECT_EQ(game::Level15Manager::counter, 1);
    }
}

// Pins the order inside the destruction. The flag is cleared and the explosion and fire are placed
// before the missing arrow throws, so later shots find the car already destroyed. Clearing the
// flag last would let each further shot place another explosion.
TEST(VehicleMissions, ACarWithoutItsArrowIsStillDestroyedOnce) {
    MissionWorld m;
    std::string scene = shootScene(50.0f);
    // Cuts out exactly the 15 characters "arrow: Arrow0, ", with the comma and space, so that the
    // remaining fields are still valid YAML.
    scene.replace(scene.find("arrow: Arrow0, "), 15, "");
    m.loadYaml(scene);
    m.frames(1);
    auto& car = m.get<game::DestroyCar>("Car0");
    for (int shot = 1; shot <= 3; ++shot) car.DecreaseCarHealth();
    EXPECT_THROW(car.DecreaseCarHealth(), MissingReference);
    EXPECT_FALSE(car.oneTime);
    for (int shot = 0; shot < 3; ++shot) car.DecreaseCarHealth();
    EXPECT_EQ(findAllWithTag("Boom").size(), 1u) << "the step that stopped is never repeated";
    EXPECT_EQ(findAllWithTag("Fire").size(), 1u);
}

// Runs the same sixteen shots in two worlds. In the first the fourth car clears the level; in the
// second a ram has lost the mission beforehand, and destroying the cars must not clear it. The
// player is 50 units away, so no blast can decide either run.
TEST(VehicleMissions, FourDestroyedCarsWinUnlessTheMissionIsAlreadyLost) {
    const auto destroyAll = [](MissionWorld& m) {
        for (int i = 0; i < 4; ++i) {
            auto& car = m.get<game::DestroyCar>("Car" + std::to_string(i));
            for (int shot = 0; shot < 4; ++shot) car.DecreaseCarHealth();
        }
    };
    {
        MissionWorld m;
        m.loadYaml(shootScene(50.0f, 4));
        m.frames(1);
        destroyAll(m);
        EXPECT_EQ(game::Level15Manager::counter, 4);
        EXPECT_TRUE(GameManager::LevelCleared);
    }
    {
        MissionWorld m;
        m.loadYaml(shootScene(50.0f, 4));
        m.frames(1);
        Collision ram;
        ram.gameObject = &m.at("Ram");
        // Driving into a car, unlike shooting it, loses the mission at the first contact. It also
        // stops the ramming vehicle twice over, by disabling its controller and by freezing its
        // body.
        m.get<game::DestroyCar>("Car0").onCollisionEnter(ram);
        EXPECT_TRUE(GameManager::GameOver);
        EXPECT_EQ(findAllWithTag("Boom").size(), 2u) << "at the car and at the player";
        EXPECT_FALSE(m.get<kits::VehicleController>("Ram").enabled());
        EXPECT_EQ(m.get<Rigidbody>("Ram").constraints, RigidbodyConstraints::FreezeAll);
        destroyAll(m);
        EXPECT_FALSE(GameManager::LevelCleared);
    }
}

// The last shot both kills the player and brings the count to four within one call. The loss must
// be known before the win is considered, or the player would win while dying.
TEST_F(VehicleTest, TheLastCarsBlastKillingThePlayerLosesTheMission) {
    load(shootScene(50.0f, 4));
    for (int i = 0; i < 3; ++i)
        for (int shot = 0; shot < 4; ++shot)
            w.get<game::DestroyCar>("Car" + std::to_string(i)).DecreaseCarHealth();
    // Moves the player from 50 to 5 units only after three cars are gone, so their blasts did no
    // harm. No frame runs before the next shots, so the blast has to read the position at that
    // moment.
    w.at("Player").transform().setPosition({5, 0, 0});
    for (int shot = 0; shot < 4; ++shot) w.get<game::DestroyCar>("Car3").DecreaseCarHealth();
    EXPECT_EQ(game::Level15Manager::counter, 4);
    EXPECT_TRUE(GameManager::GameOver);
    EXPECT_FALSE(GameManager::LevelCleared);
}

// The tagged colliders of both cars sit on child objects, while the controller and the traffic
// component are on the parents, so the manager has to climb from the collider to its car. The
// followed car starts with its TrafficCar off, to show that it sets off, and has speed 0, so the
// tests alone set its distance.
std::string followScene() {
    return R"(
scene: Level13
objects:
  - name: Player
    tag: Player
    components: [UpdateMapPoints: {previousPoint: Here, nextPoint: There, pointActive: Goal}]
  - name: Here
  - name: There
    active: false
  - name: Goal
    active: false
  - name: Camera
    tag: MainCamera
    components: [AudioSource: {playOnAwake: false}]
  - name: MyCar
    position: [0, 0, -5]
    components: [Rigidbody: {useGravity: false}, VehicleController: {}]
    children:
      - name: Body
        tag: Vehicle
        components: [BoxCollider: {}]
  - name: Path
    components: [TrafficPath: {points: [[0, 0, 500]]}]
  - name: Followed
    position: [0, 0, 30]
    components: [TrafficCar: {path: Path, speed: 0, enabled: false}]
    children:
      - name: Hit
        tag: OpponentCar
        components: [BoxCollider: {}]
  - name: Label
    components: [Text: {}]
  - name: Gauge
    components: [Image: {}]
  - name: Start
    components:
      - BoxCollider: {isTrigger: true}
      - CapsuleCollider: {}
      - Renderer: {}
      - Level13Manager: {text: Label, musicChange: theme, imageDistance: Gauge}
)";
}

class FollowTest : public VehicleTest {
  protected:
    game::Level13Manager& manager() { return w.get<game::Level13Manager>("Start"); }
    // Enters the start zone and waits just past the 3 s hold, so that the distance checks are
    // running when it returns.
    void startChase() {
        load(followScene());
        manager().onTriggerEnter(w.get<BoxCollider>("MyCar/Body"));
        w.gameSeconds(3.05);
    }
    // Puts the followed car at z = d and runs one frame for the check to see it. The gauge values
    // show that d is measured from the origin and not from MyCar, which stands at z = -5.
    void at(float d) {
        w.at("Followed").transform().setPosition({0, 0, d});
        w.frames(1);
    }
    std::string label() { return w.get<Text>("Label").text; }
};

// Covers both ends of the hold: at entry the player's car is stopped and frozen while the zone's
// looks, its capsule and the map markers change, and after 3 s the car is released and the chase
// begins.
TEST_F(FollowTest, TheStartZoneHoldsTheCarThreeSecondsWhileTheFollowedCarSetsOff) {
    load(followScene());
    EXPECT_EQ(manager().opponentCar.get(), &w.at("Followed")) << "the car of the tagged collider";
    manager().onTriggerEnter(w.get<BoxCollider>("MyCar/Body"));
    EXPECT_FALSE(w.get<kits::VehicleController>("MyCar").enabled());
    EXPECT_EQ(w.get<Rigidbody>("MyCar").constraints, RigidbodyConstraints::FreezeAll);
    EXPECT_TRUE(w.get<kits::TrafficCar>("Followed").enabled());
    EXPECT_FALSE(w.get<Renderer>("Start").enabled());
    EXPECT_FALSE(w.get<CapsuleCollider>("Start").enabled());
    EXPECT_TRUE(w.at("Goal").activeSelf());
    EXPECT_FALSE(w.at("Here").activeSelf());
    EXPECT_TRUE(w.at("There").activeSelf());
    // 2.95 s is still inside the hold, and 0.1 s more takes it past 3 s.
    w.gameSeconds(2.95);
    EXPECT_FALSE(manager().startChase);
    w.gameSeconds(0.1);
    EXPECT_TRUE(manager().startChase);
    EXPECT_TRUE(w.get<kits::VehicleController>("MyCar").enabled());
    EXPECT_EQ(w.get<Rigidbody>("MyCar").constraints, RigidbodyConstraints::None);
    EXPECT_EQ(heard("theme"), 1u);
}

// The band is open at both ends: only distances above 20 and below 50 count as following. Exactly
// 20 falls outside and shows the losing text, not the one for being too close. All cases run in
// one world in this order, so each case inside the band also shows that the deadline started by
// the one before it was cancelled.
TEST_F(FollowTest, TheBandEdgesAtTwentyAndFifty) {
    startChase();
    const std::string close = "You are getting too Close! Back Off!";
    const std::string follow = "Follow the Car";
    const std::string losing = "You are loosing him! Quickly Go towards him!";
    struct Case {
        float d;
        // A reference, so the three strings above must outlive the table.
        const std::string& text;
        bool pending;
    };
    for (const Case& c :
         {Case{19.9f, close, true}, Case{20.01f, follow, false}, Case{20.0f, losing, true},
          Case{49.99f, follow, false}, Case{50.0f, losing, true}, Case{80.0f, losing, true}}) {
        SCOPED_TRACE(c.d);
        at(c.d);
        EXPECT_EQ(label(), c.text);
        EXPECT_EQ(manager().isInvoking(&game::Level13Manager::CallGameOver), c.pending);
        // The gauge fills with d / 50 and stops at full: 19.9 gives 0.398, while 50 and 80 both
        // give 1.
        EXPECT_FLOAT_EQ(w.get<Image>("Gauge").fillAmount(), std::min(1.0f, c.d / 50.0f));
    }
    EXPECT_FALSE(GameManager::GameOver);
}

// The deadline counts one unbroken stay outside the band. A single frame at 30 cancels the first
// 5.9 s, and the step to 10 starts a new 6 s. The next 5.9 s therefore do not lose although almost
// 12 s were spent outside, and 0.15 s more do.
TEST_F(FollowTest, FiveNinePointNineSecondsOutsideAndOneFrameBackDoNotLose) {
    startChase();
    at(70);
    w.gameSeconds(5.9);
    at(30);
    at(10);
    w.gameSeconds(5.9);
    EXPECT_FALSE(GameManager::GameOver);
    w.gameSeconds(0.15);
    EXPECT_TRUE(GameManager::GameOver) << "6 s outside without a frame in the band";
}

TEST_F(FollowTest, AClearedChaseStopsItsChecks) {
    startChase();
    // Starts a deadline first, so that there is a pending loss for the decided run to cancel.
    at(70);
    GameManager::LevelCleared = true;  // the followed car reached its destination
    w.frames(1);
    // Without a referee in this scene, a loss is what decides the run here.
    GameManager::GameOver = true;
    w.frames(1);
    EXPECT_FALSE(manager().isInvoking(&game::Level13Manager::CallGameOver));
}

// Checks two separate steps of the map component: moving the markers on, and starting the getaway.
// Both components of the getaway car are off at first, so neither can act before that call.
TEST_F(VehicleTest, TheMapAdvancesAndLevel5sChaseStarts) {
    load(R"(
scene: Level5
objects:
  - name: Player
    tag: Player
    components: [UpdateMapPoints: {previousPoint: Here, nextPoint: There, pointActive: Goal, level6PoliceCars: Police}]
  - {name: Here}
  - {name: There, active: false}
  - {name: Goal, active: false}
  - {name: Police}
  - name: Message
    tag: TextShow
    components: [Text: {}]
  - name: Path
    components: [TrafficPath: {points: [[0, 0, 500]]}]
  - name: Getaway
    components:
      - TrafficCar: {path: Path, speed: 0, enabled: false}
      - CollisionCar: {enabled: false}
    children:
      - {name: Hit, tag: OpponentCar}
)");
    auto& map = w.get<game::UpdateMapPoints>("Player");
    EXPECT_TRUE(w.at("Police").activeSelf()) << "hidden in Level6 only";
    map.UpdatePointsOnMap();
    // The repeated call must change nothing, so the markers have to be set to fixed states;
    // toggling them would bring the old ones back.
    map.UpdatePointsOnMap();
    EXPECT_TRUE(w.at("Goal").activeSelf());
    EXPECT_FALSE(w.at("Here").activeSelf());
    EXPECT_TRUE(w.at("There").activeSelf());
    // No field of the component names the getaway car or the message. The OpponentCar tag is on
    // the child Hit, while the two components to enable are on its parent.
    map.Level5ActiveCar();
    EXPECT_TRUE(w.get<kits::TrafficCar>("Getaway").enabled());
    EXPECT_TRUE(w.get<game::CollisionCar>("Getaway").enabled());
    EXPECT_EQ(w.get<Text>("Message").text, "Follow the Car and Hit it before it Escapes");
}

// The police car is the one that moves here, so it must be halted as well as the player's car: its
// traffic component is switched off and its body frozen.
TEST_F(VehicleTest, AnArrestHoldsBothCarsAndPlacesTheCameraSixUnitsOff) {
    load(R"(
scene: Level8
objects:
  - name: Camera
    tag: MainCamera
  - name: Canvas
    components: [CanvasGroup: {}]
  - name: MyCar
    tag: Vehicle
    components: [Rigidbody: {useGravity: false}, VehicleController: {}, BoxCollider: {}]
  - name: Path
    components: [TrafficPath: {points: [[0, 0, 500]]}]
  - name: Roadblock
    position: [0, 0, 20]
    components:
      - BoxCollider: {isTrigger: true}
      - AudioSource: {playOnAwake: false}
      - Rigidbody: {isKinematic: true}
      - TrafficCar: {path: Path, speed: 0}
      - PoliceArrest: {arrestSound: line_b, animatedCamera: CrashCam}
templates:
  - {name: CrashCam, tag: CrashCam}
)");
    auto& arrest = w.get<game::PoliceArrest>("Roadblock");
    arrest.onTriggerEnter(w.get<BoxCollider>("MyCar"));
    // A second entry must not add another camera or repeat the line, hence the counts of one
    // below.
    arrest.onTriggerEnter(w.get<BoxCollider>("MyCar"));
    EXPECT_FALSE(w.get<kits::VehicleController>("MyCar").enabled());
    EXPECT_FALSE(w.get<kits::TrafficCar>("Roadblock").enabled());
    EXPECT_EQ(w.get<Rigidbody>("Roadblock").constraints, RigidbodyConstraints::FreezeAll);
    EXPECT_FALSE(w.at("Camera").activeSelf());
    EXPECT_EQ(w.get<CanvasGroup>("Canvas").alpha, 0.0f);
    EXPECT_EQ(heard("line_b"), 1u);
    ASSERT_EQ(count("CrashCam"), 1u);
    // The roadblock's (0, 0, 20) plus 6 on each axis gives (6, 6, 26).
    EXPECT_EQ(findWithTag("CrashCam")->transform().position(), Vector3(6, 6, 26));
}

// The markers are loaded in the reverse of their starting states, and the HUD group starts at
// alpha 0, so each later value has to be set by the component and cannot simply be left over from
// the scene.
TEST_F(VehicleTest, TheDateStopHoldsTheCarForItsTimeThenSwapsTheMarkers) {
    load(R"(
scene: Level10
objects:
  - name: Player
    tag: Player
  - name: Black
    components: [CanvasGroup: {}, Animator: {controller: fade}]
  - name: Hud
    components: [CanvasGroup: {alpha: 0}]
  - {name: Here, active: false}
  - {name: HereMap, active: false}
  - {name: There}
  - {name: ThereMap}
  - {name: Girl}
  - name: MyCar
    tag: Vehicle
    components: [Rigidbody: {useGravity: false}, VehicleController: {}, BoxCollider: {}]
  - name: Stop
    components:
      - BoxCollider: {isTrigger: true}
      - Renderer: {}
      - AudioSource: {playOnAwake: false}
      - DatingPoint: {blackImage: Black, canvas1: Hud, previousPoint: Here, nextPoint: There, previousPointMap: HereMap, nextPointMap: ThereMap, imageTime: 4, girlFriend: Girl, playerTalk: line_a}
)");
    // After the first frame the current pair is shown and the next pair hidden, whatever the scene
    // said.
    EXPECT_TRUE(w.at("Here").activeSelf() && w.at("HereMap").activeSelf());
    EXPECT_FALSE(w.at("There").activeSelf() || w.at("ThereMap").activeSelf());
    w.get<game::DatingPoint>("Stop").onTriggerEnter(w.get<BoxCollider>("MyCar"));
    EXPECT_TRUE(w.get<Animator>("Black").getBool("Start"));
    EXPECT_FALSE(w.get<kits::VehicleController>("MyCar").enabled());
    EXPECT_FALSE(w.get<Renderer>("Stop").enabled());
    EXPECT_EQ(heard("line_a"), 1u);
    // The stop lasts for the scene's imageTime of 4 s. At 3.95 s the girl is still there; just
    // after 4 s she is hidden, the markers swap, the black fades and the car is released.
    w.gameSeconds(3.95);
    EXPECT_TRUE(w.at("Girl").activeSelf());
    w.gameSeconds(0.1);
    EXPECT_FALSE(w.at("Girl").activeSelf());
    EXPECT_FALSE(w.at("Here").activeSelf() || w.at("HereMap").activeSelf());
    EXPECT_TRUE(w.at("There").activeSelf() && w.at("ThereMap").activeSelf());
    EXPECT_FALSE(w.get<Animator>("Black").getBool("Start"));
    EXPECT_TRUE(w.get<kits::VehicleController>("MyCar").enabled());
    EXPECT_EQ(w.get<Rigidbody>("MyCar").constraints, RigidbodyConstraints::None);
    EXPECT_EQ(w.get<CanvasGroup>("Hud").alpha, 1.0f);
}

// Entered on foot with the player's own collider. The scene gives no duration, so the 5 s belong
// to the component. The bag, the escape point and the finish are checked only once that time has
// passed.
TEST_F(VehicleTest, TheBankIsRobbedBehindFiveSecondsOfBlack) {
    load(R"(
scene: Level11
objects:
  - name: Player
    tag: Player
    components: [BoxCollider: {}]
    children:
      - {name: Bag, active: false}
  - name: Black
    components: [CanvasGroup: {}, Animator: {controller: fade}]
  - {name: Bank}
  - {name: Escape}
  - {name: Finish, active: false}
  - name: Zone
    rotation: [0, 90, 0]
    components:
      - BoxCollider: {isTrigger: true}
      - CapsuleCollider: {}
      - Renderer: {}
      - AudioSource: {playOnAwake: false}
      - LootingBank: {blackImage: Black, previousPoint: Bank, nextPoint: Escape, nextLevelClear: Finish, lootingSound: line_b, bag: Player/Bag}
)");
    EXPECT_FALSE(w.at("Escape").activeSelf());
    w.get<game::LootingBank>("Zone").onTriggerEnter(w.get<BoxCollider>("Player"));
    EXPECT_TRUE(w.get<Animator>("Black").getBool("Start"));
    w.gameSeconds(4.95);
    EXPECT_FALSE(w.at("Finish").activeSelf());
    w.gameSeconds(0.1);
    EXPECT_FALSE(w.get<Animator>("Black").getBool("Start"));
    EXPECT_TRUE(w.at("Finish").activeSelf() && w.at("Player/Bag").activeSelf() &&
                w.at("Escape").activeSelf());
    EXPECT_FALSE(w.at("Bank").activeSelf());
    EXPECT_FALSE(w.get<CapsuleCollider>("Zone").enabled());
    EXPECT_EQ(heard("line_b"), 1u);
    // The player starts without a rotation and ends with the zone's turn of 90 degrees. The angle
    // between the rotations is compared with a small tolerance, because rounding need not leave
    // them identical.
    EXPECT_NEAR(Quaternion::angle(w.at("Player").transform().rotation(), Quaternion::euler({0, 90, 0})), 0.0f,
                0.01f);
}

// The hint needs both conditions at once. The car is 5 units away from the start, yet the hint
// stays hidden until driving begins, and it goes away again at exactly 10 units, so the limit is
// strict.
TEST_F(VehicleTest, TheHintShowsOnlyWhileDrivingNearThePoint) {
    load(R"(
scene: Level3
objects:
  - name: Player
    tag: Player
  - name: Kit
    components: [VehicleKitManager: {vehicleCamera: ChaseCam, player: Player}]
  - name: ChaseCam
    components: [VehicleCamera: {}]
  - name: MyCar
    position: [0, 0, 5]
  - name: Hint
  - name: Point
    components: [CalculateDistance: {Target: MyCar, Text: Hint}]
  - name: Chaser
    position: [30, 0, 0]
    components: [NavAgent: {}, FollowingScript: {playerCar: MyCar}]
)");
    EXPECT_FALSE(w.at("Hint").activeSelf()) << "on foot within 10 units";
    w.get<kits::VehicleKitManager>("Kit").beginDriving(w.at("MyCar"));
    w.frames(1);
    EXPECT_TRUE(w.at("Hint").activeSelf());
    w.at("MyCar").transform().setPosition({0, 0, 10});
    w.frames(1);
    EXPECT_FALSE(w.at("Hint").activeSelf());
    EXPECT_FLOAT_EQ(w.get<game::CalculateDistance>("Point").dist, 10.0f);
    // The chaser's destination is the car's new position, so it is refreshed after the start and
    // does not keep the (0, 0, 5) where the car first stood.
    EXPECT_EQ(w.get<NavAgent>("Chaser").destination, Vector3(0, 0, 10));
}

}  // namespace
