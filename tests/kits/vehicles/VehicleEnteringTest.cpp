// The entering sequence: the player is seated under the vehicle, the seat component is called
// through the registry, the cameras swap and the driving component comes on; leaving and throwing
// out undo it. The seat components here are test stand-ins with the operation and field names the
// kit looks for.
#include <gtest/gtest.h>

#include "engine/Scenario.h"
#include "kits/vehicles/VehicleCamera.h"
#include "kits/vehicles/VehicleController.h"
#include "kits/vehicles/VehicleEntering.h"
#include "kits/vehicles/VehicleKitManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "support/TestWorld.h"

using namespace platform;
using kits::VehicleCamera;
using kits::VehicleController;
using kits::VehicleEntering;
using kits::VehicleKitManager;
using platform::KeyCode;
using testing_support::sourcePath;
using testing_support::TestWorld;

namespace {

// Camera settings that a seat carries as one nested record. The defaults of 5, 1 and 20 differ
// from the 7, 2 and 15 that the entering test reads on the chase camera, so untouched defaults
// cannot satisfy that test.
struct KvCameraViews {
    std::vector<Ref<GameObject>> cameraViews;
    float distance = 5.0f;
    float height = 1.0f;
    float Angle = 20.0f;
    // The kit finds these values by their registered strings, so renaming a member is harmless
    // while changing a string, or the capital A of Angle, is not.
    static void reflect(Reflect<KvCameraViews>& r) {
        r.field("cameraViews", &KvCameraViews::cameraViews)
            .field("distance", &KvCameraViews::distance)
            .field("height", &KvCameraViews::height)
            .field("Angle", &KvCameraViews::Angle);
    }
};

// What the seat saw at each call of its enter operation.
struct SeatCall {
    // Compared by identity with the player; null records a call that let the driver go.
    GameObject* driver = nullptr;
    // Stays false when the call carried no driver, as the parent is then not looked at.
    bool underVehicle = false;
    Vector3 driverPosition;
    // Holds what playerDriving() answered at the moment of the call, not the enabled flag of a
    // camera.
    bool vehicleCameraOn = false;
};

// A car seat that records its calls. The same operation serves entering and leaving: a set
// reference seats a driver, an empty one lets the driver go, and both append to calls.
struct KvCarSeat : Behaviour {
    Ref<GameObject> handleTrigger;
    Ref<GameObject> sitPoint;
    Ref<GameObject> driver;
    KvCameraViews cameraViewSetting;
    // No method here changes this flag, so a false seen by a test was written from outside the
    // seat. That is how the tests tell a throw-out from an ordinary leave.
    bool driving = true;
    // Kept in call order: in the first test entry 0 is the entering and entry 1 the leaving.
    std::vector<SeatCall> calls;
    void DriverEnter(Ref<GameObject> d) {
        driver = d;
        SeatCall c;
        c.driver = d.get();
        // The leaving call passes an empty reference, which must not be dereferenced; its record
        // keeps the default flag and position.
        if (d) {
            // Tests the direct parent. A player hung below the seat point, itself a child of the
            // car, would give false.
            c.underVehicle = d->transform().parent() == &transform();
            c.driverPosition = d->transform().position();
        }
        c.vehicleCameraOn = VehicleKitManager::playerDriving();
        calls.push_back(c);
    }
    static void reflect(Reflect<KvCarSeat>& r) {
        r.field("handleTrigger", &KvCarSeat::handleTrigger)
            .field("sitPoint", &KvCarSeat::sitPoint)
            .field("driver", &KvCarSeat::driver)
            .field("cameraViewSetting", &KvCarSeat::cameraViewSetting)
            .field("driving", &KvCarSeat::driving)
            .op("DriverEnter", &KvCarSeat::DriverEnter);
    }
};

// The motorbike counterpart: it takes the driver through DriverSend and has neither a handle nor a
// camera record, so entering it also covers a seat where those fields are absent.
struct KvBikeSeat : Behaviour {
    Ref<GameObject> sitPoint;
    Ref<GameObject> driver;
    bool driving = true;
    // Counts entering and leaving calls alike, which lets a test show that a refused entry reached
    // no seat.
    int sends = 0;
    void DriverSend(Ref<GameObject> d) {
        driver = d;
        ++sends;
    }
    static void reflect(Reflect<KvBikeSeat>& r) {
        r.field("sitPoint", &KvBikeSeat::sitPoint)
            .field("driver", &KvBikeSeat::driver)
            .field("driving", &KvBikeSeat::driving)
            .op("DriverSend", &KvBikeSeat::DriverSend);
    }
};

// Seats whose enter operation takes the driver in another form than the stand-ins above.
struct KvPointerSeat : Behaviour {
    // Null both before the first call and after a leave; calls tells the two apart, since null
    // with a count of 2 means seated and then let go.
    GameObject* driver = nullptr;
    int calls = 0;
    void DriverEnter(GameObject* d) {
        driver = d;
        ++calls;
    }
    // Registers the operation alone, without sitPoint, driver or driving, so entering has to
    // succeed on a seat that offers none of these fields.
    static void reflect(Reflect<KvPointerSeat>& r) { r.op("DriverEnter", &KvPointerSeat::DriverEnter); }
};
// The const-reference form of the same check, on DriverSend. Its parameter type differs from
// KvBikeSeat's by-value one, and the registry call must convert the driver for both.
struct KvConstRefSeat : Behaviour {
    Ref<GameObject> driver;
    int calls = 0;
    void DriverSend(const Ref<GameObject>& d) {
        driver = d;
        ++calls;
    }
    static void reflect(Reflect<KvConstRefSeat>& r) { r.op("DriverSend", &KvConstRefSeat::DriverSend); }
};

// An on-foot behaviour the entering sequence rests while driving.
struct KvWalker : Behaviour {};

// Has to run before a scene that names these components is loaded. Tests that build several Garage
// objects repeat it in one process, so the same names are registered more than once.
void registerTypes() {
    auto& r = Registry::instance();
    r.component<KvCarSeat>("KvCarSeat");
    r.component<KvBikeSeat>("KvBikeSeat");
    r.component<KvWalker>("KvWalker");
    r.component<KvPointerSeat>("KvPointerSeat");
    r.component<KvConstRefSeat>("KvConstRefSeat");
}

const std::string kGarage = sourcePath("tests/fixtures/kits/vehicles/garage.yaml");

// A failed EXPECT in a helper reports the helper's own line, so the text in what is needed to tell
// which check of a test failed. The test goes on afterwards.
void expectNear(Vector3 a, Vector3 b, const char* what) {
    EXPECT_TRUE(Vector3::approxEqual(a, b, 1e-4f)) << what << ": " << a << " vs " << b;
}

// Loads the garage scene into a fresh world and looks up the objects the tests share. The raw
// pointers own nothing: they are good while w lives and until a test destroys the object behind
// them.
struct Garage {
    TestWorld w;
    GameObject* player = nullptr;
    GameObject* car = nullptr;
    GameObject* bike = nullptr;
    VehicleEntering* entering = nullptr;
    KvCarSeat* seat = nullptr;
    VehicleKitManager* kit = nullptr;
    VehicleCamera* chase = nullptr;
    GameObject* footCam = nullptr;

