// The draw list carries each element's groups, rect size and clip down the tree instead of asking
// every element about its parents; on a canvas of nested, switched-off, parent-ignoring and
// doubled groups, turned and scaled elements and nested masks it must hold exactly what the
// per-element questions (combined group alpha, each corner through Transform::transformPoint, the
// masks above) give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/ui/UiSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"
#include "support/UiElements.h"

using namespace platform;
using testing_support::element;

namespace {

Rect boxOf(const std::array<Vector3, 4>& c) {
    float x0 = c[0].x, y0 = c[0].y, x1 = c[0].x, y1 = c[0].y;
    for (const auto& p : c) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return Rect::minMaxRect(x0, y0, x1, y1);
}

// The draw list of `o`'s subtree, asking each element on its own.
void reference(GameObject& o, bool clipped, Rect clip, std::vector<engine::UiDrawItem>& out) {
    if (!o.activeInHierarchy()) return;
    if (const Canvas* c = Canvas::of(o); c && !c->enabled()) return;
    const RectTransform* rt = RectTransform::of(o);
    if (!rt) {
        for (Transform* child : o.transform().children()) reference(child->gameObject(), clipped, clip, out);
        return;
    }
    const Mask* mask = o.getComponent<Mask>();
    if (mask && !mask->enabled()) mask = nullptr;
    // Each corner on its own up the hierarchy.
    const Rect r = rt->rect();
    const Transform& t = o.transform();
    const std::array<Vector3, 4> corners{
        t.transformPoint({r.xMin(), r.yMin(), 0.0f}), t.transformPoint({r.xMin(), r.yMax(), 0.0f}),
        t.transformPoint({r.xMax(), r.yMax(), 0.0f}), t.transformPoint({r.xMax(), r.yMin(), 0.0f})};
    const Rect box = boxOf(corners);
    for (Component* c : o.components()) {
        auto* g = dynamic_cast<Graphic*>(c);
        if (!g || !g->enabled() || (clipped && !box.overlaps(clip)) || (mask && !mask->showMaskGraphic))
            continue;
        engine::UiDrawItem item;
        item.graphic = g;
        for (int i = 0; i < 4; ++i) item.corners[i] = {corners[i].x, corners[i].y};
        item.color = g->color;
        item.color.a *= CanvasGroup::combinedAlpha(o);
        item.clipped = clipped;
        item.clip = clip;
        out.push_back(item);
    }
    if (mask) {
        if (clipped) {
            const float x0 = std::max(clip.xMin(), box.xMin()), y0 = std::max(clip.yMin(), box.yMin());
            clip = Rect::minMaxRect(x0, y0, std::max(x0, std::min(clip.xMax(), box.xMax())),
                                    std::max(y0, std::min(clip.yMax(), box.yMax())));
        } else {
            clip = box;
        }
        clipped = true;
    }
    for (Transform* child : o.transform().children()) reference(child->gameObject(), clipped, clip, out);
}

CanvasGroup& group(GameObject& o, float alpha) {
    CanvasGroup& g = o.addComponent<CanvasGroup>();
    g.alpha = alpha;
    return g;
}

void expectSame(const std::vector<engine::UiDrawItem>& got, const std::vector<engine::UiDrawItem>& want,
                const char* when) {
    ASSERT_EQ(got.size(), want.size()) << when;
    for (size_t i = 0; i < want.size(); ++i) {
        const std::string what = std::string(when) + ": " + want[i].graphic->gameObject().path();
        EXPECT_EQ(got[i].graphic.get(), want[i].graphic.get()) << what;
        // Bit for bit: the same products in the same order.
        EXPECT_EQ(got[i].color, want[i].color) << what;
        EXPECT_EQ(got[i].corners, want[i].corners) << what;
        EXPECT_EQ(got[i].clipped, want[i].clipped) << what;
        if (want[i].clipped) {
            EXPECT_EQ(got[i].clip, want[i].clip) << what;
        }
    }
}

TEST(DrawWalk, HoldsWhatThePerElementQuestionsGive) {
    testing_support::TestWorld w;
    // The canvas sits under a moved holder whose group counts for everything on it.
    GameObject& holder = testing_support::canvasUnderHolder();
    CanvasGroup& above = group(holder, 0.9f);
    GameObject& root = holder.transform().child(0).gameObject();

    // Three levels of groups whose alphas multiply, over turned and scaled elements.
    RectTransform& panel = element("Panel", root, {-200, 50}, {500, 400});
    panel.setLocalEulerAngles({0, 0, 30});
    panel.setLocalScale({1.3f, 0.8f, 1});
    group(panel.gameObject(), 0.7f);
    panel.gameObject().addComponent<Image>();
    RectTransform& inner = element("Inner", panel.gameObject(), {40, -30}, {200, 150});
    inner.setPivot({0, 1});
    inner.setAnchorMin({0, 0});
    inner.setAnchorMax({1, 0.5f});  // sized by the turned panel
    group(inner.gameObject(), 0.3f);
    inner.gameObject().addComponent<Image>().color = {1, 1, 1, 0.6f};
    RectTransform& deep = element("Deep", inner.gameObject(), {60, 0}, {120, 80});
    deep.setLocalEulerAngles({40, 0, -15});
    CanvasGroup& deepGroup = group(deep.gameObject(), 0.45f);
    deep.gameObject().addComponent<Text>();
    RectTransform& bare = element("Bare", deep.gameObject(), {10, 10}, {30, 30});  // no group of its own
    bare.gameObject().addComponent<Image>();

    // Two groups on one object: the second stops the walk at this object, the third is not seen.
    RectTransform& pair = element("Pair", root, {0, -250}, {900, 150});
    group(pair.gameObject(), 0.55f);
    CanvasGroup& stop = group(pair.gameObject(), 0.65f);
    stop.ignoreParentGroups = true;
    group(pair.gameObject(), 0.1f);
    pair.gameObject().addComponent<Image>();
    RectTransform& under = element("Under", pair.gameObject(), {-200, 0}, {200, 100});
    CanvasGroup& off = group(under.gameObject(), 0.2f);
    off.setEnabled(false);  // counts as absent
    under.gameObject().addComponent<Image>();
    RectTransform& free = element("Free", pair.gameObject(), {200, 0}, {200, 100});
    group(free.gameObject(), 1.7f).ignoreParentGroups = true;  // clamped to 1, and nothing above counts
    free.gameObject().addComponent<Image>();

    // Nested masks: the inner one clips to what both leave, the outer one shows its graphic.
    RectTransform& outer = element("Outer", root, {250, -100}, {300, 200});
    outer.gameObject().addComponent<Image>();
    outer.gameObject().addComponent<Mask>().showMaskGraphic = true;
    RectTransform& innerMask = element("InnerMask", outer.gameObject(), {120, 60}, {200, 200});
    innerMask.gameObject().addComponent<Image>();
    innerMask.gameObject().addComponent<Mask>();
    group(innerMask.gameObject(), 0.5f);
    RectTransform& spill = element("Spill", innerMask.gameObject(), {-60, -60}, {100, 100});
    spill.gameObject().addComponent<Image>();
    RectTransform& gone = element("Gone", innerMask.gameObject(), {900, 0}, {50, 50});  // outside both
    gone.gameObject().addComponent<Image>();

    // A nested canvas that is on, an inactive element with a group, a switched-off graphic.
    RectTransform& sub = element("SubCanvas", root, {-400, 250}, {200, 150});
    sub.gameObject().addComponent<Canvas>();
    group(sub.gameObject(), 0.8f);
    sub.gameObject().addComponent<Image>();
    element("InSub", sub.gameObject(), {0, 0}, {50, 50}).gameObject().addComponent<Image>();
    RectTransform& hidden = element("Hidden", root, {300, 200}, {200, 200});
    group(hidden.gameObject(), 0.5f);
    hidden.gameObject().addComponent<Image>();
    element("UnderHidden", hidden.gameObject(), {0, 0}, {50, 50}).gameObject().addComponent<Image>();
    hidden.gameObject().setActive(false);
    RectTransform& dark = element("Dark", root, {450, 250}, {150, 100});
    dark.setLocalScale({2, 2, 0});
    dark.gameObject().addComponent<Image>().setEnabled(false);
    dark.gameObject().addComponent<Image>();

    engine::UiSystem& ui = *engine::uiSystem(w.world());
    auto check = [&](const char* when) {
        w.frames(1);
        std::vector<engine::UiDrawItem> want;
        reference(root, false, {}, want);
        expectSame(ui.drawList(), want, when);
    };
    check("as built");
    // The case list really has the cases in it: alphas from several groups, a cut, masks.
    const auto& items = ui.drawList();
    auto itemOf = [&](const char* name) -> const engine::UiDrawItem* {
        for (const auto& item : items)
            if (item.graphic->gameObject().name() == name) return &item;
        return nullptr;
    };
    auto alphaOf = [&](const char* name) { return itemOf(name) ? itemOf(name)->color.a : -1.0f; };
    EXPECT_FLOAT_EQ(alphaOf("Bare"), 0.9f * 0.7f * 0.3f * 0.45f);
    EXPECT_FLOAT_EQ(alphaOf("Under"), 0.55f * 0.65f);
    EXPECT_FLOAT_EQ(alphaOf("Free"), 1.0f);
    EXPECT_FLOAT_EQ(alphaOf("Spill"), 0.9f * 0.5f);
    EXPECT_EQ(alphaOf("Gone"), -1.0f);
    ASSERT_TRUE(itemOf("Spill") && itemOf("Spill")->clipped);
    EXPECT_LT(itemOf("Spill")->clip.width, 200.0f);  // what both masks leave
    EXPECT_EQ(alphaOf("UnderHidden"), -1.0f);

    deepGroup.ignoreParentGroups = true;
    stop.ignoreParentGroups = false;
    off.setEnabled(true);
    above.alpha = -0.5f;  // clamped to 0
    check("groups changed");
    EXPECT_FLOAT_EQ(alphaOf("Bare"), 0.45f);
    EXPECT_EQ(alphaOf("Panel"), 0.0f);

    above.setEnabled(false);
    hidden.gameObject().setActive(true);
    sub.gameObject().getComponent<Canvas>()->setEnabled(false);
    check("holder group off, hidden shown, sub canvas off");
}

}  // namespace

