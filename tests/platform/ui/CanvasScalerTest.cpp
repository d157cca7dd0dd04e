// A canvas scaler sets a root canvas's scale from the screen size; layout, hit tests and
// screen-to-local conversion all follow it, and a resized screen is picked up by the next layout.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/UiSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectUtility.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;
using Mode = CanvasScaler::ScaleMode;
using Match = CanvasScaler::ScreenMatchMode;

TEST(CanvasScaler, ScaleForTheScreen) {
    struct Case {
        Mode mode;
        Match match;
        float weight;
        Vector2 screen;
        float scale;
    };
    const Case cases[] = {
        {Mode::ConstantPixelSize, Match::MatchWidthOrHeight, 1, {2560, 1440}, 1.25f},  // scaleFactor
        {Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0.5f, {1280, 720}, 1},
        {Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 1, {800, 450}, 0.625f},
        {Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0, {1920, 1080}, 1.5f},
        {Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0.3f, {2560, 1440}, 2},
        // An ultra-wide screen: by width, by height, half way in log space.
        {Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0, {2560, 1080}, 2},
        {Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 1, {2560, 1080}, 1.5f},
        {Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0.5f, {2560, 1080}, std::sqrt(3.0f)},
        {Mode::ScaleWithScreenSize, Match::Expand, 0, {2560, 1080}, 1.5f},
        {Mode::ScaleWithScreenSize, Match::Expand, 0, {1024, 768}, 0.8f},
        {Mode::ScaleWithScreenSize, Match::Shrink, 1, {2560, 1080}, 2},
        {Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 1, {0, 720}, 1},  // no screen yet
    };
    for (const Case& c : cases) {
        CanvasScaler s;
        s.uiScaleMode = c.mode;
        s.scaleFactor = 1.25f;
        s.referenceResolution = {1280, 720};
        s.screenMatchMode = c.match;
        s.matchWidthOrHeight = c.weight;
        EXPECT_FLOAT_EQ(s.scaleFor(c.screen), c.scale) << toString(c.screen) << " weight " << c.weight;
    }
}

TEST(CanvasScaler, ContentOutOfRangeIsRefused) {
    TestWorld w;
    for (const char* fields :
         {"{matchWidthOrHeight: 1.5}", "{referenceResolution: [0, 720]}", "{scaleFactor: -1}"}) {
        auto err = w.tryLoadYaml(
            std::string("objects:\n  - name: C\n    components: [Canvas, CanvasScaler: ") + fields + "]\n");
        ASSERT_TRUE(err) << fields;
        EXPECT_NE(err->find("CanvasScaler."), std::string::npos) << *err;
    }
}

// A canvas made for 1280x720, matched by height, on a 1920x1080 screen and then on an ultra-wide
// one: the elements are 1.5 times as big, corner anchors go to the screen's corners, a press where
// the button shows clicks it and a screen point comes back in the canvas's units.
TEST(CanvasScaler, LayoutHitTestsAndScreenPointsFollowTheScreen) {
    TestWorld w;
    w->setScreenSize(1920, 1080);
    w.loadYaml(R"(
objects:
  - name: Canvas
    components:
      - Canvas
      - CanvasScaler: {uiScaleMode: ScaleWithScreenSize, referenceResolution: [1280, 720], matchWidthOrHeight: 1}
    children:
      - name: Corner
        components:
          - RectTransform: {anchorMin: [1, 0], anchorMax: [1, 0], pivot: [1, 0], anchoredPosition: [-40, 40], sizeDelta: [200, 80]}
          - Image: {}
          - Button: {}
)");
    w.frames(1);
    const RectTransform& corner = *RectTransform::of(w.at("Canvas/Corner"));
    auto box = [&] {
        const auto c = corner.worldCorners();
        return Rect::minMaxRect(c[0].x, c[0].y, c[2].x, c[2].y);
    };
    EXPECT_EQ(w.get<Canvas>("Canvas").size(), (Vector2{1280, 720}));
    EXPECT_EQ(box(), Rect::minMaxRect(1920 - 360, 60, 1920 - 60, 180));

    auto* ui = engine::uiSystem(w.world());
    EXPECT_EQ(ui->press({1920 - 61, 61}), w.at("Canvas/Corner").getComponent<Button>());
    EXPECT_EQ(ui->press({1920 - 59, 61}), nullptr);
    Vector2 local;
    ASSERT_TRUE(RectUtility::screenPointToLocalPointInRectangle(corner, {1920 - 60, 180}, nullptr, local));
    EXPECT_NEAR(local.x, 0, 1e-3f);
    EXPECT_NEAR(local.y, 80, 1e-3f);

    // Resized: the next frame's layout takes the new size (by height: the same scale, a wider canvas).
    w->setScreenSize(2560, 1080);
    w.frames(1);
    EXPECT_NEAR(w.get<Canvas>("Canvas").size().x, 2560 / 1.5f, 1e-3f);
    const Rect wide = box();
    EXPECT_NEAR(wide.xMax(), 2560 - 60, 1e-3f);
    EXPECT_NEAR(wide.width, 300, 1e-3f);
    EXPECT_EQ(ui->press({2560 - 61, 61}), w.at("Canvas/Corner").getComponent<Button>());

    // Switched off, the canvas is laid out in screen pixels again.
    w.at("Canvas").getComponent<CanvasScaler>()->setEnabled(false);
    w.frames(1);
    EXPECT_EQ(box(), Rect::minMaxRect(2560 - 240, 40, 2560 - 40, 120));
}
