// The mini-maps: world-to-map mapping, icon turns, the turning and scrolling map that keeps the
// player's icon at the view area's centre, the circular and rectangular pins, and the refusal of
// sizes the mapping would divide by.
#include <gtest/gtest.h>

#include <cmath>

#include "game/hud/MiniMapNox.h"
#include "game/hud/SimpleMiniMap.h"
#include "platform/math/Mathf.h"
#include "platform/render/Camera.h"
#include "platform/ui/Mask.h"
#include "support/TestWorld.h"

using namespace platform;
using game::MiniMapNox;
using game::SimpleMiniMap;
using testing_support::TestWorld;

namespace {

// A 200 x 100 mask at the screen's centre (640, 360) with a 1000 x 1000 map picture showing 500 x 500
// world units, a view area exactly over the mask, and three targets.
std::string scene(const std::string& mapExtra = "", const std::string& viewSize = "[200, 100]") {
    // The View rect is anchored to the mask's lower left corner, so its position [100, 50], half
    // of 200 x 100, puts its centre on the mask's centre at the screen's (640, 360). The map
    // picture is 1000 wide for 500 world units, so a world distance is doubled on the map; the
    // expected numbers below rest on that factor 2. mapExtra lands among the MiniMapNox keys and
    // must be a single "key: value" line to keep the YAML valid.
    return R"(
scene: MiniMap
objects:
  - name: Player
    tag: Player
  - name: Cam
    tag: MainCamera
    components: [Camera: {}]
  - {name: Switch, rotation: [0, 10, 0]}
  - {name: T1, position: [400, 0, 0]}
  - {name: T2, position: [0, 0, -300]}
  - name: Canvas
    components: [Canvas]
    children:
      - name: Mask
        components:
          - RectTransform: {sizeDelta: [200, 100]}
          - Image: {}
          - Mask: {enabled: false}
        children:
          - name: Map
            components:
              - RectTransform: {sizeDelta: [1000, 1000]}
              - Image: {}
              - MiniMapNox:
                  playerIcon: Canvas/Mask/Map/PlayerIcon
                  dummyIcon: Canvas/Mask/Map/Dummy
                  player: Player
                  mainCamera: Cam
                  viewArea: Canvas/Mask/View
                  maskRect: Canvas/Mask
                  targets: [{transform: T1, icon: Canvas/Mask/View/Icon1}, {icon: Canvas/Mask/View/Loose},
                            {transform: T2, icon: Canvas/Mask/View/Icon2}]
                  terrainScale: [500, 500]
                  )" +
           mapExtra + R"(
            children:
              - name: PlayerIcon
                components: [RectTransform: {sizeDelta: [20, 20]}, Image: {}]
              - name: Dummy
                components: [RectTransform: {sizeDelta: [20, 20]}, Image: {color: [1, 1, 1, 0]}]
          - name: View
            components:
              - RectTransform: {anchorMin: [0, 0], anchorMax: [0, 0], anchoredPosition: [100, 50], sizeDelta: )" +
           viewSize + R"(}
              - Mask: {}
            children:
              - name: Icon1
                components: [RectTransform: {sizeDelta: [16, 16]}, Image: {}]
              - name: Icon2
                components: [RectTransform: {sizeDelta: [16, 16]}, Image: {}]
              - name: Loose
                components: [RectTransform: {anchoredPosition: [7, 7], sizeDelta: [16, 16]}, Image: {}]
)";
}

