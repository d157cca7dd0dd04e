// The mission HUD of the shipped content on the 1280x720 screen: on foot and at the wheel, no
// control a player can tap lies over another, the dashboard covers none of the driving controls,
// and the phone calls' handsets keep clear of them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "platform/core/GameObject.h"
#include "platform/math/Rect.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::sourcePath;
using testing_support::TestWorld;

namespace {

struct Placed {
    std::string path;
    Rect rect;
};

std::string pathOf(const GameObject& o) {
    std::string p = o.name();
    for (const Transform* t = o.transform().parent(); t; t = t->parent())
        p = t->gameObject().name() + "/" + p;
    return p;
}

Rect screenRect(const GameObject& o) {
    const auto c = RectTransform::of(o)->worldCorners();
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

// Every active button below `o` (of the guns' controls only the gun in hand's are), and the named
// panels that take or cover taps, shown or not (the dashboard shows only at the wheel), leaving out
// the subtrees named in `skip`.
void collect(const GameObject& o, const std::vector<std::string>& panels,
             const std::vector<std::string>& skip, std::vector<Placed>& out) {
    for (const std::string& s : skip)
        if (o.name() == s) return;
    const bool panel = std::find(panels.begin(), panels.end(), o.name()) != panels.end();
    if (RectTransform::of(o) && (panel || (o.activeInHierarchy() && o.getComponent<Button>())))
        out.push_back({pathOf(o), screenRect(o)});
    for (const Transform* child : o.transform().children()) collect(child->gameObject(), panels, skip, out);
}

bool inside(const std::string& path, const std::string& ancestor) {
    return path.size() > ancestor.size() && path.compare(0, ancestor.size() + 1, ancestor + "/") == 0;
}

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

void expectNoOverlap(const std::vector<Placed>& items, const char* state) {
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j) {
            const Placed &a = items[i], &b = items[j];
            if (inside(a.path, b.path) || inside(b.path, a.path)) continue;  // a button on its panel
            EXPECT_FALSE(overlap(a.rect, b.rect))
                << state << ": " << a.path << " and " << b.path << " overlap";
        }
}

// The first mission, laid out.
class MissionHudLayout : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(w->loadSceneNow("Level1"));
        w.frames(2);
    }
    TestWorld w{engine::Content::load(sourcePath("content"))};
};

}  // namespace

TEST_F(MissionHudLayout, NoControlLiesOverAnotherOnFootOrAtTheWheel) {
    GameObject* hud = w->resolvePath("Canvas/HUD");
    ASSERT_TRUE(hud);
    // The weapon choice and the big map are dialogs over everything; the objective panel's Close
    // button takes the place of the Objective button while the panel is out; the second handset
    // rings where the first one was.
    const std::vector<std::string> overlays{"WeaponChoice", "BigMap", "ObjectivePanel", "Phone2"};
    const std::vector<std::string> panels{"Dashboard", "PowerShift", "Phone", "MiniMap"};

    std::vector<Placed> onFoot, atTheWheel;
    std::vector<std::string> skip = overlays;
    skip.push_back("DriveControls");
    skip.push_back("Dashboard");
    collect(*hud, panels, skip, onFoot);
    skip = overlays;
    skip.push_back("FootControls");
    collect(*hud, panels, skip, atTheWheel);
    ASSERT_GT(onFoot.size(), 10u);
    ASSERT_GT(atTheWheel.size(), 12u);
    expectNoOverlap(onFoot, "on foot");
    expectNoOverlap(atTheWheel, "at the wheel");
}

// A call may ring while the weapon choice is open: the handsets, drawn over it, cover none of its
// buttons (the owned guns' ones included, shown or not).
TEST_F(MissionHudLayout, TheHandsetsKeepClearOfTheWeaponChoice) {
    GameObject* choice = w->resolvePath("Canvas/HUD/Controls/FootControls/GunControls/WeaponChoice");
    ASSERT_TRUE(choice);
    std::vector<Placed> buttons;
    std::vector<const GameObject*> todo{choice};
    while (!todo.empty()) {
        const GameObject* o = todo.back();
        todo.pop_back();
        if (o->getComponent<Button>()) buttons.push_back({pathOf(*o), screenRect(*o)});
        for (const Transform* c : o->transform().children()) todo.push_back(&c->gameObject());
    }
    ASSERT_EQ(buttons.size(), 5u);  // the four guns and Close
    for (const char* handset : {"Canvas/HUD/Phone", "Canvas/HUD/Phone2"}) {
        GameObject* phone = w->resolvePath(handset);
        ASSERT_TRUE(phone);
        for (const Placed& b : buttons)
            EXPECT_FALSE(overlap(screenRect(*phone), b.rect)) << handset << " covers " << b.path;
    }
}
