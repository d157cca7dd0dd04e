// The HUD switcher and dashboard (GameUI) and the car and motorbike seats: gear letters and colours,
// the tachometer needle, the speed label, the power-shift bar, the big map freezing the HUD, and the
// seat rules (a player always seated, one ragdoll per car, one per throw-out on a motorbike).
#include <gtest/gtest.h>

#include <cmath>

#include "game/hud/BikeComponents.h"
#include "game/hud/CarComponents.h"
#include "game/hud/GameUI.h"
#include "kits/vehicles/BigMapView.h"
#include "kits/vehicles/VehicleController.h"
#include "kits/vehicles/VehicleEntering.h"
#include "kits/vehicles/VehicleKitManager.h"
#include "platform/math/Mathf.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "support/TestWorld.h"

using namespace platform;
using game::BikeComponents;
using game::CarComponents;
using game::GameUI;
using kits::VehicleController;
using kits::VehicleKitManager;
using testing_support::TestWorld;

namespace {

// Loads a small scene of a car, a bike, a player and a HUD, then checks how the HUD and the seat
// components react. Control runs one way: a test writes plain fields on a component, steps the
// world by a frame, and reads back labels, transforms, tags or log lines. Nothing shows before
// that step, so each write must come before the frame that should see it. Both vehicle controllers
// start disabled, which lets the tests choose speed, gear and rpm without the driving code
// changing them. Paths such as Canvas/Dash/Needle tie the tests to the object names in this text,
// so a renamed object must change in both places.
const char* kScene = R"(
scene: Dash
objects:
  - name: Kit
    components:
      - VehicleKitManager: {vehicleCamera: ChaseCam, onFootCamera: FootCam}
      - BigMapView: {mapPanel: Canvas/BigMap, mapCamera: MapCam}
  - name: ChaseCam
    components: [VehicleCamera: {}, Camera: {}]
  - name: FootCam
    tag: MainCamera
    components: [Camera: {}]
  - name: MapCam
    position: [0, 300, 0]
    rotation: [90, 0, 0]
    components: [Camera: {orthographic: true, orthographicSize: 600}]
  - name: Player
    tag: Player
    position: [3, 0, 0]
    components: [VehicleEntering: {throwOutTime: 0.5}]
  - name: Car
    position: [0, 0, 0]
    components:
      - VehicleController: {enabled: false}
      - CarComponents: {sitPoint: Car/Seat, handleTrigger: Car/Handle, driverRagd: Ragdoll, driver: Car/Driver}
    children:
      - {name: Seat, position: [-0.4, 0.6, 0.2]}
      - {name: Handle, position: [-1.5, 0, 0.4], rotation: [0, 90, 0]}
      - {name: Driver, tag: Human2, position: [-0.4, 0.6, 0.2]}
  - name: Bike
    position: [-20, 0, 0]
    components:
      - VehicleController: {enabled: false, bike: true}
      - BikeComponents: {sitPoint: Bike/Saddle, handleTrigger: Bike/Saddle, driverRagd: Ragdoll}
    children:
      - {name: Saddle, position: [0, 0.8, -0.2]}
  - name: UI
    components:
      - GameUI:
          panels: {tachometer: Canvas/Dash, bigMap: Canvas/BigMap, vehicleControl: Canvas/Drive, playerControl: Canvas/Walk}
          mapUI: {playerIcon: Marker, bigMapView: MapCam}
          vehicleUI: {tachometerNeedle: Canvas/Dash/Needle, barShiftGUI: Canvas/Dash/Bar, speedText: Canvas/Dash/Speed, gearText: Canvas/Dash/Gear}
  - name: Canvas
    components: [Canvas]
    children:
      - name: Walk
        components: [RectTransform: {}, CanvasGroup: {}]
      - name: Drive
        components: [RectTransform: {}, CanvasGroup: {alpha: 0, interactable: false, blocksRaycasts: false}]
      - name: Dash
        active: false
        components: [RectTransform: {}]
        children:
          - {name: Needle, components: [RectTransform: {}, Image: {}]}
          - {name: Bar, components: [RectTransform: {}, Image: {}]}
          - {name: Speed, components: [RectTransform: {}, Text: {}]}
          - {name: Gear, components: [RectTransform: {}, Text: {}]}
      - name: BigMap
        active: false
        components: [RectTransform: {}]
templates:
  - {name: Ragdoll, tag: Ragdoll, components: [Rigidbody: {mass: 60}, CapsuleCollider: {height: 1.8}]}
  - {name: Marker}
)";

