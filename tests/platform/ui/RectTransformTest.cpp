// Rect layout and screen-to-local conversion against values worked out by hand.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectUtility.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::sourcePath;
using testing_support::TestWorld;

namespace {

constexpr float kEps = 1e-3f;

RectTransform& rectAt(const std::string& path) {
    GameObject* o = find(path);
    EXPECT_NE(o, nullptr) << path;
    RectTransform* r = RectTransform::of(*o);
    EXPECT_NE(r, nullptr) << path;
    return *r;
}

Vector2 xy(const Vector3& v) {
    return {v.x, v.y};
}

void expectNear(Vector2 seen, Vector2 want, const std::string& what) {
    EXPECT_TRUE(approxEqual(seen, want, kEps)) << what << ": saw " << seen << ", want " << want;
}

class RectLayout : public ::testing::Test {
  protected:
    void SetUp() override {
        auto err = w->loadSceneFile(sourcePath("tests/fixtures/ui/layout.yaml"));
        ASSERT_FALSE(err) << *err;
    }
    TestWorld w;
};

}  // namespace

// Canvas 1280x720, centre (640, 360).
// Panel: stretched with a margin; size (1280 - 40, 720 - 20), pivot at (10, 5) from the centre.
// Badge: top-right corner of the panel, pivot (1, 1), 10 px in: pivot at the panel's (610, 340).
// Dial: (740, 360), turned 90 degrees and doubled; its needle stands on the dial's top edge,
// which the turn puts on the left: the needle's foot is 2 x 100 left of the dial's centre.
TEST_F(RectLayout, ElementsSitWhereTheirParentsRectsPutThem) {
    struct Case {
        const char* path;
        Vector2 size, pivotWorld, bottomLeft, topRight;
    } cases[] = {
        {"Canvas", {1280, 720}, {640, 360}, {0, 0}, {1280, 720}},
        {"Canvas/Panel", {1240, 700}, {650, 365}, {30, 15}, {1270, 715}},
        {"Canvas/Panel/Badge", {200, 100}, {1260, 705}, {1060, 605}, {1260, 705}},
        {"Canvas/Dial", {200, 200}, {740, 360}, {940, 160}, {540, 560}},
        // Needle rect (-5, 0)..(5, 50) at dial-local (0, 100): corners turn by 90 and double.
        {"Canvas/Dial/Needle", {10, 50}, {540, 360}, {540, 350}, {440, 370}},
    };
    for (const auto& c : cases) {
        RectTransform& r = rectAt(c.path);
        expectNear(r.size(), c.size, std::string(c.path) + " size");
        expectNear(xy(r.gameObject().transform().position()), c.pivotWorld,
                   std::string(c.path) + " position");
        const auto corners = r.worldCorners();
        expectNear(xy(corners[0]), c.bottomLeft, std::string(c.path) + " bottom-left");
        expectNear(xy(corners[2]), c.topRight, std::string(c.path) + " top-right");
    }
    EXPECT_NEAR(rectAt("Canvas/Dial/Needle").eulerAngles().z, 90.0f, kEps);
    EXPECT_NEAR(rectAt("Canvas/Dial/Needle").gameObject().transform().lossyScale().x, 2.0f, kEps);
}

TEST_F(RectLayout, ScreenPointsConvertIntoTurnedAndScaledElements) {
    struct Case {
        const char* path;
        Vector2 screen, local;
        bool inside;
    } cases[] = {
        {"Canvas", {0, 0}, {-640, -360}, true},
        {"Canvas/Panel", {650, 365}, {0, 0}, true},
        {"Canvas/Panel", {20, 15}, {-630, -350}, false},
        {"Canvas/Panel/Badge", {1160, 655}, {-100, -50}, true},
        // (450, 362): dial-local (-290, 2) turned back (2, 290), halved (1, 145), minus the
        // needle's place (0, 100).
        {"Canvas/Dial/Needle", {450, 362}, {1, 45}, true},
        {"Canvas/Dial/Needle", {445, 380}, {10, 47.5f}, false},
        {"Canvas/Dial", {740, 460}, {50, 0}, true},
    };
    for (const auto& c : cases) {
        RectTransform& r = rectAt(c.path);
        Vector2 local{999, 999};
        ASSERT_TRUE(RectUtility::screenPointToLocalPointInRectangle(r, c.screen, nullptr, local)) << c.path;
        expectNear(local, c.local, std::string(c.path) + " at " + toString(c.screen));
        EXPECT_EQ(RectUtility::rectangleContainsScreenPoint(r, c.screen), c.inside) << c.path;
    }
}

