// The objective marker's edge arrow: hidden while the point is on the screen; otherwise on the
// rectangle `margin` in from the edge, toward the point (mirrored when it is behind the camera).
#include <gtest/gtest.h>

#include "game/hud/ObjectiveMarker.h"

using platform::Vector2;
using platform::Vector3;

TEST(ObjectiveMarkerTest, TheEdgeArrowPointsFromTheCentreTowardThePoint) {
    const Vector2 screen{1280, 720};
    struct Case {
        const char* where;
        Vector3 seen;
        bool shown;
        Vector2 at;
        float angle;
    };
    const Case cases[] = {
        {"on the screen", {100, 100, 5}, false, {}, 0},
        {"on the very edge", {1280, 720, 5}, false, {}, 0},
        {"far right", {3000, 360, 5}, true, {1240, 360}, 0},
        {"far left", {-500, 360, 5}, true, {40, 360}, 180},
        {"above", {640, 2000, 5}, true, {640, 680}, 90},
        {"below and right, the bottom edge first",
         {1000, -2000, 5},
         true,
         {640 + 360 * 320 / 2360.0f, 40},
         -81.33f},
        {"behind, seen up: mirrored down", {640, 800, -5}, true, {640, 40}, -90},
        {"behind at the centre: down", {640, 360, -5}, true, {640, 40}, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Vector2 at{-1, -1};
        float angle = 999;
        ASSERT_EQ(game::edgeArrow(c.seen, screen, 40, at, angle), c.shown);
        if (!c.shown) continue;
        EXPECT_NEAR(at.x, c.at.x, 0.01f);
        EXPECT_NEAR(at.y, c.at.y, 0.01f);
        EXPECT_NEAR(angle, c.angle, 0.01f);
    }
}