// Every test gets its own world, built from the scene text and stepped by one frame. Start-up work
// is therefore done when a test body begins: the player marker already exists, and the walking
// controls are the ones showing.
class DashboardTest : public ::testing::Test {
  protected:
    TestWorld w;
    void SetUp() override {
        w.loadYaml(kScene);
        w.frames(1);
    }
    GameObject& at(const std::string& path) { return w.at(path); }
    template <class T>
    T& get(const std::string& path) {
        return w.get<T>(path);
    }
    VehicleController& car() { return get<VehicleController>("Car"); }
    // Drives the car without its driving component running, so the tests set its values.
    void drive() { VehicleKitManager::instance()->beginDriving(at("Car")); }
    Text& label(const char* name) { return get<Text>(std::string("Canvas/Dash/") + name); }
    float groupAlpha(const char* path) { return get<CanvasGroup>(path).alpha; }
    // Counts scene objects by tag. The Ragdoll template carries the same tag but is not counted:
    // tests expect 0 before anyone is thrown out and 1 after the first throw-out.
    size_t ragdolls() { return findAllWithTag("Ragdoll").size(); }
};

// The speed test for N applies only to the automatic gearbox. Gear 2 at speed 1.0 still reads N,
// so the speed must be above 1 to show the number, while a manual car at speed 0 in gear 2 reads
// 2. A gear of 0 or below gives a red R, so -1 and 0 look alike.
TEST_F(DashboardTest, GearLettersAndColoursFollowTheGearbox) {
    struct Case {
        bool automatic;
        bool neutral;
        int gear;
        float speed;
        const char* text;
        Color colour;
    } cases[] = {
        {true, false, 2, 0.5f, "N", Color::white()},  // speed not above 1
        {true, false, 2, 1.0f, "N", Color::white()},          {true, false, 3, 40.0f, "3", Color::green()},
        {true, false, 0, 20.0f, "R", Color::red()},           {true, false, -1, 20.0f, "R", Color::red()},
        {true, false, 2, std::nanf(""), "N", Color::white()},  // NaN speed reads 0
        {false, true, 3, 50.0f, "N", Color::white()},          // neutral whatever the gear
        {false, false, 2, 0.0f, "2", Color::green()},         {false, false, 0, 10.0f, "R", Color::red()},
    };
    // One call serves the whole table, since the same car stays driven throughout. Each row must
    // then set all four fields, or a value from the row before would leak into the next.
    drive();
    for (const Case& c : cases) {
        car().automaticGear = c.automatic;
        car().neutralGear = c.neutral;
        car().currentGear = c.gear;
        car().speed = c.speed;
        w.frames(1);
        const std::string what = std::string(c.automatic ? "automatic" : "manual") + " gear " +
                                 std::to_string(c.gear) + " speed " + std::to_string(c.speed);
        EXPECT_EQ(label("Gear").text, c.text) << what;
        EXPECT_EQ(label("Gear").color, c.colour) << what;
        // The raw gear number is kept even when the label hides it: the first row shows N but
        // still expects 2 here.
        EXPECT_EQ(get<GameUI>("UI").gearst, c.gear) << what;
    }
}