    Garage() {
        // The scene names the seat types, so they must be known before the load.
        registerTypes();
        auto err = w->loadSceneFile(kGarage);
        // Throwing ends the test with the loader's message; going on would dereference null
        // results from the lookups below.
        if (err) throw std::runtime_error(*err);
        player = find("Player");
        car = find("Car");
        bike = find("Bike");
        entering = player->getComponent<VehicleEntering>();
        seat = car->getComponent<KvCarSeat>();
        kit = VehicleKitManager::instance();
        chase = find("ChaseCam")->getComponent<VehicleCamera>();
        footCam = find("FootCam");
        // Without this frame the tests would see the scene before its start step, for example with
        // the vehicle camera not yet switched off.
        w.frames(1);  // the start step
    }
    // Calls an operation by name, as a designer-bound event or a scenario does.
    void call(Component& c, const char* op) { c.type().op(op)->call(c, {}); }
};

}  // namespace

// Walks through one whole ride in order: on foot, seated, camera views, back on foot. Later checks
// depend on earlier steps, such as the car still being rolled when the player leaves.
TEST(VehicleEntering, SeatsThePlayerCallsTheSeatAndSwapsTheCameras) {
    Garage g;
    ASSERT_TRUE(g.kit);
    EXPECT_FALSE(g.chase->enabled()) << "the scene's vehicle camera without a target is switched off";
    EXPECT_FALSE(find("ChaseCam")->getComponent<Camera>()->enabled());
    EXPECT_EQ(Camera::main(), g.footCam->getComponent<Camera>());
    EXPECT_FALSE(VehicleKitManager::playerDriving());

    g.call(*g.entering, "EnterNearest");
    const Vector3 sit = find("Car/Seat")->transform().position();
    // Pins the seat to fixed numbers first. The checks below compare with sit, and alone they
    // would also pass if seat and player were both in the wrong place.
    expectNear(sit, {10.1f, 0.5f, 0.4f}, "the seat in the world (car turned 90 degrees)");
    // The parent is the car itself, although the position comes from the seat point.
    EXPECT_EQ(g.player->transform().parent(), &g.car->transform());
    expectNear(g.player->transform().position(), sit, "the player sits at the seat");
    EXPECT_TRUE(
        Quaternion::approxEqual(g.player->transform().rotation(), g.car->transform().rotation(), 1e-4f));

    // An ASSERT, because the next lines index the first call.
    ASSERT_EQ(g.seat->calls.size(), 1u);
    EXPECT_EQ(g.seat->calls[0].driver, g.player);
    EXPECT_TRUE(g.seat->calls[0].underVehicle) << "the seat is called once the player is under the vehicle";
    expectNear(g.seat->calls[0].driverPosition, sit, "seated before the call");
    EXPECT_EQ(g.seat->driver.get(), g.player);

    EXPECT_TRUE(VehicleKitManager::playerDriving());
    EXPECT_TRUE(g.kit->isPlayerDriving());
    EXPECT_EQ(g.kit->drivenVehicle(), g.car);
    EXPECT_EQ(g.chase->target.get(), g.car);
    EXPECT_TRUE(find("ChaseCam")->getComponent<Camera>()->enabled());
    EXPECT_TRUE(g.footCam->activeSelf()) << "the on-foot camera object stays, for its sounds and tag";
    EXPECT_FALSE(g.footCam->getComponent<Camera>()->enabled());
    EXPECT_TRUE(g.car->getComponent<VehicleController>()->enabled());
    EXPECT_FALSE(g.player->getComponent<KvWalker>()->enabled());
    EXPECT_FALSE(g.player->getComponent<Rigidbody>()->enabled()) << "the player's body rests while seated";
    EXPECT_FALSE(g.player->getComponent<CapsuleCollider>()->enabled());
    // The path now runs through Car because the player hangs below it; after leaving, the same
    // object is found as Player/Feet again.
    EXPECT_FALSE(find("Car/Player/Feet")->getComponent<SphereCollider>()->enabled());
    EXPECT_EQ(g.entering->vehicle.get(), g.car);

    // The chase camera took the seat's camera settings and stands behind the car.
    EXPECT_FLOAT_EQ(g.chase->distance, 7.0f);
    EXPECT_FLOAT_EQ(g.chase->height, 2.0f);
    EXPECT_FLOAT_EQ(g.chase->angle, 15.0f);
    ASSERT_EQ(g.chase->cameraViews.size(), 1u);
    // The camera takes its place during a frame, so one must run before its position is read.
    g.w.frames(1);
    // Pitch is the seat's angle of 15 and yaw the car's heading of 90. Of the distance of 7, about
    // 7 x cos 15 = 6.76 units are horizontal, which puts the camera that far towards -x from the
    // car.
    const Quaternion look = Quaternion::euler(15.0f, 90.0f, 0.0f);
    expectNear(g.chase->transform().position(),
               g.car->transform().position() + Vector3{0, 2, 0} - look * Vector3::forward() * 7.0f,
               "chase view");
    EXPECT_GT(g.chase->transform().position().y, g.car->transform().position().y);
    EXPECT_LT(g.chase->transform().position().x, g.car->transform().position().x) << "behind a car facing +x";
    // A car rolled on its side keeps the chase camera on its heading.
    g.car->transform().setRotation(Quaternion::euler(0.0f, 90.0f, 80.0f));
    g.w.frames(1);
    expectNear(g.chase->transform().position(),
               g.car->transform().position() + Vector3{0, 2, 0} - look * Vector3::forward() * 7.0f,
               "rolled car");
    // With one configured view the index goes from 0, the chase view, to 1, the bonnet, and wraps
    // to 0 at the next call.
    g.call(*g.chase, "NextView");
    g.w.frames(1);
    expectNear(g.chase->transform().position(), find("Car/Bonnet")->transform().position(), "bonnet view");
    g.call(*g.chase, "NextView");
    EXPECT_EQ(g.chase->view, 0);

    // Leaving: beside the door, cameras back, the seat lets go.
    g.call(*g.entering, "Exit");
    EXPECT_EQ(g.player->transform().parent(), nullptr);
    expectNear(g.player->transform().position(), find("Car/Handle")->transform().position(), "at the handle");
    // The car is still rolled by 80 degrees here. A player who kept its rotation would have an
    // up.y of about cos 80 = 0.17 rather than 1.
    EXPECT_NEAR(g.player->transform().up().y, 1.0f, 1e-5f);
    // Leaving calls the seat a second time, now with an empty driver.
    ASSERT_EQ(g.seat->calls.size(), 2u);
    EXPECT_EQ(g.seat->calls[1].driver, nullptr);
    EXPECT_FALSE(g.seat->driver);
    EXPECT_FALSE(VehicleKitManager::playerDriving());
    EXPECT_FALSE(g.chase->enabled());
    EXPECT_FALSE(find("ChaseCam")->getComponent<Camera>()->enabled());
    EXPECT_TRUE(g.footCam->getComponent<Camera>()->enabled());
    EXPECT_EQ(Camera::main(), g.footCam->getComponent<Camera>());
    EXPECT_FALSE(g.car->getComponent<VehicleController>()->enabled());
    EXPECT_TRUE(g.player->getComponent<KvWalker>()->enabled());
    EXPECT_TRUE(g.player->getComponent<Rigidbody>()->enabled());
    EXPECT_TRUE(g.player->getComponent<CapsuleCollider>()->enabled());
    EXPECT_TRUE(find("Player/Feet")->getComponent<SphereCollider>()->enabled());
    // A leave that simply enabled all colliders below the player would fail here: what is restored
    // is the state from before entering.
    EXPECT_FALSE(find("Player/Feet")->getComponent<BoxCollider>()->enabled()) << "what was off stays off";
    EXPECT_FALSE(g.entering->vehicle);
    EXPECT_TRUE(g.seat->driving) << "leaving does not throw the driver out";
}

