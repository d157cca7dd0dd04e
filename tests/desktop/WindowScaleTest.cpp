// The UI in windows of other sizes (run under Xvfb by run_xvfb.sh): the window is resized by SDL as
// a player would, and each picture is compared with the 1280x720 one. The pictures are compared as
// grids of cell averages over the same part of the layout (the whole screen at 16:9 sizes, an
// element's box otherwise): text and edges rasterised at another pixel size move by a pixel or two
// and are smoothed away in a cell, while a cut, shifted or wrongly scaled element changes whole
// cells. No reference images are stored: the 1280x720 picture of the same build is the reference.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "desktop/DesktopApp.h"
#include "desktop/Font.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "tests/desktop/DesktopSupport.h"

using desktop_test::Box;
using desktop_test::boxOf;
using desktop_test::Picture;
using desktop_test::WindowFixture;
using platform::Color;

namespace {

class WindowScale : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!desktop::displayAvailable())
            GTEST_SKIP() << "no X server (DISPLAY is not set): run under run_xvfb.sh";
    }
};

// The average colours of an nx by ny grid over a box of the picture.
std::vector<Color> cells(const Picture& p, Box b, int nx, int ny) {
    std::vector<Color> out;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int x0 = static_cast<int>(std::lround(b.x + b.w * i / nx));
            const int x1 = static_cast<int>(std::lround(b.x + b.w * (i + 1) / nx));
            const int y0 = static_cast<int>(std::lround(b.y + b.h * j / ny));
            const int y1 = static_cast<int>(std::lround(b.y + b.h * (j + 1) / ny));
            Color sum{0, 0, 0, 0};
            int n = 0;
            for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
                for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x, ++n) {
                    const Color c = p.at(x, y);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, 1};
                }
            out.push_back(n ? Color{sum.r / n, sum.g / n, sum.b / n, 1} : Color{-1, -1, -1, 1});
        }
    return out;
}

struct Likeness {
    float mean = 1;    // mean absolute difference of the cells' channels
    float within = 0;  // share of cells whose channels all lie within the tolerance
};

// How alike two boxes of two pictures are, cell by cell.
Likeness compare(const Picture& a, Box boxA, const Picture& b, Box boxB, int nx, int ny, float tol = 0.1f) {
    const std::vector<Color> ca = cells(a, boxA, nx, ny), cb = cells(b, boxB, nx, ny);
    Likeness l{0, 0};
    for (size_t i = 0; i < ca.size(); ++i) {
        const float dr = std::fabs(ca[i].r - cb[i].r), dg = std::fabs(ca[i].g - cb[i].g),
                    db = std::fabs(ca[i].b - cb[i].b);
        l.mean += (dr + dg + db) / 3;
        if (dr <= tol && dg <= tol && db <= tol) l.within += 1;
    }
    l.mean /= ca.size();
    l.within /= ca.size();
    return l;
}

Box whole(const Picture& p) {
    return {0, 0, static_cast<float>(p.width), static_cast<float>(p.height)};
}

// Resizes the window through SDL and runs frames until the app has taken the new size.
void resize(WindowFixture& f, int width, int height) {
    SDL_SetWindowSize(f.app->window(), width, height);
    for (int i = 0; i < 60 && (f.app->width() != width || f.app->height() != height); ++i) f.frames(1);
    ASSERT_EQ(f.app->width(), width);
    ASSERT_EQ(f.app->height(), height);
}

// A window on `scene` settled at 1280x720, with the game's time stopped so that nothing moves
// between pictures.
std::unique_ptr<WindowFixture> settled(const std::string& scene) {
    auto f = std::make_unique<WindowFixture>(scene);
    if (!f->startError.empty()) return f;
    // The pointer in the top-left corner, where it hovers over no button (a hovered one is tinted).
    SDL_WarpMouseInWindow(f->app->window(), 1, 1);
    f->frames(40);
    platform::Time::setTimeScale(0.0f);
    f->frames(2);
    return f;
}

const char* const kScreens[] = {"SampleScene", "MainMenu", "Menu", "WeaponStore"};

}  // namespace

TEST_F(WindowScale, Every16By9WindowShowsTheSameScreen) {
    for (const char* scene : kScreens) {
        auto f = settled(scene);
        ASSERT_EQ(f->startError, "") << scene;
        const Picture reference = f->shoot();
        ASSERT_EQ(reference.width, 1280) << scene;
        for (const auto [width, height] : {std::pair{800, 450}, {1920, 1080}, {2560, 1440}}) {
            resize(*f, width, height);
            const Picture p = f->shoot();
            ASSERT_EQ(p.width, width) << scene;
            const Likeness l = compare(p, whole(p), reference, whole(reference), 128, 72);
            EXPECT_LT(l.mean, 0.01f) << scene << " at " << width << "x" << height;
            EXPECT_GT(l.within, 0.98f) << scene << " at " << width << "x" << height;
        }
    }
}

