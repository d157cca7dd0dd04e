// The window's drawing arithmetic without a window: what each quality level does to the picture,
// and which spheres a view's frustum keeps.
#include <gtest/gtest.h>

#include "desktop/Frustum.h"
#include "desktop/Gl.h"
#include "desktop/RenderQuality.h"

namespace {

using desktop::RenderQuality;
using desktop::TextureFiltering;
using platform::Vector3;

TEST(RenderQuality, EachLevelDrawsMoreThanTheOneBelow) {
    const RenderQuality low = RenderQuality::forLevel(0), medium = RenderQuality::forLevel(1),
                        high = RenderQuality::forLevel(2);
    EXPECT_EQ(low.shadowMapSize, 0);
    EXPECT_GT(medium.shadowMapSize, 0);
    EXPECT_GT(high.shadowMapSize, medium.shadowMapSize);
    EXPECT_LT(low.drawDistance, medium.drawDistance);
    EXPECT_LT(medium.drawDistance, high.drawDistance);
    EXPECT_FALSE(low.smoothEdges);
    EXPECT_FALSE(medium.smoothEdges);
    EXPECT_TRUE(high.smoothEdges);
    EXPECT_EQ(low.filtering, TextureFiltering::Bilinear);
    EXPECT_EQ(medium.filtering, TextureFiltering::Mipmapped);
    EXPECT_EQ(high.filtering, TextureFiltering::Trilinear);
    // A level outside 0..2 draws as the nearest one.
    EXPECT_EQ(RenderQuality::forLevel(-3).shadowMapSize, low.shadowMapSize);
    EXPECT_EQ(RenderQuality::forLevel(7).drawDistance, high.drawDistance);
}

// A sun's box looking straight down at the origin: 10 m either side across, 20 m either side
// along the light.
TEST(Frustum, KeepsTheSpheresThatReachIntoTheBox) {
    const desktop::Frustum box(desktop::orthoAlong({0, -1, 0}, {0, 0, 0}, 10.0f, 20.0f, 0));
    struct Case {
        Vector3 centre;
        float radius;
        bool seen;
    } cases[] = {
        {{0, 0, 0}, 0.1f, true},     {{9.9f, 0, 0}, 0.1f, true},    {{10.5f, 0, 0}, 0.1f, false},
        {{10.5f, 0, 0}, 1.0f, true}, {{0, 0, -10.5f}, 0.4f, false}, {{0, 0, -10.5f}, 0.6f, true},
        {{0, 19.0f, 0}, 0.5f, true}, {{0, 21.0f, 0}, 0.5f, false},  {{0, -21.0f, 0}, 2.0f, true},
        {{30, 30, 30}, 1.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(box.sees(c.centre, c.radius), c.seen)
            << "sphere at " << c.centre.x << ", " << c.centre.y << ", " << c.centre.z << " r " << c.radius;
}

// Snapping the box to whole texels moves it by less than one texel, and two centres within the
// same texel give the same box (shadows hold still while the camera creeps).
TEST(Frustum, TheSunsBoxSnapsToWholeTexels) {
    const float texel = 2.0f * 10.0f / 100.0f;  // 100 texels over 20 m
    const desktop::Mat4 a = desktop::orthoAlong({0, -1, 0}, {1.01f, 0, 2.01f}, 10.0f, 20.0f, 100);
    const desktop::Mat4 b = desktop::orthoAlong({0, -1, 0}, {1.02f, 0, 2.03f}, 10.0f, 20.0f, 100);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(a.m[i], b.m[i]);
    const desktop::Mat4 exact = desktop::orthoAlong({0, -1, 0}, {1.01f, 0, 2.01f}, 10.0f, 20.0f, 0);
    // Translation in box units (1 = 10 m): the snapped one is off by under a texel.
    EXPECT_LT(std::abs(a.m[12] - exact.m[12]) * 10.0f, texel);
    EXPECT_LT(std::abs(a.m[13] - exact.m[13]) * 10.0f, texel);
}

}  // namespace