// Throwing out does two things for the player, clearing the flag and leaving the vehicle; for
// another driver the flag is the whole effect.
TEST(VehicleEntering, EjectClearsTheSeatsDrivingFlagAndPutsThePlayerOut) {
    Garage g;
    g.call(*g.entering, "EnterNearest");
    ASSERT_TRUE(VehicleKitManager::playerDriving());
    g.call(*g.entering, "EjectDriver");
    EXPECT_FALSE(g.seat->driving);
    EXPECT_FALSE(g.seat->driver);
    EXPECT_EQ(g.player->transform().parent(), nullptr);
    EXPECT_FALSE(VehicleKitManager::playerDriving());
    EXPECT_TRUE(g.footCam->getComponent<Camera>()->enabled());

    // Any vehicle's driver can be thrown out: only the flag changes.
    GameObject& ai = *find("Car/Seat");
    // The first throw-out left the flag false. Without setting it again, the check below would
    // pass even if the call did nothing.
    g.seat->driving = true;
    g.seat->driver = &ai;
    EXPECT_TRUE(VehicleEntering::ejectDriverOf(*find("Car/Handle")));  // found from a part of the car
    EXPECT_FALSE(g.seat->driving);
    // Unlike the player's case above, the driver field is left as it was.
    EXPECT_EQ(g.seat->driver.get(), &ai);
    EXPECT_FALSE(VehicleEntering::ejectDriverOf(*g.footCam)) << "no seat: nothing to clear";
}

