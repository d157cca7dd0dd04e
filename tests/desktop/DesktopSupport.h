#pragma once
// Helpers of the desktop tests: a window app on the shipped content, pictures read back from the
// game's own screen captures, and regions of them.
#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/DesktopApp.h"
#include "engine/Content.h"
#include "engine/HeadlessServices.h"
#include "engine/MemoryStore.h"
#include "engine/render/HeadlessRender.h"
#include "platform/math/Color.h"
#include "platform/render/ScreenCapture.h"
#include "platform/ui/RectTransform.h"
#include "support/LapDriver.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

namespace desktop_test {

// A PNG read back, addressed like the screen: pixels, origin bottom-left.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // top row first, as stored

    static Picture read(const std::string& file) {
        Picture p;
        int n = 0;
        unsigned char* d = stbi_load(file.c_str(), &p.width, &p.height, &n, 4);
        if (d) {
            p.rgba.assign(d, d + static_cast<size_t>(p.width) * p.height * 4);
            stbi_image_free(d);
        }
        return p;
    }
    platform::Color at(int x, int y) const {
        const unsigned char* q = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
        return {q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f, 1.0f};
    }
    // Share of the pixels of a screen box (bottom-left x, y, width, height) within `tol` of `c`.
    float share(float x, float y, float w, float h, platform::Color c, float tol = 0.08f) const {
        return shareWhere(x, y, w, h, [&](platform::Color p) {
            return std::abs(p.r - c.r) <= tol && std::abs(p.g - c.g) <= tol && std::abs(p.b - c.b) <= tol;
        });
    }
    // Share of the pixels of a screen box that `test` accepts.
    template <class F>
    float shareWhere(float x, float y, float w, float h, F test) const {
        int hit = 0, all = 0;
        for (int py = static_cast<int>(y); py < static_cast<int>(y + h); ++py)
            for (int px = static_cast<int>(x); px < static_cast<int>(x + w); ++px) {
                if (px < 0 || py < 0 || px >= width || py >= height) continue;
                const platform::Color p = at(px, py);
                ++all;
                if (test(p)) ++hit;
            }
        return all ? static_cast<float>(hit) / all : 0.0f;
    }
};

// The screen box of a UI element (its rect's corners, as the layout placed them).
struct Box {
    float x, y, w, h;
};
inline Box boxOf(const std::string& path) {
    platform::GameObject* o = platform::Runtime::current()->find(path);
    if (!o || !platform::RectTransform::of(*o)) return {0, 0, 0, 0};
    const auto c = platform::RectTransform::of(*o)->worldCorners();
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

class WindowFixture {
  public:
    // `prefs`: whole-number progress keys in the store before the first scene loads.
    // `tweak` changes the world's and the app's options before the app is made.
    explicit WindowFixture(
        const std::string& scene, bool sound = false,
        const std::vector<std::pair<std::string, int>>& prefs = {},
        const std::function<void(engine::WorldOptions&, desktop::DesktopOptions&)>& tweak = {}) {
        engine::WorldOptions w;
        w.content = engine::Content::load(testing_support::sourcePath("content"));
        auto store = std::make_unique<engine::MemoryStore>();
        for (const auto& [key, value] : prefs) store->setInt(key, value);
        w.store = std::move(store);
        w.seed = 7;
        desktop::DesktopOptions o;
        o.scene = scene;
        o.fixedFrame = 1.0f / 60.0f;
        o.settingsPath = dir.file("settings.yaml");
        o.screenshotDir = dir.file("shots");
        o.saveSettings = false;
        o.sound = sound;
        o.seed = w.seed;
        if (tweak) tweak(w, o);
        app = std::make_unique<desktop::DesktopApp>(std::move(w), o);
        startError = app->start();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app->step();
    }
    // A picture through the game's own screen capture.
    Picture shoot(int superSize = 1) {
        const size_t before = app->screenshots().size();
        platform::ScreenCapture::captureScreenshot("shot.png", superSize);
        app->step();
        if (app->screenshots().size() == before) return {};
        // STREETLINE_KEEP_SHOTS=DIR keeps a copy of every picture (to look at them).
        if (const char* keep = std::getenv("STREETLINE_KEEP_SHOTS"); keep && *keep) {
            std::error_code ec;
            std::filesystem::create_directories(keep, ec);
            std::string name = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                               "-" + app->world().activeSceneName() +
                               (superSize > 1 ? "-x" + std::to_string(superSize) : "");
            // A test's later pictures of the same scene are numbered from 2.
            static std::map<std::string, int> taken;
            if (const int n = ++taken[name]; n > 1) name += "-" + std::to_string(n);
            std::filesystem::copy_file(app->screenshots().back(), std::string(keep) + "/" + name + ".png",
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
        return Picture::read(app->screenshots().back());
    }
    // A left click at a screen point (pixels, bottom-left origin), as the window gets it.
    void click(float x, float y) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.windowID = SDL_GetWindowID(app->window());
        e.button.x = static_cast<int>(x);
        e.button.y = static_cast<int>(app->height() - y);
        SDL_PushEvent(&e);
        frames(1);
        e.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&e);
        frames(1);
    }

    testing_support::TempDir dir;
    std::unique_ptr<desktop::DesktopApp> app;
    std::string startError;
};

// The lowest graphics quality, for a test of play rather than of the picture: its frames draw
// fastest (the game reads nothing of the level).
inline void drawAtLowQuality(WindowFixture& f) {
    engine::headlessRender(f.app->world())->setQualityLevel(0, true);
}

// A key going down or up, as the window gets it (it acts in the next frame).
inline void key(WindowFixture& f, bool down, SDL_Keycode k) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(f.app->window());
    e.key.keysym.sym = k;
    SDL_PushEvent(&e);
}

// A left click in the middle of a UI element.
inline void clickOn(WindowFixture& f, const std::string& path) {
    const auto b = boxOf(path);
    ASSERT_GT(b.w, 0.0f) << path;
    f.click(b.x + b.w / 2, b.y + b.h / 2);
}

// An object by its path, switched off or not.
inline platform::GameObject* find(const std::string& path) {
    const auto slash = path.find('/');
    platform::GameObject* root = platform::Runtime::current()->find(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    platform::Transform* t = root->transform().find(path.substr(slash + 1));
    return t ? &t->gameObject() : nullptr;
}

// The keys a scripted driver holds now, pressed and let go as they change from `held`.
inline void driveKeys(WindowFixture& f, const testing_support::DriverKeys& now,
                      testing_support::DriverKeys& held) {
    auto press = [&](bool want, bool& before, SDL_Keycode code) {
        if (want != before) key(f, want, code);
        before = want;
    };
    press(now.gas, held.gas, SDLK_w);
    press(now.brake, held.brake, SDLK_SPACE);
    press(now.left, held.left, SDLK_a);
    press(now.right, held.right, SDLK_d);
}

}  // namespace desktop_test