TEST_F(RectLayout, AnElementTurnedEdgeOnHasNoLocalPoint) {
    RectTransform& r = rectAt("Canvas/Panel/Badge");
    r.setLocalEulerAngles({0, 90, 0});
    Vector2 local{7, 7};
    EXPECT_FALSE(RectUtility::screenPointToLocalPointInRectangle(r, {1160, 655}, nullptr, local));
    EXPECT_EQ(local, (Vector2{7, 7}));
    // Tilted but not edge-on: the point is found on the element's plane.
    r.setLocalEulerAngles({0, 60, 0});
    ASSERT_TRUE(RectUtility::screenPointToLocalPointInRectangle(r, {1260 - 50, 705}, nullptr, local));
    expectNear(local, {-100, 0}, "tilted");  // seen at 60 degrees, 100 px of the badge show as 50
}

TEST_F(RectLayout, SettersLayOutAtOnceAndChildrenFollowTheirParent) {
    RectTransform& panel = rectAt("Canvas/Panel");
    RectTransform& badge = rectAt("Canvas/Panel/Badge");
    panel.setSizeDelta({-140, -20});  // 100 px narrower: the top-right corner moves 50 px left
    expectNear(xy(badge.position()), {1210, 705}, "badge after the panel shrank");
    panel.setAnchoredPosition({0, 0});
    expectNear(xy(badge.position()), {1200, 700}, "badge after the panel moved");
    // The pivot goes to the bottom-left corner while anchoredPosition keeps it at the anchors'
    // corner, so the rect now starts at the screen's corner.
    panel.setPivot({0, 0});
    expectNear(xy(panel.position()), {0, 0}, "panel pivot");
    expectNear(xy(panel.worldCorners()[2]), {1140, 700}, "panel top-right");
    expectNear(xy(badge.position()), {1130, 690}, "badge after the pivot moved");
    badge.setAnchorMin({0, 0});  // stretched over the panel: the panel's size plus its own
    expectNear(badge.size(), {1340, 800}, "badge size");
}

TEST_F(RectLayout, TransformMovesAndReparentingBecomeTheAnchoredPosition) {
    RectTransform& badge = rectAt("Canvas/Panel/Badge");
    badge.setPosition({1000, 600, 0});
    expectNear(badge.anchoredPosition(), {-270, -115}, "after a world move");
    w.frames(1);  // the frame's layout keeps the moved position
    expectNear(xy(badge.position()), {1000, 600}, "after a frame");

    badge.gameObject().transform().setParent(&find("Canvas")->transform(), true);
    w.frames(1);
    expectNear(xy(badge.position()), {1000, 600}, "after re-parenting");
    // Under the canvas, the badge's anchor is the canvas's top-right corner (640, 360).
    expectNear(badge.anchoredPosition(), {-280, -120}, "anchored under the canvas");
}

// A Transform move places the element in the layout as it stood: when the parent is resized
// before the element is read again, the element still follows its anchors.
TEST(RectLayoutMoves, AMovedElementFollowsItsAnchorsWhenItsParentIsResizedLater) {
    struct Case {
        const char* how;
        std::function<void(RectTransform&)> shrink;  // the panel, 100 px narrower
    } cases[] = {
        {"by the setter",
         [](RectTransform& panel) {
             panel.setSizeDelta({-140, -20});
         }},
        {"by a field write and the frame's layout",
         [](RectTransform& panel) {
             *static_cast<Vector2*>(
                 panel.type().field("sizeDelta")->address(static_cast<Object*>(&panel))) = {-140, -20};
         }},
    };
    for (const Case& c : cases) {
        TestWorld w;
        auto err = w->loadSceneFile(sourcePath("tests/fixtures/ui/layout.yaml"));
        ASSERT_FALSE(err) << *err;
        RectTransform& panel = rectAt("Canvas/Panel");
        RectTransform& badge = rectAt("Canvas/Panel/Badge");
        badge.setPosition({1000, 600, 0});
        c.shrink(panel);
        w.frames(1);
        // The top-right corner moved 50 px left; the badge moves with it.
        expectNear(xy(badge.position()), {950, 600}, c.how);
        expectNear(badge.anchoredPosition(), {-270, -115}, c.how);
    }
}