TEST(VehicleEntering, TheOnFootCameraObjectCanBeSwitchedOffWhole) {
    Garage g;
    // Set before entering, since that is when the on-foot camera is switched off.
    g.kit->deactivateOnFootCamera = true;
    g.call(*g.entering, "EnterNearest");
    EXPECT_FALSE(g.footCam->activeSelf());
    // The reverse of the default way: here the object goes inactive and its camera component keeps
    // its enabled flag, while by default the object stays active and the component is disabled.
    EXPECT_TRUE(g.footCam->getComponent<Camera>()->enabled());
    g.call(*g.entering, "Exit");
    EXPECT_TRUE(g.footCam->activeSelf());
    EXPECT_EQ(Camera::main(), g.footCam->getComponent<Camera>());
}

// Each turn of the loop builds its own Garage, because the destroyed object cannot be used for the
// second case.
TEST(VehicleKitManager, GoesBackOnFootWhenTheDrivenVehicleOrItsDriverIsDestroyed) {
    for (const bool vehicleGoes : {true, false}) {
        SCOPED_TRACE(vehicleGoes ? "the vehicle is destroyed" : "the driver is destroyed");
        Garage g;
        g.call(*g.entering, "EnterNearest");
        ASSERT_TRUE(VehicleKitManager::playerDriving());
        // Taken before the destruction, as a Ref that can be tested afterwards instead of a plain
        // pointer into the car.
        Ref<VehicleController> controller(g.car->getComponent<VehicleController>());
        destroy(vehicleGoes ? *g.car : *g.player);
        // Leaves time for the destruction to take effect and for the manager to notice it.
        g.w.frames(2);
        EXPECT_FALSE(VehicleKitManager::playerDriving());
        EXPECT_EQ(g.kit->drivenVehicle(), nullptr);
        EXPECT_FALSE(g.chase->enabled());
        EXPECT_FALSE(find("ChaseCam")->getComponent<Camera>()->enabled());
        EXPECT_TRUE(g.footCam->getComponent<Camera>()->enabled());
        EXPECT_EQ(Camera::main(), g.footCam->getComponent<Camera>());
        // When the vehicle itself is gone there is no driving component left to look at.
        if (!vehicleGoes) {
            ASSERT_TRUE(controller);
            EXPECT_FALSE(controller->enabled()) << "nobody drives the car any more";
        }
    }
}

