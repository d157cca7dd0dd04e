// A panel made of the shipped panel controller, a CanvasGroup and a button: it takes clicks only
// while its animator is in "Open", the way the game's panels gate their input, so a click during
// either fade does nothing.
#include <gtest/gtest.h>

#include "engine/Content.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::sourcePath;
using testing_support::TestWorld;

namespace {

// Makes the panel's group take input exactly while layer 0 is in "Open".
struct PfGate : Behaviour {
    void update() override {
        auto* animator = gameObject().getComponent<Animator>();
        auto* group = gameObject().getComponent<CanvasGroup>();
        const bool open = animator->isInState(0, "Open");
        group->interactable = open;
        group->blocksRaycasts = open;
    }
};

const char* kScene = R"(
objects:
  - name: Canvas
    components: [Canvas]
    children:
      - name: Panel
        components:
          - RectTransform: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
          - CanvasGroup: {}
          - Animator: {controller: panel}
          - PfGate
        children:
          - name: Ok
            components:
              - RectTransform: {sizeDelta: [200, 80]}
              - Image: {}
              - Button: {}
)";

}  // namespace

TEST(PanelFade, APanelTakesClicksOnlyWhileFullyOpen) {
    Registry::instance().component<PfGate>("PfGate");
    TestWorld w(engine::Content::load(sourcePath("content")));
    w.loadYaml(kScene);
    GameObject* panel = find("Panel");
    ASSERT_TRUE(panel);
    auto* animator = panel->getComponent<Animator>();
    auto* group = panel->getComponent<CanvasGroup>();
    int clicks = 0;
    find("Ok")->getComponent<Button>()->onClick.addListener([&] { ++clicks; });
    const Vector2 centre{640, 360};
    auto tap = [&] {
        w.input().tap(centre);
        w.frames(2);
    };

    w.frames(2);
    EXPECT_EQ(animator->currentStateName(0), "Closed");
    tap();
    EXPECT_EQ(clicks, 0);  // closed

    animator->setBool("isOpen", true);
    w.frames(6);  // 0.1 s into the 0.25 s fade
    EXPECT_EQ(animator->currentStateName(0), "Opening");
    EXPECT_GT(group->alpha, 0.2f);
    EXPECT_LT(group->alpha, 0.8f);
    tap();
    EXPECT_EQ(clicks, 0);  // fading in

    w.seconds(0.25f);
    EXPECT_EQ(animator->currentStateName(0), "Open");
    EXPECT_FLOAT_EQ(CanvasGroup::combinedAlpha(*panel), 1.0f);
    tap();
    EXPECT_EQ(clicks, 1);

    animator->setBool("isOpen", false);
    w.frames(3);
    EXPECT_EQ(animator->currentStateName(0), "Closing");
    tap();
    EXPECT_EQ(clicks, 1);  // fading out
    w.seconds(0.3f);
    EXPECT_EQ(animator->currentStateName(0), "Closed");
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    tap();
    EXPECT_EQ(clicks, 1);
}