// Shared scene and lookups for the turning map. A test calls load() first, since the helpers below
// resolve paths in the loaded scene, and then moves objects and runs a frame before it reads the
// icons.
class MiniMapTest : public ::testing::Test {
  protected:
    TestWorld w;
    GameObject& at(const std::string& path) {
        // A wrong path throws with its name, so the test fails with a readable message instead of
        // dereferencing null.
        GameObject* o = w->resolvePath(path);
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
    // The result of of() is dereferenced unchecked, so the path must name an object that has a
    // RectTransform.
    RectTransform& rect(const std::string& path) { return *RectTransform::of(at(path)); }
    MiniMapNox& map() { return *at("Canvas/Mask/Map").getComponent<MiniMapNox>(); }
    void load(const std::string& extra = "") {
        w.loadYaml(scene(extra));
        // One frame lets the start code fix the masks and axis signs and the first update place
        // the icons, so tests begin from a settled map.
        w.frames(1);
    }
    // The z turn of a rect, in -180 .. 180.
    static float zTurn(const Quaternion& q) { return mathf::deltaAngle(0.0f, q.eulerAngles().z); }
};

// Compares both axes within a thousandth of a unit, which absorbs float rounding in the mapping
// and the turns; the text tells table cases apart when one fails.
void expectNear(Vector2 seen, Vector2 want, const std::string& what) {
    EXPECT_NEAR(seen.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(seen.y, want.y, 1e-3f) << what;
}

TEST_F(MiniMapTest, StartSwitchesTheMasksAndFixesTheAxisSigns) {
    load("invertX_Axis: true");
    // The scene loads these two masks the other way round, View's enabled and Mask's disabled, so
    // both checks fail unless the start code has switched them.
    EXPECT_FALSE(at("Canvas/Mask/View").getComponent<Mask>()->enabled());
    EXPECT_TRUE(at("Canvas/Mask").getComponent<Mask>()->enabled());
    // The signs are stored as -1 for an inverted axis and 1 for a normal one. Only x is inverted
    // here, which also shows that the two flags are independent.
    EXPECT_EQ(map().iX, -1);
    EXPECT_EQ(map().iY, 1);
    map().invertY_Axis = true;  // later changes have no effect
    w.frames(2);
    EXPECT_EQ(map().iY, 1);
    EXPECT_EQ(map().miniMapRect.get(), &rect("Canvas/Mask/Map"));
}

// Each case moves the player, runs one frame and then checks the icon's place, its turn and the
// map's scroll. World x and z become map x and y, each multiplied by map size / terrain scale =
// 1000 / 500, so (-125, 250) lands on (-250, 500). The camera keeps a heading of 0, so the map
// itself is not turned.
TEST_F(MiniMapTest, ThePlayerIconIsMappedTurnedAndKeptAtTheViewAreaCentre) {
    struct Case {
        Vector3 player;
        float yaw;
        Vector2 icon;  // anchored on the map picture
    } cases[] = {
        {{0, 7, 0}, 0, {0, 0}},        // the origin lands on the anchor, whatever the height
        {{500, 0, 0}, 90, {1000, 0}},  // x = sx: one full map width
        {{-125, 3, 250}, 200, {-250, 500}},
    };
    load();
    for (const Case& c : cases) {
        at("Player").transform().setPosition(c.player);
        at("Player").transform().setEulerAngles({0, c.yaw, 0});
        w.frames(1);
        const std::string what = "player at x " + std::to_string(c.player.x);
        expectNear(rect("Canvas/Mask/Map/PlayerIcon").anchoredPosition(), c.icon, what);
        // A world yaw grows clockwise seen from above while a UI z turn grows anticlockwise, hence
        // the minus sign. Wrapping both sides keeps a yaw of 200 comparable: -200 and 160 are the
        // same turn.
        EXPECT_NEAR(zTurn(rect("Canvas/Mask/Map/PlayerIcon").localRotation()), mathf::deltaAngle(0, -c.yaw),
                    1e-3f)
            << what;
        // The map scrolled under the view area so that the icon sits at its centre, the screen's.
        const Vector3 screen = rect("Canvas/Mask/Map/PlayerIcon").position();
        // The tolerance is ten times wider than for anchored positions, because a screen position
        // goes through the whole chain of parent rects and has larger values, so rounding errors
        // are larger too.
        EXPECT_NEAR(screen.x, 640.0f, 1e-2f) << what;
        EXPECT_NEAR(screen.y, 360.0f, 1e-2f) << what;
        // With an unturned map the scroll is exactly the icon's position negated: for the icon at
        // (-250, 500) the map sits at (250, -500).
        expectNear(rect("Canvas/Mask/Map").anchoredPosition(), {-c.icon.x, -c.icon.y}, what);
    }
}

// Turning and scrolling are checked apart. Each stage gives the camera a new heading and most move
// the player, so a turn that should be held shows up as an unchanged angle while the icon must
// still be at the centre.
TEST_F(MiniMapTest, TheMapTurnsWithAnActiveCameraOnlyButAlwaysScrolls) {
    load();
    at("Cam").transform().setEulerAngles({0, 30, 0});
    at("Player").transform().setPosition({100, 0, 0});
    w.frames(1);
    // A camera yaw of 30 turns the map by +30, opposite in sense to the icon, so the direction the
    // camera looks in points up on the map.
    EXPECT_NEAR(zTurn(rect("Canvas/Mask/Map").localRotation()), 30.0f, 1e-3f);
    at("Cam").setActive(false);
    // The inactive camera is turned to 80 on purpose: the map must keep the 30 from its last
    // active frame, neither following to 80 nor falling back to 0.
    at("Cam").transform().setEulerAngles({0, 80, 0});
    at("Player").transform().setPosition({-50, 0, 120});
    w.frames(1);
    EXPECT_NEAR(zTurn(rect("Canvas/Mask/Map").localRotation()), 30.0f, 1e-3f) << "inactive camera: no turn";
    // The check uses the screen position because on a turned map the scroll is no longer the
    // icon's position negated; the icon's offset has to be turned by 30 degrees first.
    const Vector3 screen = rect("Canvas/Mask/Map/PlayerIcon").position();
    EXPECT_NEAR(screen.x, 640.0f, 1e-2f);
    EXPECT_NEAR(screen.y, 360.0f, 1e-2f);
    // The field only switches the turn on: the heading is the main camera's, not the object's.
    at("Cam").setActive(true);
    // Switch has a yaw of 10 in the scene and the camera gets 50, so the angle read below tells
    // which of the two supplied the heading.
    map().mainCamera = &at("Switch");
    at("Cam").transform().setEulerAngles({0, 50, 0});
    w.frames(1);
    EXPECT_NEAR(zTurn(rect("Canvas/Mask/Map").localRotation()), 50.0f, 1e-3f) << "the main camera's heading";
    // No main camera running: no turn, still a scroll.
    at("Cam").getComponent<Camera>()->setEnabled(false);
    at("Cam").transform().setEulerAngles({0, 70, 0});
    at("Player").transform().setPosition({30, 0, -40});
    w.frames(1);
    EXPECT_NEAR(zTurn(rect("Canvas/Mask/Map").localRotation()), 50.0f, 1e-3f) << "no main camera: no turn";
    EXPECT_NEAR(rect("Canvas/Mask/Map/PlayerIcon").position().x, 640.0f, 1e-2f);
    EXPECT_NEAR(rect("Canvas/Mask/Map/PlayerIcon").position().y, 360.0f, 1e-2f);
}

// A normal axis subtracts half the view size when it centres the icon, and an inverted one adds
// it. The two differ by a full view size: 200 for the width and 100 for the height, with the
// player at the origin in each case.
TEST(MiniMapAxesTest, InvertedAxesFlipTheCentringOffset) {
    struct Case {
        const char* extra;
        Vector2 map;  // the map's anchored position with the player at the origin
    } cases[] = {
        {"", {0, 0}},
        {"invertX_Axis: true", {200, 0}},  // +0.5 x view width instead of -0.5 x width
        {"invertY_Axis: true", {0, 100}},
    };
    for (const Case& c : cases) {
        // Each case needs its own world, as the axis signs are fixed at the start and later
        // changes to the flags do nothing.
        TestWorld fresh;
        fresh.loadYaml(scene(c.extra));
        // Several frames with a player standing still also show that the offset is computed anew
        // and not added up; otherwise x would grow past 200 with each frame.
        fresh.frames(3);
        expectNear(RectTransform::of(*fresh->resolvePath("Canvas/Mask/Map"))->anchoredPosition(), c.map,
                   c.extra);
    }
}

// The circle shortens the offset along its direction, the rectangle clamps x and y separately. For
// (150, -80) the separate clamp gives (100, -50); shortening along the direction would give
// (93.75, -50), so this case tells the two methods apart.
TEST_F(MiniMapTest, FarTargetsArePinnedToTheCircleOrTheRectangle) {
    struct Case {
        bool circular;
        Vector2 q;     // where the target falls in the view area (player at the origin, no turn)
        Vector2 want;  // where its icon goes
    } cases[] = {
        {true, {300, 0}, {100, 0}},       // outside the circle of radius 0.5 x 200
        {true, {60, 80}, {60, 80}},       // exactly on it: stays
        {true, {0, -150}, {0, -100}},     // the radius comes from the width alone
        {true, {30, -20}, {30, -20}},     // inside
        {false, {150, -80}, {100, -50}},  // the 200 x 100 rectangle
        {false, {-40, 20}, {-40, 20}},
    };
    load();
    for (const Case& c : cases) {
        // The shape is switched on the running map, so the flag has to be read anew in each frame
        // and not just at the start.
        map().cirularView = c.circular;
        // Map units are twice the world's: a world point (q / 2) falls at q.
        at("T1").transform().setPosition({c.q.x / 2, 0, c.q.y / 2});
        w.frames(1);
        expectNear(rect("Canvas/Mask/View/Icon1").anchoredPosition(), c.want,
                   std::string(c.circular ? "circle " : "rectangle ") + std::to_string(c.q.x) + "," +
                       std::to_string(c.q.y));
    }
    // T2 stays at z = -300, which maps to y = -600. The last cases used the rectangle, so the icon
    // ends on its lower edge, half the height of 100 below the centre.
    EXPECT_NEAR(rect("Canvas/Mask/View/Icon2").anchoredPosition().y, -50.0f, 1e-3f)
        << "the second target too";
}

// The target is near enough, 40 map units from the centre, to lie inside both the circle and the
// rectangle. Pinning therefore cannot change the position, and the result shows the map's turn
// alone.
TEST_F(MiniMapTest, TargetIconsShowTheHeadingOnTheTurnedMap) {
    load();
    at("Cam").transform().setEulerAngles({0, 30, 0});
    at("T1").transform().setEulerAngles({0, 45, 0});
    at("T1").transform().setPosition({20, 0, 0});
    w.frames(1);
    // The icon's turn is the map's turn less the target's own yaw: 30 - 45 = -15.
    EXPECT_NEAR(zTurn(rect("Canvas/Mask/View/Icon1").rotation()), 30.0f - 45.0f, 1e-3f);
    // On the map turned by 30 degrees the target 40 map units to the east shows turned with it.
    const float a = 30.0f * mathf::kDeg2Rad;
    // (40, 0) turned by 30 degrees gives about (34.64, 20).
    expectNear(rect("Canvas/Mask/View/Icon1").anchoredPosition(), {40 * std::cos(a), 40 * std::sin(a)},
               "turned");
}

// The entry without a transform stands between the two complete ones in the scene, so Icon2 moves
// only if the loop continues past it instead of stopping.
TEST_F(MiniMapTest, AnEntryWithoutTransformIsSkippedAndTheOthersStillMove) {
    load();
    at("T2").transform().setPosition({0, 0, 10});
    w.frames(1);
    expectNear(rect("Canvas/Mask/View/Loose").anchoredPosition(), {7, 7}, "no transform: the icon stays");
    // T2 at z = 10 is doubled to y = 20, inside the view area, so no pinning affects the value.
    expectNear(rect("Canvas/Mask/View/Icon2").anchoredPosition(), {0, 20}, "the entry after it is placed");
    // A target destroyed later is skipped in the same way.
    destroy(at("T1"));
    w.frames(2);
    // Where the icon of a destroyed target rests is left open; the test requires just that its x
    // is a finite number.
    EXPECT_TRUE(std::isfinite(rect("Canvas/Mask/View/Icon1").anchoredPosition().x));
}

TEST_F(MiniMapTest, AHiddenTargetIsStillPlaced) {
    // Mission scripts show and hide the targets themselves; the map places every entry that is set.
    load();
    at("T1").setActive(false);
    at("T1").transform().setPosition({15, 0, -10});
    w.frames(1);
    expectNear(rect("Canvas/Mask/View/Icon1").anchoredPosition(), {30, -20}, "hidden target");
}

// The map size is divided by the terrain scale and the view size sets the pinning limits, so a
// zero in any of them must stop the load with a message that names the culprit. Each axis counts
// alone: one zero is enough.
TEST(MiniMapLoadTest, ZeroSizesAreRefusedWhenTheSceneLoads) {
    struct Case {
        std::string text;
        const char* mentions;
    } cases[] = {
        {scene("", "[200, 100]"), nullptr},
        {scene("", "[0, 100]"), "viewArea"},
        {scene("", "[200, 0]"), "viewArea"},
    };
    for (const Case& c : cases) {
        TestWorld fresh;
        auto err = fresh.tryLoadYaml(c.text);
        // The unchanged scene is the control case: it must load, otherwise an error in the other
        // cases could come from the scene text itself.
        if (!c.mentions) {
            EXPECT_FALSE(err) << *err;
            continue;
        }
        // This must be an ASSERT, because the next line dereferences the error.
        ASSERT_TRUE(err);
        EXPECT_NE(err->find(c.mentions), std::string::npos) << *err;
    }
    std::string zeroScale = scene();
    // The count 24 is the length of the searched text and has to change with it. Should the scene
    // no longer contain that text, find returns npos and replace throws, so the case cannot pass
    // on an unmodified scene.
    zeroScale.replace(zeroScale.find("terrainScale: [500, 500]"), 24, "terrainScale: [500, 0]");
    {
        TestWorld a;
        auto err = a.tryLoadYaml(zeroScale);
        ASSERT_TRUE(err);
        EXPECT_NE(err->find("MiniMapNox.terrainScale"), std::string::npos) << *err;
        EXPECT_NE(err->find("test.yaml:"), std::string::npos) << "the message carries the location: " << *err;
    }
    std::string zeroMap = scene();
    zeroMap.replace(zeroMap.find("sizeDelta: [1000, 1000]"), 23, "sizeDelta: [1000, 0]");
    TestWorld b;
    auto err = b.tryLoadYaml(zeroMap);
    ASSERT_TRUE(err);
    EXPECT_NE(err->find("map picture"), std::string::npos) << *err;
}

// Sizes accepted at load can still be overwritten by scripts, so the update has to test them again
// in each frame. The three stages run on the same map, one after the other, and each compares with
// the positions noted before the first change.
TEST_F(MiniMapTest, DegenerateValuesAtRunTimeLeaveTheIconsWhereTheyAre) {
    // Degenerate values written at run time: the icons stay where they were, nothing turns NaN.
    load();
    at("Player").transform().setPosition({50, 0, 50});
    at("T1").transform().setPosition({10, 0, 0});
    w.frames(1);
    const Vector2 player = rect("Canvas/Mask/Map/PlayerIcon").anchoredPosition();
    const Vector2 icon = rect("Canvas/Mask/View/Icon1").anchoredPosition();
    // Only the x scale is zero, yet y must stay too: the icon remains at (100, 100) although z =
    // 90 alone could still be mapped to 180.
    map().terrainScale = {0, 500};
    at("Player").transform().setPosition({90, 0, 90});
    w.frames(1);
    expectNear(rect("Canvas/Mask/Map/PlayerIcon").anchoredPosition(), player, "zero scale");
    // The scale is restored first, so the view area is the sole degenerate value in this stage.
    map().terrainScale = {500, 500};
    rect("Canvas/Mask/View").setSizeDelta({0, 0});
    w.frames(1);
    expectNear(rect("Canvas/Mask/View/Icon1").anchoredPosition(), icon, "zero view area");
    // A NaN fails ordinary comparisons such as "width <= 0", so it needs a check of its own. Left
    // unnoticed it would enter the map's position and stay there for later frames.
    rect("Canvas/Mask/Map").setSizeDelta({std::nanf(""), 1000});
    w.frames(1);
    EXPECT_TRUE(std::isfinite(rect("Canvas/Mask/Map").anchoredPosition().x));
}

// Map size and terrain scale differ per axis but both give a factor of 2 (400 / 200 and 800 /
// 400), so mixing up width and height would change the results. The second target entry lacks a
// transform and the third an icon.
const char* kSimple = R"(
scene: Simple
objects:
  - {name: Player, position: [100, 4, -50], rotation: [0, 90, 0]}
  - {name: T1, position: [-200, 0, 200], rotation: [0, 30, 0]}
  - name: Canvas
    components: [Canvas]
    children:
      - name: Map
        components:
          - RectTransform: {sizeDelta: [400, 800]}
          - SimpleMiniMap:
              playerIcon: Canvas/Map/P
              player: Player
              targets: [{transform: T1, icon: Canvas/Map/A}, {icon: Canvas/Map/B}, {transform: T1}]
              terrainScale: [200, 400]
        children:
          - {name: P, components: [RectTransform: {}, Image: {}]}
          - {name: A, components: [RectTransform: {}, Image: {}]}
          - {name: B, components: [RectTransform: {anchoredPosition: [3, 3]}, Image: {}]}
)";

// Returns a changed copy, so the shared scene text stays intact. Only the first occurrence is
// replaced, and a text that does not contain it makes replace throw.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

// The map stands still here, so the icons are set straight from the world position: the player at
// (100, -50) goes to (200, -100). The entry without an icon must pass without a crash.
TEST(SimpleMiniMapTest, IconsArePlacedOnTheFixedMapAndMissingEntriesSkipped) {
    TestWorld w;
    w.loadYaml(kSimple);
    w.frames(1);
    auto r = [&](const char* p) { return RectTransform::of(*w->resolvePath(p)); };
    expectNear(r("Canvas/Map/P")->anchoredPosition(), {200, -100}, "player");
    EXPECT_NEAR(mathf::deltaAngle(0, r("Canvas/Map/P")->localEulerAngles().z), -90.0f, 1e-3f);
    // The picture reaches just 200 to either side, so x = -400 lies outside it: this map does not
    // pin its targets to an edge.
    expectNear(r("Canvas/Map/A")->anchoredPosition(), {-400, 400}, "target");
    EXPECT_NEAR(mathf::deltaAngle(0, r("Canvas/Map/A")->localEulerAngles().z), -30.0f, 1e-3f);
    expectNear(r("Canvas/Map/B")->anchoredPosition(), {3, 3}, "no transform: skipped");
    EXPECT_NEAR(mathf::deltaAngle(0, r("Canvas/Map")->localEulerAngles().z), 0.0f, 1e-5f) << "never turns";
    expectNear(r("Canvas/Map")->anchoredPosition(), {0, 0}, "never scrolls");
}

// Both checks are needed: the load refuses a zero in the scene file, while the update must cope
// with one written afterwards.
TEST(SimpleMiniMapTest, ZeroSizesAreRefusedAtLoadAndLeaveTheIconsAtRunTime) {
    struct Case {
        std::string text;
        const char* mentions;
    } cases[] = {
        {replaced(kSimple, "terrainScale: [200, 400]", "terrainScale: [0, 400]"),
         "SimpleMiniMap.terrainScale"},
        {replaced(kSimple, "sizeDelta: [400, 800]", "sizeDelta: [400, 0]"), "map picture"},
    };
    for (const Case& c : cases) {
        TestWorld fresh;
        auto err = fresh.tryLoadYaml(c.text);
        ASSERT_TRUE(err) << c.mentions;
        EXPECT_NE(err->find(c.mentions), std::string::npos) << *err;
    }
    TestWorld w;
    w.loadYaml(kSimple);
    w.frames(1);
    auto* map = w->resolvePath("Canvas/Map")->getComponent<SimpleMiniMap>();
    // Only the z scale is zero, and the icon still keeps both coordinates instead of moving to x =
    // 40.
    map->terrainScale = {200, 0};
    w->resolvePath("Player")->transform().setPosition({20, 0, 20});
    w.frames(1);
    expectNear(RectTransform::of(*w->resolvePath("Canvas/Map/P"))->anchoredPosition(), {200, -100},
               "zero scale at run time: the icon stays");
}

// The return value tells whether the area was usable, not whether the point was moved: it is false
// for a zero or NaN size and true for a point that already lies inside.
TEST(PinTest, ADegenerateViewAreaLeavesThePointAlone) {
    Vector2 q{5, 5};
    EXPECT_FALSE(game::pinToViewArea(q, {0, 100}, false));
    // The circle's radius comes from the width alone, yet a NaN height is refused as well.
    EXPECT_FALSE(game::pinToViewArea(q, {200, std::nanf("")}, true));
    expectNear(q, {5, 5}, "untouched");
    // The centre has length 0, so shortening it to the radius would divide by zero; it lies inside
    // the circle and must come back unchanged.
    Vector2 zero{0, 0};
    EXPECT_TRUE(game::pinToViewArea(zero, {200, 100}, true));
    expectNear(zero, {0, 0}, "the centre stays");
}

}  // namespace