// The buttons go through the manager's registered operations by name, and the manager passes them
// to whichever vehicle is being driven.
TEST(VehicleKitManager, HudButtonsReachThePlayerAndTheDrivenVehicle) {
    Garage g;
    // The default empty Value serves operations without an argument, such as ShiftUp.
    auto call = [&](const char* op, Value arg = {}) { g.kit->type().op(op)->call(*g.kit, arg); };
    auto* carDrive = g.car->getComponent<VehicleController>();
    call("SetThrottle", 1.0f);  // on foot: nothing to drive
    EXPECT_FLOAT_EQ(carDrive->throttle, 0.0f);
    call("EnterNearestVehicle");
    ASSERT_EQ(g.kit->drivenController(), carDrive);
    // Beyond the range on purpose: 2 must arrive as 1.
    call("SetThrottle", 2.0f);
    call("SetSteering", -0.5f);
    call("SetBrake", 0.25f);
    EXPECT_FLOAT_EQ(carDrive->throttle, 1.0f) << "clamped";
    EXPECT_FLOAT_EQ(carDrive->steering, -0.5f);
    EXPECT_FLOAT_EQ(carDrive->brake, 0.25f);
    // Manual shifting, so that the gears checked below come from the buttons.
    carDrive->automaticGear = false;
    ASSERT_TRUE(carDrive->neutralGear);
    // The first shift up leaves neutral, the second reaches gear 2 and the shift down returns to
    // gear 1.
    call("ShiftUp");
    EXPECT_FALSE(carDrive->neutralGear);
    call("ShiftUp");
    EXPECT_EQ(carDrive->currentGear, 2);
    call("ShiftDown");
    EXPECT_EQ(carDrive->currentGear, 1);
    call("ExitVehicle");
    EXPECT_FALSE(VehicleKitManager::playerDriving());
    EXPECT_EQ(g.player->transform().parent(), nullptr);
    // The throttle stood at 1 before leaving, so the 0 shows that getting out resets it.
    EXPECT_FLOAT_EQ(carDrive->throttle, 0.0f);
}