// The expected angles fit rpm / 20 - 175, held within -180 to 90. For 1500 rpm that is 75 - 175 =
// -100; 10000 rpm would give 325 and stops at 90; -2000 would give -275 and stops at -180. A NaN
// or infinite rpm counts as 0 and gives -175. The needle turns by the opposite of the angle, and
// the bar's x scale is the shift divided by 100, with 0 for a value that is not finite.
TEST_F(DashboardTest, SpeedNeedleAndBarShowTheVehicleValues) {
    // Speed is cut toward zero, not rounded: 59.9 shows 59 and -3.7 shows -3. NaN and infinity
    // show 0, while a finite speed too large for an int, such as 1e20, stops at the largest int.
    struct Case {
        float speed;
        const char* label;
        float rpm;
        float angle;   // thisAngle
        float needle;  // the needle's world z turn
        float shift;
        float barX;
    } cases[] = {
        {59.9f, "59", 0.0f, -175.0f, 175.0f, 50.0f, 0.5f},
        {0.0f, "0", 1500.0f, -100.0f, 100.0f, 100.0f, 1.0f},
        {120.4f, "120", 3500.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {-3.7f, "-3", 10000.0f, 90.0f, -90.0f, 25.0f, 0.25f},
        {std::nanf(""), "0", std::nanf(""), -175.0f, 175.0f, std::nanf(""), 0.0f},
        {INFINITY, "0", -INFINITY, -175.0f, 175.0f, INFINITY, 0.0f},
        {1e20f, "2147483647", -2000.0f, -180.0f, 180.0f, 150.0f, 1.5f},
    };
    drive();
    for (const Case& c : cases) {
        car().speed = c.speed;
        car().motorRpm = c.rpm;
        car().powerShift = c.shift;
        w.frames(1);
        const std::string what = "speed " + std::to_string(c.speed) + " rpm " + std::to_string(c.rpm);
        EXPECT_EQ(label("Speed").text, c.label) << what;
        EXPECT_FLOAT_EQ(get<GameUI>("UI").thisAngle, c.angle) << what;
        const float z = RectTransform::of(at("Canvas/Dash/Needle"))->eulerAngles().z;
        // Compared as a difference between angles because the same turn can be read in two ways: a
        // needle at -90 may be reported as 270, which deltaAngle treats as equal and a plain
        // comparison would not.
        EXPECT_NEAR(mathf::deltaAngle(c.needle, z), 0.0f, 1e-3f) << what << ": needle at " << z;
        EXPECT_FLOAT_EQ(RectTransform::of(at("Canvas/Dash/Bar"))->localScale().x, c.barX) << what;
    }
}

// Follows one HUD through four states in a row: on foot, driving, frozen under the map, and on
// foot again. Each part relies on the state left by the one before, so the steps can't be
// reordered.
TEST_F(DashboardTest, TheHudSwapsBetweenFootAndDrivingAndFreezesUnderTheBigMap) {
    EXPECT_FLOAT_EQ(groupAlpha("Canvas/Walk"), 1.0f);
    EXPECT_FLOAT_EQ(groupAlpha("Canvas/Drive"), 0.0f);
    EXPECT_FALSE(at("Canvas/Dash").activeSelf());
    // Holds only while nobody drives. The first dashboard frame replaces it with the angle worked
    // out from the rpm, which is -175 at 0 rpm.
    EXPECT_EQ(get<GameUI>("UI").thisAngle, -150.0f) << "the starting angle, before any dashboard frame";
    drive();
    w.frames(1);
    EXPECT_TRUE(at("Canvas/Dash").activeSelf());
    EXPECT_FLOAT_EQ(groupAlpha("Canvas/Drive"), 1.0f);
    EXPECT_TRUE(get<CanvasGroup>("Canvas/Drive").interactable);
    EXPECT_TRUE(get<CanvasGroup>("Canvas/Drive").blocksRaycasts);
    EXPECT_FLOAT_EQ(groupAlpha("Canvas/Walk"), 0.0f);
    EXPECT_FALSE(get<CanvasGroup>("Canvas/Walk").interactable);
    EXPECT_EQ(get<GameUI>("UI").vehicleController.get(), &car());

    // The big map opens: the HUD keeps its state while the player gets out and the car speeds up.
    car().speed = 33.0f;
    // The map must open before the driver gets out, with no frame between the two. A frame stepped
    // after endDriving but before OpenMap would let the HUD swap to the walking controls, and
    // there would be no driving state left to freeze.
    get<kits::BigMapView>("Kit").OpenMap();
    VehicleKitManager::instance()->endDriving();
    car().speed = 77.0f;
    // Neither 33 nor 77 may reach the label. Both speeds were written after the last unfrozen
    // frame, which drew the car's speed of 0.
    w.frames(2);
    EXPECT_FLOAT_EQ(groupAlpha("Canvas/Drive"), 1.0f);
    EXPECT_FLOAT_EQ(groupAlpha("Canvas/Walk"), 0.0f);
    EXPECT_TRUE(at("Canvas/Dash").activeSelf());
    EXPECT_EQ(label("Speed").text, "0") << "the last frame before the map opened";
    // Its zoom stays within -1200 .. -200.
    struct Zoom {
        // Sizes are negative here, so the bound nearest zero is the larger number. A positive 150
        // lies above -200 and becomes -200, and -5000 lies below -1200 and becomes -1200. The last
        // two rows show that the bounds themselves are allowed.
        float size, want;
    } zooms[] = {{-100, -200}, {150, -200}, {-5000, -1200}, {-700, -700}, {-200, -200}, {-1200, -1200}};
    for (const Zoom& z : zooms) {
        get<Camera>("MapCam").orthographicSize = z.size;
        w.frames(1);
        EXPECT_FLOAT_EQ(get<Camera>("MapCam").orthographicSize, z.want) << z.size;
    }
    // Closing the map lets the delayed swap happen. The player got out while the HUD was frozen,
    // and one frame is now enough to bring back the walking controls and hide the dashboard.
    get<kits::BigMapView>("Kit").CloseMap();
    w.frames(1);
    EXPECT_FLOAT_EQ(groupAlpha("Canvas/Walk"), 1.0f);
    EXPECT_FLOAT_EQ(groupAlpha("Canvas/Drive"), 0.0f);
    EXPECT_FALSE(at("Canvas/Dash").activeSelf());
}

TEST_F(DashboardTest, MissingLabelsAndPanelsSkipOnlyThemselves) {
    // Removes one label and one panel that the HUD refers to, then steps a frame before driving
    // starts, so the HUD meets the empty references both on foot and in the car.
    destroy(at("Canvas/Dash/Gear"));
    destroy(at("Canvas/Walk"));
    w.frames(1);
    drive();
    car().speed = 42.0f;
    w.frames(1);
    EXPECT_EQ(label("Speed").text, "42");
    EXPECT_FLOAT_EQ(groupAlpha("Canvas/Drive"), 1.0f);
    EXPECT_FALSE(w.logged("missing reference")) << "nothing stopped the step";
}

TEST_F(DashboardTest, MissingVehiclePartsSkipOnlyThemselves) {
    // A driven object without a driving component: the dashboard opens and the controls swap, the
    // labels keep what they showed.
    label("Speed").text = "7";
    // Car/Seat is a plain child with no VehicleController, so the HUD knows that something is
    // driven but finds no values to show. The 7 written above shows that the label is left alone
    // rather than reset to 0.
    VehicleKitManager::instance()->beginDriving(at("Car/Seat"));
    w.frames(1);
    EXPECT_TRUE(at("Canvas/Dash").activeSelf());
    EXPECT_FLOAT_EQ(groupAlpha("Canvas/Drive"), 1.0f);
    EXPECT_FALSE(get<GameUI>("UI").vehicleController);
    EXPECT_EQ(label("Speed").text, "7");
    // A car without seat, handle or ragdoll: the driver stays where it is, then is destroyed.
    CarComponents& seat = get<CarComponents>("Car");
    // The seat, the handle and the ragdoll are all cleared together, so each use of them in the
    // seat's step must cope with an empty reference.
    seat.sitPoint.reset();
    seat.handleTrigger.reset();
    seat.driverRagd = {};
    // A spot away from the seat, so that an unchanged position proves the driver was not placed
    // anywhere.
    at("Car/Driver").transform().setPosition({1, 2, 3});
    w.frames(1);
    EXPECT_EQ(at("Car/Driver").transform().position(), (Vector3{1, 2, 3}));
    // Clearing driving while a driver is set is what triggers a throw-out. Even with no ragdoll to
    // make, the driver is destroyed and its name is still logged.
    seat.driving = false;
    w.frames(1);
    EXPECT_EQ(w->resolvePath("Car/Driver"), nullptr);
    EXPECT_EQ(ragdolls(), 0u);
    EXPECT_TRUE(w.logged("Driver isDriver"));
    EXPECT_FALSE(w.logged("missing reference")) << "nothing stopped the step";
}

TEST_F(DashboardTest, ThePlayerIconCopyIsTheBigMapsCentre) {
    // The marker is reached through a static member of GameUI, so the test needs no scene path for
    // it. It is checked first because the lines below dereference it.
    ASSERT_TRUE(GameUI::instPlayerIcon);
    EXPECT_TRUE(GameUI::instPlayerIcon->activeInHierarchy()) << "a scene copy of the template";
    EXPECT_EQ(GameUI::instPlayerIcon->transform().position(), (Vector3{3, 0, 0}))
        << "made at the origin, then kept on the player";
    at("Player").transform().setPosition({40, 0, -25});
    w.frames(1);  // the kit's map moves the marker with the player
    get<kits::BigMapView>("Kit").OpenMap();
    EXPECT_TRUE(at("Canvas/BigMap").activeSelf());
    w.frames(1);
    EXPECT_FLOAT_EQ(get<Camera>("MapCam").orthographicSize, -200.0f) << "a scene's positive size is clamped";
    // Puts the size well inside the limits, so that zooming in either direction can't be hidden by
    // the clamp. Each call moves it by 100: one step in gives -500, and two steps out give -700.
    get<Camera>("MapCam").orthographicSize = -600.0f;
    const Vector3 cam = at("MapCam").transform().position();
    // The camera takes x and z from the player but keeps its own height of 300 from the scene.
    EXPECT_FLOAT_EQ(cam.x, 40.0f);
    EXPECT_FLOAT_EQ(cam.y, 300.0f);
    EXPECT_FLOAT_EQ(cam.z, -25.0f);
    get<kits::BigMapView>("Kit").ZoomIn();
    EXPECT_FLOAT_EQ(get<Camera>("MapCam").orthographicSize, -500.0f);
    get<kits::BigMapView>("Kit").ZoomOut();
    get<kits::BigMapView>("Kit").ZoomOut();
    EXPECT_FLOAT_EQ(get<Camera>("MapCam").orthographicSize, -700.0f);
}

// The car's oneTime flag allows a single ragdoll. The first throw-out uses it up, and a later
// driver is then neither turned into a ragdoll nor destroyed.
TEST_F(DashboardTest, AThrownOutCarDriverBecomesOneRagdollAndLaterOnesAreHeldAndLoggedEveryStep) {
    CarComponents& seat = get<CarComponents>("Car");
    EXPECT_TRUE(seat.oneTime);
    w.frames(1);
    EXPECT_EQ(at("Car/Driver").transform().position(), at("Car/Seat").transform().position());
    EXPECT_EQ(at("Car").tag(), "Untagged") << "only a player driver tags the car";

    seat.driving = false;
    w.frames(1);
    EXPECT_EQ(ragdolls(), 1u);
    const auto dead = findAllWithTag("Ragdoll");
    EXPECT_EQ(dead[0]->transform().position(), at("Car/Handle").transform().position())
        << "spawned at the handle";
    EXPECT_EQ(w->resolvePath("Car/Driver"), nullptr) << "the driver is destroyed";
    EXPECT_FALSE(seat.oneTime);
    EXPECT_TRUE(w.logged("Ragdoll"));
    EXPECT_TRUE(w.logged("Driver isDriver"));

    // A second driver is held at the handle, re-placed and logged every step, never destroyed.
    GameObject& second = GameObject::create("Second");
    // Neither driving nor oneTime is set again here, so the new driver arrives in a car that is
    // already throwing out and has used up its one ragdoll.
    seat.DriverEnter(&second);
    w.frames(1);
    // Moved far off after the first held step. Being back at the handle later proves the car
    // places the driver again, not just once on entry.
    second.transform().setPosition({50, 0, 50});
    w.frames(3);
    EXPECT_EQ(second.transform().position(), at("Car/Handle").transform().position());
    EXPECT_TRUE(approxEqual(second.transform().rotation(), at("Car/Handle").transform().rotation()));
    EXPECT_EQ(ragdolls(), 1u);
    EXPECT_TRUE(second.isLive());
    size_t logged = 0, ragdollName = 0;
    // Lines are matched whole, and each match adds 1. Entry for the second driver is followed by 1
    // + 3 frames, giving 4 lines with its name; the ragdoll line also appears once for the first
    // driver, giving 5.
    for (const auto& l : w.log()) {
        logged += l == "Driver isSecond";
        ragdollName += l == "Ragdoll";
    }
    EXPECT_EQ(logged, 4u) << "one pair of lines in each of the four steps";
    EXPECT_EQ(ragdollName, 5u) << "the first driver's step and the four held steps";
    seat.LeavingCar();
    EXPECT_FALSE(seat.driver);
}

// For an object tagged Player, a cleared driving flag is set back to true in the step instead of
// causing a throw-out. Both vehicles are tried with the same player, and the test does not take it
// out of the car before sending it to the bike.
TEST_F(DashboardTest, APlayerDriverAlwaysSitsAndTagsTheVehicle) {
    for (const char* vehicle : {"Car", "Bike"}) {
        GameObject& player = at("Player");
        if (std::string(vehicle) == "Car") {
            get<CarComponents>("Car").DriverEnter(&player);
            get<CarComponents>("Car").driving = false;
        } else {
            get<BikeComponents>("Bike").DriverSend(&player);
            get<BikeComponents>("Bike").driving = false;
        }
        w.frames(1);
        const char* seatPoint = std::string(vehicle) == "Car" ? "Car/Seat" : "Bike/Saddle";
        EXPECT_EQ(player.transform().position(), at(seatPoint).transform().position()) << vehicle;
        EXPECT_EQ(at(vehicle).tag(), "Vehicle") << vehicle;
        EXPECT_EQ(ragdolls(), 0u) << vehicle;
    }
    EXPECT_TRUE(get<CarComponents>("Car").driving);
    EXPECT_TRUE(get<BikeComponents>("Bike").driving);
    get<BikeComponents>("Bike").DriverNull();
    EXPECT_FALSE(get<BikeComponents>("Bike").driver);
}

// A bike has no limit like the car's oneTime: two riders in turn leave two ragdolls. The first
// ragdoll stays in the scene, so the expected count equals the loop number.
TEST_F(DashboardTest, AMotorbikeMakesARagdollEveryTimeWithoutMovingTheRider) {
    BikeComponents& bike = get<BikeComponents>("Bike");
    for (int i = 1; i <= 2; ++i) {
        GameObject& rider = GameObject::create("Rider" + std::to_string(i));
        // The saddle is at (-20, 0.8, -0.2), so a rider at (-20, 1, 5) makes it plain which of the
        // two places the ragdoll was created at.
        rider.transform().setPosition({-20, 1, 5});
        bike.DriverSend(&rider);
        bike.driving = false;
        w.frames(1);
        EXPECT_EQ(ragdolls(), static_cast<size_t>(i));
        EXPECT_EQ(findAllWithTag("Ragdoll").back()->transform().position(), (Vector3{-20, 1, 5}))
            << "where the rider was, not at the handle";
        // A second step after the throw-out, so that the seat's reference is read once the rider
        // is gone and before the next rider is sent.
        w.frames(1);
        EXPECT_FALSE(bike.driver) << "the destroyed rider counts as none";
    }
    EXPECT_FALSE(w.logged("Driver is")) << "a motorbike writes no log lines";
}

// Joins the kit's entering sequence to the car's seat. Entering a car that has a driver first
// starts the throw-out, and the player takes the seat only after the wait.
TEST_F(DashboardTest, TheEnteringSequenceThrowsTheCarsDriverOutBeforeThePlayerSits) {
    auto& entering = get<kits::VehicleEntering>("Player");
    entering.enter(at("Car"));
    EXPECT_FALSE(entering.driving()) << "the driver goes first";
    EXPECT_EQ(entering.enteringVehicle.get(), &at("Car"));
    w.frames(1);
    EXPECT_EQ(ragdolls(), 1u);
    EXPECT_EQ(w->resolvePath("Car/Driver"), nullptr);
    // Longer than the throwOutTime of 0.5 set in the scene, so the wait is over. By then the
    // player has become a child of the car, which is why it is found at Car/Player.
    w.seconds(0.6f);
    EXPECT_TRUE(entering.driving());
    EXPECT_EQ(get<CarComponents>("Car").driver.get(), &at("Car/Player"));
    EXPECT_TRUE(get<CarComponents>("Car").driving);
    EXPECT_EQ(at("Car").tag(), "Vehicle");
    EXPECT_TRUE(VehicleKitManager::playerDriving());
    // Still one: the player took the place of the old driver without being thrown out in turn.
    EXPECT_EQ(ragdolls(), 1u);
}

}  // namespace
