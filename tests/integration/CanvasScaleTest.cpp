// The shipped screens under their canvas scalers: on the 1280x720 screen the draw lists are bit for
// bit what they are without scalers, at the other 16:9 sizes every drawn element is the same
// element scaled by the screen's height, and the weapon store's names stay on the 3D guns at every
// width, ultra-wide included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/ui/UiSystem.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::sourcePath;
using testing_support::TestWorld;

namespace {

const char* const kScenes[] = {"SampleScene", "MainMenu",    "Menu", "WeaponStore",
                               "Level1",      "Game Play 1", "Home"};

struct Screens : ::testing::Test {
    std::shared_ptr<engine::Content> content = engine::Content::load(sourcePath("content"));
    std::unique_ptr<TestWorld> w;
    engine::UiSystem* ui = nullptr;

    void load(const std::string& scene) {
        w.reset();
        w = std::make_unique<TestWorld>(content);
        ASSERT_FALSE((*w)->loadSceneNow(scene)) << scene;
        w->frames(3);
        ui = engine::uiSystem(w->world());
    }
    // The draw list laid out for a screen of that size, now (nothing else moves).
    std::vector<engine::UiDrawItem> drawnAt(int width, int height) {
        (*w)->setScreenSize(width, height);
        ui->draw(w->world());
        return ui->drawList();
    }
};

bool sameBits(const engine::UiDrawItem& a, const engine::UiDrawItem& b) {
    return a.graphic.get() == b.graphic.get() && std::memcmp(&a.corners, &b.corners, sizeof a.corners) == 0 &&
           std::memcmp(&a.color, &b.color, sizeof a.color) == 0 && a.clipped == b.clipped &&
           std::memcmp(&a.clip, &b.clip, sizeof a.clip) == 0;
}

}  // namespace

TEST_F(Screens, At1280x720TheScalersChangeNoBit) {
    for (const char* scene : kScenes) {
        load(scene);
        const std::vector<engine::UiDrawItem> scaled = drawnAt(1280, 720);
        int scalers = 0;
        for (Component* c : (*w)->findObjectsOfType(
                 +[](Component* c) -> bool { return dynamic_cast<CanvasScaler*>(c) != nullptr; })) {
            static_cast<CanvasScaler*>(c)->setEnabled(false);
            ++scalers;
        }
        EXPECT_GT(scalers, 0) << scene;
        const std::vector<engine::UiDrawItem> plain = drawnAt(1280, 720);
        ASSERT_EQ(scaled.size(), plain.size()) << scene;
        ASSERT_FALSE(scaled.empty()) << scene;
        for (size_t i = 0; i < plain.size(); ++i)
            EXPECT_TRUE(sameBits(scaled[i], plain[i]))
                << scene << " item " << i << " " << plain[i].graphic->gameObject().path();
    }
}

TEST_F(Screens, At16By9SizesEveryElementIsTheSameScaled) {
    for (const char* scene : kScenes) {
        load(scene);
        const std::vector<engine::UiDrawItem> reference = drawnAt(1280, 720);
        for (const auto [width, height] : {std::pair{800, 450}, {1920, 1080}, {2560, 1440}}) {
            const float k = width / 1280.0f;
            const std::vector<engine::UiDrawItem> drawn = drawnAt(width, height);
            ASSERT_EQ(drawn.size(), reference.size()) << scene << " " << width;
            int off = 0;
            std::string first;
            for (size_t i = 0; i < drawn.size(); ++i) {
                ASSERT_EQ(drawn[i].graphic.get(), reference[i].graphic.get()) << scene << " " << width;
                bool same = drawn[i].clipped == reference[i].clipped &&
                            (!drawn[i].clipped ||
                             std::fabs(drawn[i].clip.width - reference[i].clip.width * k) < 1e-2f);
                for (int c = 0; c < 4; ++c) {
                    const Vector2 want = reference[i].corners[c] * k, got = drawn[i].corners[c];
                    const float tol = 1e-4f * (std::fabs(want.x) + std::fabs(want.y)) + 1e-3f;
                    same = same && std::fabs(got.x - want.x) <= tol && std::fabs(got.y - want.y) <= tol;
                }
                if (!same && off++ == 0) first = drawn[i].graphic->gameObject().path();
            }
            EXPECT_EQ(off, 0) << scene << " at " << width << "x" << height << ", first " << first;
        }
    }
}

// The names and selected marks of the store are placed for the guns as the camera shows them on
// the 1280x720 screen; the camera's view keeps its height, so by height they stay on the guns.
TEST_F(Screens, TheWeaponStoreNamesStayOnTheGunsAtEveryWidth) {
    load("WeaponStore");
    const char* const models[] = {"PistolModel", "Ak47Model", "Mp5Model", "RpgModel"};
    for (const auto [width, height] : {std::pair{1280, 720},
                                       {800, 450},
                                       {1920, 1080},
                                       {2560, 1440},
                                       {2560, 1080},
                                       {3440, 1440},
                                       {1600, 900}}) {
        drawnAt(width, height);
        const float k = height / 720.0f;
        for (int i = 0; i < 4; ++i) {
            const Vector3 gun = Camera::main()->worldToScreenPoint(w->at(models[i]).transform().position());
            for (const std::string label : {"Canvas/Store/Name", "Canvas/Mark"}) {
                const auto c = RectTransform::of(w->at(label + std::to_string(i + 1)))->worldCorners();
                EXPECT_NEAR((c[0].x + c[2].x) / 2, gun.x, 1.0f * k)
                    << label << i + 1 << " at " << width << "x" << height;
            }
        }
    }
}