TEST(VehicleEntering, TheFKeyEntersAndLeaves) {
    Garage g;
    // The same key press is tried with the keyboard switched off first, to show that the flag and
    // not the key decides.
    g.w.input().pressKey(KeyCode::F);
    g.w.frames(1);
    EXPECT_FALSE(g.entering->driving()) << "keyboard off";
    g.entering->keyboard = true;
    g.w.input().pressKey(KeyCode::F);
    g.w.frames(1);
    EXPECT_EQ(g.entering->vehicle.get(), g.car);
    // No new press happens in these three frames; a leave here would mean that one press was taken
    // twice.
    g.w.frames(3);
    EXPECT_EQ(g.entering->vehicle.get(), g.car) << "once per press";
    g.w.input().pressKey(KeyCode::F);
    g.w.frames(1);
    EXPECT_FALSE(g.entering->driving());
    EXPECT_EQ(g.player->transform().parent(), nullptr);
}

TEST(VehicleKitManager, TheKeysDriveOnlyTheVehicleThePlayerIsIn) {
    Garage g;
    auto* car = g.car->getComponent<VehicleController>();
    auto* bike = g.bike->getComponent<VehicleController>();
    // Both vehicles listen to the keyboard, which leaves the question of who sits where as the
    // deciding difference.
    car->keyboard = bike->keyboard = true;
    // A mission script lets a held car go again (its driving component back on) while nobody
    // sits in it: the keys leave it standing.
    car->setEnabled(true);
    g.w.input().holdKey(KeyCode::W);
    g.w.frames(5);
    EXPECT_FLOAT_EQ(car->throttle, 0.0f) << "no one drives the car";
    // Released for a frame, so that the first half's W does not carry over into the bike.
    g.w.input().releaseKey(KeyCode::W);
    g.w.frames(1);

    // In the bike, the keys drive the bike and not the parked car beside the garage.
    car->setEnabled(false);
    g.player->transform().setPosition({-18, 0, 0});
    ASSERT_TRUE(g.entering->enter(*g.bike));
    g.w.frames(1);
    // Switched on again after the player is seated on the bike: both driving components now run,
    // yet the keys may move just one vehicle.
    car->setEnabled(true);
    g.w.input().holdKey(KeyCode::W);
    g.w.input().holdKey(KeyCode::A);
    g.w.frames(2);
    EXPECT_FLOAT_EQ(bike->throttle, 1.0f);
    EXPECT_FLOAT_EQ(bike->steering, -1.0f);
    EXPECT_FLOAT_EQ(car->throttle, 0.0f);
    EXPECT_FLOAT_EQ(car->steering, 0.0f);
}