TEST_F(RectLayout, FieldsWrittenDirectlyAreLaidOutByTheNextFrame) {
    RectTransform& badge = rectAt("Canvas/Panel/Badge");
    const FieldInfo* f = badge.type().field("anchoredPosition");
    ASSERT_NE(f, nullptr);
    *static_cast<Vector2*>(f->address(static_cast<Object*>(&badge))) = {-110, -60};
    w.frames(1);
    expectNear(xy(badge.position()), {1160, 655}, "after a registry write and a frame");
}

TEST(Canvas, ScaleFactorShrinksTheCanvasRectAndScalesItOntoTheScreen) {
    TestWorld w;
    w.loadYaml(R"(
objects:
  - name: Canvas
    components: [Canvas: {scaleFactor: 2}]
    children:
      - name: Corner
        components:
          - RectTransform: {anchorMin: [0, 0], anchorMax: [0, 0], pivot: [0, 0], anchoredPosition: [10, 10], sizeDelta: [100, 50]}
)");
    RectTransform& canvas = rectAt("Canvas");
    RectTransform& corner = rectAt("Canvas/Corner");
    expectNear(canvas.size(), {640, 360}, "canvas size");
    expectNear(xy(corner.worldCorners()[0]), {20, 20}, "corner bottom-left");
    expectNear(xy(corner.worldCorners()[2]), {220, 120}, "corner top-right");
    auto err = w.tryLoadYaml("objects:\n  - name: C\n    components: [Canvas: {scaleFactor: 0}]\n");
    ASSERT_TRUE(err);
    EXPECT_NE(err->find("Canvas.scaleFactor: must be above 0"), std::string::npos) << *err;
}

TEST(Canvas, ElementsOutsideACanvasUseTheirParentsOriginAndAParentRect) {
    TestWorld w;
    GameObject& root = GameObject::create("Root");
    root.transform().setLocalPosition({5, 5, 3});
    GameObject& child = GameObject::create("Child");
    child.transform().setParent(&root.transform(), false);
    child.transform().setLocalPosition({0, 0, 4});
    RectTransform& r = child.addComponent<RectTransform>();
    r.setAnchorMin({0, 0});
    r.setAnchoredPosition({7, 8});
    // No parent rect: anchors collapse at the parent's origin, z is kept.
    EXPECT_EQ(child.transform().localPosition(), (Vector3{7, 8, 4}));
    EXPECT_EQ(r.size(), (Vector2{100, 100}));
    EXPECT_EQ(r.rect(), (Rect{-50, -50, 100, 100}));
}

TEST(Canvas, TheCanvasRectIsTheScreen) {
    engine::WorldOptions o;
    o.content = engine::Content::empty(sourcePath("tests/fixtures"));
    o.screenWidth = 1920;
    o.screenHeight = 1080;
    engine::World world(std::move(o));
    auto err = world.loadSceneDocument(engine::yaml::parse(R"(
objects:
  - name: Canvas
    components: [Canvas]
    children:
      - name: Fill
        components: [RectTransform: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}]
)",
                                                           "screen.yaml"));
    ASSERT_FALSE(err) << *err;
    RectTransform& fill = rectAt("Canvas/Fill");
    expectNear(xy(fill.worldCorners()[0]), {0, 0}, "bottom-left");
    expectNear(xy(fill.worldCorners()[2]), {1920, 1080}, "top-right");
    expectNear(xy(rectAt("Canvas").position()), {960, 540}, "canvas centre");
}