// An ultra-wide window keeps the reference height's scale: every element keeps its look and its
// size in proportion to the height, corner elements move out to the corners, nothing is cut, and
// the centred home screen is the 1280x720 picture in the middle.
TEST_F(WindowScale, AnUltraWideWindowWidensTheScreenAndKeepsEveryElement) {
    struct Screen {
        const char* scene;
        std::vector<std::string> elements;
    };
    const Screen screens[] = {
        {"SampleScene", {"Canvas/Home/Title", "Canvas/Home/RacingGame", "Canvas/Home/CrimeGame"}},
        {"MainMenu", {"Canvas/Main/Title", "Canvas/Main/Footer/Garage", "Canvas/Main/Footer/Play"}},
        {"WeaponStore",
         {"Canvas/Store/Title", "Canvas/Store/Exit", "Canvas/Store/GetCash", "Canvas/Store/Name1",
          "Canvas/Store/Name4"}},
    };
    const int width = 2560, height = 1080;
    const float k = height / 720.0f;
    for (const Screen& s : screens) {
        auto f = settled(s.scene);
        ASSERT_EQ(f->startError, "") << s.scene;
        const Picture reference = f->shoot();
        std::vector<Box> before;
        for (const std::string& e : s.elements) before.push_back(boxOf(e));
        resize(*f, width, height);
        const Picture p = f->shoot();
        ASSERT_EQ(p.width, width);
        for (size_t i = 0; i < s.elements.size(); ++i) {
            const Box b = boxOf(s.elements[i]);
            ASSERT_GT(before[i].w, 0) << s.elements[i];
            EXPECT_NEAR(b.w, before[i].w * k, 0.5f) << s.elements[i];
            EXPECT_NEAR(b.h, before[i].h * k, 0.5f) << s.elements[i];
            EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.w <= width && b.y + b.h <= height) << s.elements[i];
            const Likeness l = compare(p, b, reference, before[i], 16, 8);
            EXPECT_LT(l.mean, 0.03f) << s.scene << " " << s.elements[i];
            EXPECT_GT(l.within, 0.9f) << s.scene << " " << s.elements[i];
        }
        if (std::string(s.scene) == "SampleScene") {
            const Likeness l =
                compare(p, {(width - 1920) / 2.0f, 0, 1920, 1080}, reference, whole(reference), 128, 72);
            EXPECT_LT(l.mean, 0.01f);
            EXPECT_GT(l.within, 0.98f);
        }
    }
}

// A resize lays the UI out at once: in a window paused by focus loss (no frame of the game runs)
// the picture after the resize already shows the new layout; and fullscreen (F11) fills the
// display with the same screen.
TEST_F(WindowScale, ResizeAndFullscreenLayTheUiOutAtOnce) {
    auto f = settled("MainMenu");
    ASSERT_EQ(f->startError, "");
    const Picture reference = f->shoot();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(f->app->window());
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    f->frames(1);
    ASSERT_TRUE(f->app->paused());
    const double t = f->app->world().timeState().unscaledTime;
    resize(*f, 1920, 1080);
    const Picture paused = f->shoot();
    EXPECT_EQ(f->app->world().timeState().unscaledTime, t);
    Likeness l = compare(paused, whole(paused), reference, whole(reference), 128, 72);
    EXPECT_LT(l.mean, 0.01f);
    EXPECT_GT(l.within, 0.98f);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    resize(*f, 1280, 720);

    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(f->app->window()), &display), 0);
    auto pressF11 = [&] {
        SDL_Event k{};
        k.type = SDL_KEYDOWN;
        k.key.windowID = SDL_GetWindowID(f->app->window());
        k.key.keysym.sym = SDLK_F11;
        k.key.keysym.scancode = SDL_SCANCODE_F11;
        SDL_PushEvent(&k);
        k.type = SDL_KEYUP;
        SDL_PushEvent(&k);
    };
    pressF11();
    for (int i = 0; i < 60 && f->app->width() != display.w; ++i) f->frames(1);
    ASSERT_EQ(f->app->width(), display.w);
    ASSERT_EQ(f->app->height(), display.h);
    const auto* canvas = f->app->world().find("Canvas")->getComponent<platform::Canvas>();
    const float k = std::min(display.w / 1280.0f, display.h / 720.0f);
    EXPECT_NEAR(canvas->effectiveScale(), k, 1e-5f);
    const Box footer = boxOf("Canvas/Main/Footer/Garage");
    EXPECT_NEAR(footer.w, 260 * k, 0.5f);
    const Picture full = f->shoot();
    ASSERT_EQ(full.width, display.w);
    const float w = 1280 * k, h = 720 * k;
    l = compare(full, {(display.w - w) / 2, (display.h - h) / 2, w, h}, reference, whole(reference), 128, 72);
    EXPECT_LT(l.mean, 0.01f);
    EXPECT_GT(l.within, 0.98f);
}

// Texts are drawn at the pixel size the window gives them; the atlases of sizes no longer used go.
TEST_F(WindowScale, FontAtlasesOfSizesNoLongerUsedAreDropped) {
    WindowFixture f("SampleScene");  // for its GL context
    ASSERT_EQ(f.startError, "");
    desktop::Font font(desktop::Font::defaultFile());
    if (!font.ok()) GTEST_SKIP() << "no font file installed";
    ASSERT_NE(font.atlas(20), 0u);
    ASSERT_NE(font.atlas(30), 0u);
    for (int i = 0; i < 3; ++i) {
        font.forgetUnused(2);
        font.atlas(30);
    }
    EXPECT_EQ(font.atlasCount(), 1u);
    EXPECT_NE(font.atlas(30), 0u);
}