TEST(VehicleEntering, AHardCrashThrowsTheDriverOut) {
    // The speed compared is the length of the relative velocity. For (9, 0, 11.9) it is the root
    // of 222.61, about 14.92, which stays below 15; for (9, 0, 12) it is the root of 225, exactly
    // 15, and the limit itself already throws.
    struct Case {
        float ejectSpeed;
        Vector3 relativeVelocity;
        bool thrown;
    } cases[] = {
        {0.0f, {0, 0, 80}, false},  // 0: never
        {15.0f, {9, 0, 11.9f}, false},
        {15.0f, {9, 0, 12}, true},  // exactly 15 units/s
        {15.0f, {0, -30, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ejectSpeed << " " << c.relativeVelocity);
        // A fresh scene for each case, as a thrown driver leaves the seat's flag cleared.
        Garage g;
        auto* drive = g.car->getComponent<VehicleController>();
        drive->ejectSpeed = c.ejectSpeed;
        g.call(*g.entering, "EnterNearest");
        ASSERT_TRUE(VehicleKitManager::playerDriving());
        Collision hit;
        hit.gameObject = g.footCam;
        hit.relativeVelocity = c.relativeVelocity;
        // Called directly with a made-up hit, so the limit is tested without a physics step and
        // its rounding.
        drive->onCollisionEnter(hit);
        EXPECT_EQ(g.seat->driving, !c.thrown);
        EXPECT_EQ(VehicleKitManager::playerDriving(), !c.thrown);
        EXPECT_EQ(g.player->transform().parent() == nullptr, c.thrown);
    }
    // A car driven by someone else only has its seat's flag cleared.
    Garage g;
    auto* drive = g.car->getComponent<VehicleController>();
    drive->ejectSpeed = 10.0f;
    // Puts someone other than the player in the seat by hand, without an entering sequence.
    g.seat->driver = find("FootCam");
    Collision hit;
    hit.relativeVelocity = {0, 0, 20};
    drive->onCollisionEnter(hit);
    EXPECT_FALSE(g.seat->driving);
    EXPECT_EQ(g.seat->driver.get(), find("FootCam"));
    // No call was recorded, so the seat was not told to let its driver go.
    EXPECT_TRUE(g.seat->calls.empty());
}

// The same throw-out driven by real contacts: the car accelerates along +z into the wall with the
// player seated.
TEST(VehicleEntering, CrashingIntoAWallOnTheSimulationThrowsThePlayerOut) {
    registerTypes();
    TestWorld w;
    // The ground's top lies at y = 0. The car's box, the player's capsule and the wall are placed
    // at half their heights, so they stand on it from the start.
    w.loadYaml(R"(
objects:
  - name: Ground
    position: [0, -0.5, 0]
    components: [{BoxCollider: {size: [200, 1, 200]}}]
  - name: Wall
    position: [0, 1.5, 40]
    components: [{BoxCollider: {size: [20, 3, 1]}}]
  - name: Kit
    components: [{VehicleKitManager: {vehicleCamera: ChaseCam}}]
  - name: ChaseCam
    components: [VehicleCamera]
  - name: Player
    tag: Player
    position: [2, 0.9, 0]
    components: [{Rigidbody: {mass: 70}}, {CapsuleCollider: {height: 1.8}}, VehicleEntering]
  - name: Car
    position: [0, 0.5, 0]
    components:
      - Rigidbody: {mass: 1200}
      - BoxCollider: {size: [2, 1, 4]}
      - VehicleController: {enabled: false, ejectSpeed: 8}
      - KvCarSeat: {sitPoint: Car/Seat}
    children:
      - name: Seat
        position: [-0.4, 0.4, 0]
)");
    // Ten steps of 0.02 s run the start step and let the bodies settle before anyone enters.
    w.frames(10, 0.02f);
    GameObject& player = *find("Player");
    auto* seat = find("Car")->getComponent<KvCarSeat>();
    ASSERT_TRUE(player.getComponent<VehicleEntering>()->enter(*find("Car")));
    find("Car")->getComponent<VehicleController>()->throttle = 1.0f;
    int steps = 0;
    // The cap of 400 steps, 8 s of simulated time, turns a driver who is not thrown out into a
    // failed check instead of an endless loop.
    while (VehicleKitManager::playerDriving() && steps < 400) {
        w.frames(1, 0.02f);
        ++steps;
        // Asked again after the step, because in the step that throws the player out the seat
        // position no longer applies.
        if (VehicleKitManager::playerDriving())
            ASSERT_TRUE(Vector3::approxEqual(player.transform().position(),
                                             find("Car/Seat")->transform().position(), 1e-3f))
                << "seated at step " << steps;
    }
    EXPECT_FALSE(VehicleKitManager::playerDriving()) << "thrown out at the wall";
    EXPECT_FALSE(seat->driving);
    EXPECT_EQ(player.transform().parent(), nullptr);
    // The wall's near face is at 40 - 0.5 = 39.5 and the car reaches 2 units ahead of its centre,
    // so contact comes at about z = 37.5. The limit of 35 leaves room for a rebound.
    EXPECT_GT(find("Car")->transform().position().z, 35.0f) << "it happened at the wall";
    EXPECT_TRUE(player.getComponent<Rigidbody>()->enabled());
    w.frames(10, 0.02f);  // the player's body takes part again
}

TEST(VehicleEntering, SeatOperationsTakingTheDriverByPointerOrConstRefGetIt) {
    Garage g;
    // Built in code after the scene's start step, so entering also has to work for vehicles that
    // appear later.
    GameObject& van = GameObject::create("Van");
    van.addComponent<VehicleController>().setEnabled(false);
    auto& pointerSeat = van.addComponent<KvPointerSeat>();
    GameObject& scooter = GameObject::create("Scooter");
    auto& scooterController = scooter.addComponent<VehicleController>();
    scooterController.setEnabled(false);
    // The scooter is a motorbike whose seat has just DriverSend, while the van's seat has just
    // DriverEnter: together they cover both operation names.
    scooterController.bike = true;
    auto& refSeat = scooter.addComponent<KvConstRefSeat>();

    ASSERT_TRUE(g.entering->enter(van));
    EXPECT_EQ(pointerSeat.calls, 1);
    EXPECT_EQ(pointerSeat.driver, g.player);
    ASSERT_TRUE(g.entering->enter(scooter));
    // Getting on the scooter first leaves the van, so the van's seat receives a second call, with
    // null.
    EXPECT_EQ(pointerSeat.calls, 2);
    EXPECT_EQ(pointerSeat.driver, nullptr) << "leaving the van let its seat go";
    EXPECT_EQ(refSeat.driver.get(), g.player);
    g.entering->exit();
    EXPECT_EQ(refSeat.calls, 2);
    EXPECT_FALSE(refSeat.driver);
    // Neither parameter form may cause the kit's complaint about how an object is passed.
    EXPECT_FALSE(g.w.logged("the kit passes an object"));
}

TEST(VehicleEntering, PicksTheNearestVehicleInReachAndTheMotorbikeSeat) {
    Garage g;
    // The two places at z = 5.5 and 4.5 bracket the reach around the car; the last one is near the
    // bike, far from the car.
    struct Case {
        Vector3 playerAt;
        const char* expect;  // nullptr: nothing in reach
    } cases[] = {
        {{50, 0, 50}, nullptr},
        {{10, 0, 5.5f}, nullptr},  // 5.5 units from the car, beyond reach
        {{10, 0, 4.5f}, "Car"},
        {{-18, 0, 1}, "Bike"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expect ? c.expect : "none");
        g.player->transform().setPosition(c.playerAt);
        g.call(*g.entering, "EnterNearest");
        EXPECT_EQ(g.entering->vehicle.get(), c.expect ? find(c.expect) : nullptr);
        EXPECT_EQ(VehicleKitManager::playerDriving(), c.expect != nullptr);
        // Also runs after the cases where nothing was entered, so exit has to be harmless on foot.
        // After a ride it frees the player before the next placement.
        g.entering->exit();
    }

    // The motorbike's seat is called through DriverSend; entering another vehicle leaves the first.
    g.player->transform().setPosition({9, 0, 0});
    ASSERT_TRUE(g.entering->enter(*g.car));
    // A named vehicle is entered regardless of distance: the player sits in the car near x = 10
    // and the bike stands near x = -18, far beyond what EnterNearest accepts.
    ASSERT_TRUE(g.entering->enter(*find("Bike/Saddle")));  // a part of the bike names the bike
    auto* bikeSeat = g.bike->getComponent<KvBikeSeat>();
    EXPECT_EQ(bikeSeat->driver.get(), g.player);
    EXPECT_FALSE(g.seat->driver) << "the car's seat was let go";
    EXPECT_FALSE(g.car->getComponent<VehicleController>()->enabled());
    EXPECT_TRUE(g.bike->getComponent<VehicleController>()->enabled());
    expectNear(g.player->transform().position(), find("Bike/Saddle")->transform().position(),
               "on the saddle");
    EXPECT_EQ(g.chase->target.get(), g.bike);
    // The bike's seat has no camera record: the car's settings stay.
    EXPECT_FLOAT_EQ(g.chase->distance, 7.0f);

    // Something without a driving component cannot be entered.
    g.entering->exit();
    // Read after the exit above, so that its letting-go call is not mistaken for one caused by the
    // refused entry.
    const int before = bikeSeat->sends;
    EXPECT_FALSE(g.entering->enter(*g.footCam));
    EXPECT_TRUE(g.w.logged("Player: cannot enter FootCam: it has no driving component"));
    EXPECT_EQ(bikeSeat->sends, before);
    EXPECT_FALSE(VehicleKitManager::playerDriving());
}

TEST(VehicleEntering, ScenarioEntersDrivesAndLeaves) {
    // No Garage is built here, so the seat types must be registered before the runner reads its
    // file.
    registerTypes();
    engine::ScenarioRunner::Options o;
    o.contentRoot = sourcePath("tests/fixtures");
    auto result =
        engine::ScenarioRunner::run(sourcePath("tests/fixtures/kits/vehicles/enter_and_drive.yaml"), o);
    EXPECT_TRUE(result.passed) << result.failure;
}