namespace {

// A small random source of its own, so the rounds are the same on every run.
struct Dice {
    uint32_t state = 12345;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
    float in(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(next() % 10000) / 10000.0f; }
};

}  // namespace

// The list is built from what moved since the last build (the corners of still elements kept);
// after every round of random changes (fields written directly, Transforms moved, turned and
// scaled, objects switched off and on, elements moved under another parent, the holder above the
// canvas moved) it must hold the same bits as a list built from nothing and as the per-element
// questions.
TEST(DrawWalk, WhatMovedSinceTheLastBuildGivesTheListBuiltFromNothing) {
    testing_support::TestWorld w;
    GameObject& holder = testing_support::canvasUnderHolder();
    GameObject& root = holder.transform().child(0).gameObject();
    std::vector<RectTransform*> rects;
    auto add = [&](const std::string& name, GameObject& parent, Vector2 pos, Vector2 size) -> RectTransform& {
        RectTransform& r = element(name, parent, pos, size);
        r.gameObject().addComponent<Image>();
        rects.push_back(&r);
        return r;
    };
    RectTransform& a = add("A", root, {-300, 100}, {400, 300});
    a.setLocalEulerAngles({0, 0, 20});
    RectTransform& a1 = add("A1", a.gameObject(), {50, -40}, {150, 100});
    add("A1a", a1.gameObject(), {10, 5}, {40, 30}).setLocalScale({1.5f, 0.5f, 1});
    RectTransform& b = add("B", root, {250, -150}, {300, 250});
    b.gameObject().addComponent<Mask>().showMaskGraphic = true;
    add("B1", b.gameObject(), {100, 90}, {120, 120});
    RectTransform& b2 = add("B2", b.gameObject(), {-80, 0}, {90, 60});
    add("B2a", b2.gameObject(), {0, 0}, {30, 30});
    // An object with no rect between two elements: its pose counts as well.
    GameObject& plain = GameObject::create("Plain");
    plain.transform().setParent(&b2.transform(), false);
    plain.transform().setLocalPosition({7, 9, 0});
    add("UnderPlain", plain, {5, 5}, {25, 25});
    // Siblings in walk order X, Y: moving Y under X keeps its place in the walk and its pose.
    RectTransform& x = add("X", root, {0, 250}, {200, 80});
    RectTransform& y = add("Y", root, {30, 0}, {60, 40});

    engine::UiSystem& ui = *engine::uiSystem(w.world());
    auto check = [&](const std::string& when) {
        const std::vector<engine::UiDrawItem> built = ui.drawList();
        std::vector<engine::UiDrawItem> want;
        reference(root, false, {}, want);
        expectSame(built, want, when.c_str());
        ui.forgetDrawnPoses();
        expectSame(built, ui.drawList(), (when + ", from nothing").c_str());
    };
    w.frames(1);
    check("as built");
    // Twice after a frame in which nothing moved: the kept corners.
    w.frames(1);
    check("nothing moved");

    y.transform().setParent(&x.transform(), false);
    w.frames(1);
    check("Y under X");
    holder.transform().setLocalPosition({-12, 4, 0});
    w.frames(1);
    check("holder moved");

    Dice dice;
    for (int round = 0; round < 60; ++round) {
        for (int n = 1 + dice.below(3); n > 0; --n) {
            RectTransform& r = *rects[dice.below(static_cast<int>(rects.size()))];
            Transform& t = r.transform();
            switch (dice.below(7)) {
                case 0: {  // a field written directly, as a scene, a scenario or an animation does
                    const FieldInfo* f = r.type().field(dice.below(2) ? "anchoredPosition" : "sizeDelta");
                    *static_cast<Vector2*>(f->address(static_cast<Object*>(&r))) = {dice.in(-200, 200),
                                                                                    dice.in(10, 200)};
                    break;
                }
                case 1:
                    t.setLocalPosition({dice.in(-300, 300), dice.in(-300, 300), 0});
                    break;
                case 2:
                    t.setLocalEulerAngles({0, 0, dice.in(-180, 180)});
                    break;
                case 3:
                    t.setLocalScale({dice.in(0.5f, 2), dice.in(0.5f, 2), 1});
                    break;
                case 4:
                    r.gameObject().setActive(!r.gameObject().activeSelf());
                    break;
                case 5:
                    r.setSizeDelta({dice.in(10, 300), dice.in(10, 300)});
                    break;
                case 6:
                    r.setAnchorMax({dice.in(0.5f, 1), dice.in(0.5f, 1)});
                    break;
            }
        }
        if (dice.below(5) == 0) holder.transform().setLocalEulerAngles({0, 0, dice.in(-10, 10)});
        if (dice.below(6) == 0) plain.transform().setLocalPosition({dice.in(-20, 20), dice.in(-20, 20), 0});
        w.frames(1);
        check("round " + std::to_string(round));
    }
}
