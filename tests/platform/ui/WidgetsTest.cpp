// Image fill, canvas-group combining, the draw list (group alpha, masks, order) and the
// immediate-mode labels.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/UiSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

// Each test builds a small scene in a TestWorld, from YAML or in code, and checks what the widgets
// make of it. Fill and group values are read straight from the components, while the draw list and
// the labels are read from the world's UiSystem after a frame has run. A change to a component
// therefore needs another frame before those lists are compared again. The probe component here
// feeds the last test: it emits one label without a style and one with, and counts its calls in
// the first label's text.
struct UiTestGuiProbe : Behaviour {
    int32_t frames = 0;
    void onGui(Gui& gui) override {
        ++frames;
        gui.label({0, 0, 1280, 14}, "plain " + std::to_string(frames));
        GuiStyle style;
        style.fontSize = 72;
        style.textColor = {1, 0.5f, 0, 1};
        style.alignment = TextAlign::MiddleRight;
        gui.label({10, 20, 300, 40}, "styled", style);
    }
};

}  // namespace

TEST(Image, FillAmountStaysWithinZeroAndOne) {
    TestWorld w;
    w.loadYaml(R"(
objects:
  - name: Bar
    components: [RectTransform, Image: {fillAmount: 2.5, sprite: bar}]
)");
    Image& img = *find("Bar")->getComponent<Image>();
    EXPECT_EQ(img.fillAmount(), 1.0f);  // content over the top reads as full
    EXPECT_EQ(img.sprite, "bar");
    struct Case {
        // NAN must read as 0; a clamp made of plain comparisons could let it through, since every
        // ordered comparison with NaN is false.
        float write, read;
    } cases[] = {{0.25f, 0.25f}, {-0.5f, 0.0f}, {1.5f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {NAN, 0.0f}};
    for (const auto& c : cases) {
        img.setFillAmount(c.write);
        EXPECT_EQ(img.fillAmount(), c.read) << c.write;
    }
    // A write through the registry (animations, scenario `set`) reads back clamped too.
    const FieldInfo* f = img.type().field("fillAmount");
    *static_cast<float*>(f->address(static_cast<Object*>(&img))) = -3.0f;
    // The raw pointer write runs no setter, so the limit has to hold when the value is read, not
    // just in setFillAmount.
    EXPECT_EQ(img.fillAmount(), 0.0f);
}

TEST(CanvasGroup, AlphaAndSwitchesCombineThroughAncestors) {
    TestWorld w;
    w.loadYaml(R"(
objects:
  - name: A
    components: [CanvasGroup: {alpha: 0.5}]
    children:
      - name: B
        components: [CanvasGroup: {alpha: 0.5, interactable: false}]
        children:
          - name: E
          - name: C
            components: [CanvasGroup: {alpha: 0.8, ignoreParentGroups: true}]
            children:
              - name: D
)");
    struct Case {
        const char* path;
        float alpha;
        bool interactable, blocks;
    };
    // `when` names the stage in failure messages, as the same paths are checked again after each
    // change to the groups.
    auto check = [](std::initializer_list<Case> cases, const char* when) {
        for (const auto& c : cases) {
            const GameObject& o = *find(c.path);
            EXPECT_FLOAT_EQ(CanvasGroup::combinedAlpha(o), c.alpha) << when << " " << c.path;
            EXPECT_EQ(CanvasGroup::combinedInteractable(o), c.interactable) << when << " " << c.path;
            EXPECT_EQ(CanvasGroup::combinedBlocksRaycasts(o), c.blocks) << when << " " << c.path;
        }
    };
    // Alphas multiply up the chain: B gives 0.5 * 0.5 = 0.25, and E, with no group of its own,
    // takes the same. C ignores its parents, so its 0.8 stands and B's interactable: false does
    // not reach C or D.
    check({{"A", 0.5f, true, true},
           {"A/B", 0.25f, false, true},
           {"A/B/E", 0.25f, false, true},
           {"A/B/C", 0.8f, true, true},
           {"A/B/C/D", 0.8f, true, true}},
          "as loaded");
    // E has no group, so the answer is the ancestor that refuses, B's, rather than null.
    EXPECT_EQ(CanvasGroup::refusingInteraction(*find("A/B/E")), find("A/B")->getComponent<CanvasGroup>());

    find("A")->getComponent<CanvasGroup>()->blocksRaycasts = false;
    find("A/B")->getComponent<CanvasGroup>()->setEnabled(false);  // a switched-off group counts as absent
    // With B skipped, E has A's 0.5 alone and is interactable again, but takes A's blocksRaycasts.
    // D is unchanged because the walk still ends at C.
    check({{"A", 0.5f, true, false}, {"A/B/E", 0.5f, true, false}, {"A/B/C/D", 0.8f, true, true}},
          "A lets input through, B off");

    find("A/B/C")->getComponent<CanvasGroup>()->ignoreParentGroups = false;
    // D is now 0.8 * 0.5 = 0.4: C's alpha times A's, with B still switched off.
    check({{"A/B/C/D", 0.4f, true, false}}, "C no longer ignores its parents");

    // Alpha outside 0..1 (an animation overshooting) counts as clamped.
    find("A")->getComponent<CanvasGroup>()->alpha = 1.5f;
    check({{"A/B/E", 1.0f, true, false}}, "overshoot");
}

TEST(CanvasGroup, ShowAndHideSwitchEverythingAtOnce) {
    TestWorld w;
    GameObject& o = GameObject::create("Panel");
    CanvasGroup& g = o.addComponent<CanvasGroup>();
    // Hiding comes first so that show() has to restore all three values rather than find them
    // already set.
    g.hide();
    EXPECT_EQ(CanvasGroup::combinedAlpha(o), 0.0f);
    EXPECT_FALSE(CanvasGroup::combinedInteractable(o));
    EXPECT_FALSE(CanvasGroup::combinedBlocksRaycasts(o));
    g.show();
    EXPECT_EQ(CanvasGroup::combinedAlpha(o), 1.0f);
    EXPECT_TRUE(CanvasGroup::combinedInteractable(o));
    EXPECT_TRUE(CanvasGroup::combinedBlocksRaycasts(o));
}

// Late stands first in the scene but has the higher sortingOrder, so an order taken from the
// hierarchy alone would fail here.
TEST(UiDraw, GraphicsDrawInHierarchyOrderWithGroupAlphaAndMaskClipping) {
    TestWorld w;
    w.loadYaml(R"(
objects:
  - name: Late
    components: [Canvas: {sortingOrder: 1}]
    children:
      - name: Top
        components: [RectTransform, Image]
  - name: Canvas
    components: [Canvas]
    children:
      - name: Panel
        components:
          - RectTransform: {sizeDelta: [400, 400]}
          - CanvasGroup: {alpha: 0.5}
          - Image: {color: [1, 1, 1, 1]}
          - Mask: {showMaskGraphic: false}
        children:
          - name: Inside
            components: [RectTransform, Image: {color: [1, 0, 0, 0.8]}]
          - name: Edge
            components: [RectTransform: {anchoredPosition: [200, 0]}, Text: {text: half out}]
          - name: Outside
            components: [RectTransform: {anchoredPosition: [1000, 0]}, Image]
      - name: Hidden
        active: false
        components: [RectTransform, Image]
      - name: Bare
        components: [Image]
      - name: Plain
        components: [RectTransform: {anchoredPosition: [-500, 0]}, Image: {color: [0, 1, 0, 1]}]
)");
    w.frames(1);
    engine::UiSystem& ui = *engine::uiSystem(w.world());
    std::vector<std::string> order;
    for (const auto& item : ui.drawList()) order.push_back(item.graphic->gameObject().path());
    // The masked panel's own image is not shown, Outside lies wholly outside the mask, Hidden is
    // inactive, Bare has no rect; the canvas with the higher sorting order draws last.
    EXPECT_EQ(order, (std::vector<std::string>{"Canvas/Panel/Inside", "Canvas/Panel/Edge", "Canvas/Plain",
                                               "Late/Top"}));
    EXPECT_EQ(find("Canvas/Bare")->getComponent<Image>()->rectTransform(), nullptr);
    // This refers into the draw list, so it is read before the next frame builds the list anew.
    const auto& inside = ui.drawList()[0];
    // The group scales alpha only: 0.8 * 0.5 = 0.4, while red stays 1.
    EXPECT_FLOAT_EQ(inside.color.a, 0.4f);
    EXPECT_EQ(inside.color.r, 1.0f);
    EXPECT_TRUE(inside.clipped);
    // The 400x400 panel is centred on the 1280x720 screen: x = (1280 - 400) / 2 = 440, y = (720 -
    // 400) / 2 = 160. Edge is centred on x = 840, the right border, and so is kept; Outside is
    // centred on 1640.
    EXPECT_EQ(inside.clip, (Rect{440, 160, 400, 400}));
    // Inside sets no size and comes out 100x100 around the screen centre (640, 360); corners 0 and
    // 2 are diagonal opposites.
    EXPECT_EQ(inside.corners[0], (Vector2{590, 310}));
    EXPECT_EQ(inside.corners[2], (Vector2{690, 410}));
    // Plain is a sibling of Panel, so neither the group's alpha nor the mask applies to it.
    EXPECT_EQ(ui.drawList()[2].color, (Color{0, 1, 0, 1}));
    EXPECT_FALSE(ui.drawList()[2].clipped);

    find("Canvas/Panel")->getComponent<Mask>()->setEnabled(false);
    w.frames(1);
    EXPECT_EQ(ui.drawList().size(), 6u);  // the panel's image and Outside come back

    // A switched-off canvas inside the canvas hides everything it holds.
    find("Canvas/Panel")->addComponent<Canvas>().setEnabled(false);
    w.frames(1);
    order.clear();
    for (const auto& item : ui.drawList()) order.push_back(item.graphic->gameObject().path());
    // The mask is still off, so it is the disabled canvas alone that removes Panel and its
    // children.
    EXPECT_EQ(order, (std::vector<std::string>{"Canvas/Plain", "Late/Top"}));
}

TEST(Gui, LabelsOfTheLastFrameAreRecordedWithTheirStyle) {
    // The probe type exists only in this test, so it is registered here, before a component of it
    // is added.
    Registry::instance().component<UiTestGuiProbe>("UiTestGuiProbe");
    TestWorld w;
    GameObject& o = GameObject::create("Fps");
    auto& probe = o.addComponent<UiTestGuiProbe>();
    w.frames(2);
    const auto& labels = engine::uiSystem(w.world())->gui().labels();
    // Two frames emit four labels in all; "plain 2" below shows that the pair kept is the second.
    ASSERT_EQ(labels.size(), 2u);  // only the last frame's
    EXPECT_EQ(labels[0].text, "plain 2");
    EXPECT_EQ(labels[0].rect, (Rect{0, 0, 1280, 14}));
    // A label called without a style carries the defaults: size 14, white, UpperLeft. The styled
    // one differs in all three, so a dropped field would show.
    EXPECT_EQ(labels[0].style.fontSize, 14);
    EXPECT_EQ(labels[0].style.textColor, Color::white());
    EXPECT_EQ(labels[0].style.alignment, TextAlign::UpperLeft);
    EXPECT_EQ(labels[1].text, "styled");
    EXPECT_EQ(labels[1].rect, (Rect{10, 20, 300, 40}));
    EXPECT_EQ(labels[1].style.fontSize, 72);
    EXPECT_EQ(labels[1].style.textColor, (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(labels[1].style.alignment, TextAlign::MiddleRight);

    probe.setEnabled(false);
    w.frames(1);
    // A frame in which nothing calls label() leaves the list empty instead of keeping the previous
    // labels.
    EXPECT_TRUE(engine::uiSystem(w.world())->gui().labels().empty());
}
