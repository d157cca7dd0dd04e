// The UI hit test carries each element's ray, size and groups down the tree instead of walking up
// from every element; over a grid of points on a canvas of turned, scaled, masked and grouped
// elements it must find exactly what the per-element questions (rect contains the point, groups
// block raycasts) find.
#include <gtest/gtest.h>

#include "engine/ui/UiSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectUtility.h"
#include "support/TestWorld.h"
#include "support/UiElements.h"

using namespace platform;
using testing_support::element;

namespace {

// The topmost element under `p`, asking each element on its own (depth first, last hit wins).
void reference(GameObject& o, Vector2 p, GameObject*& best) {
    if (!o.activeInHierarchy()) return;
    if (const Canvas* c = Canvas::of(o); c && !c->enabled()) return;
    const RectTransform* rt = RectTransform::of(o);
    const Mask* mask = o.getComponent<Mask>();
    const bool inside = rt && RectUtility::rectangleContainsScreenPoint(*rt, p);
    if (rt && mask && mask->enabled() && !inside) return;
    bool takes = false;
    for (Component* c : o.components()) {
        if (auto* g = dynamic_cast<Graphic*>(c)) takes = takes || (g->enabled() && g->raycastTarget);
        if (auto* b = dynamic_cast<Button*>(c)) takes = takes || b->enabled();
    }
    if (inside && takes && CanvasGroup::combinedBlocksRaycasts(o)) best = &o;
    for (Transform* child : o.transform().children()) reference(child->gameObject(), p, best);
}

TEST(HitTestSweep, FindsWhatThePerElementQuestionsFind) {
    testing_support::TestWorld w;
    // The canvas sits under a moved, turned holder that has a group of its own.
    GameObject& holder = testing_support::canvasUnderHolder();
    holder.addComponent<CanvasGroup>();
    GameObject& root = holder.transform().child(0).gameObject();

    RectTransform& panel = element("Panel", root, {-200, 50}, {500, 400});
    panel.setLocalEulerAngles({0, 0, 30});
    panel.setLocalScale({1.3f, 0.8f, 1});
    panel.gameObject().addComponent<Image>();
    RectTransform& inner = element("Inner", panel.gameObject(), {40, -30}, {200, 150});
    inner.setPivot({0, 1});
    inner.gameObject().addComponent<Button>();  // a button without a graphic
    RectTransform& tilted = element("Tilted", inner.gameObject(), {60, 0}, {120, 80});
    tilted.setLocalEulerAngles({40, 0, -15});  // out of the screen's plane
    tilted.gameObject().addComponent<Image>();

    RectTransform& masked = element("Masked", root, {250, -100}, {300, 200});
    masked.gameObject().addComponent<Image>();
    masked.gameObject().addComponent<Mask>();
    RectTransform& spill = element("Spill", masked.gameObject(), {150, 80}, {300, 300});  // partly outside
    spill.gameObject().addComponent<Image>();

    RectTransform& groups = element("Groups", root, {0, -250}, {900, 150});
    auto& off = groups.gameObject().addComponent<CanvasGroup>();
    off.blocksRaycasts = false;
    groups.gameObject().addComponent<Image>();
    RectTransform& free = element("Free", groups.gameObject(), {-200, 0}, {200, 100});
    auto& own = free.gameObject().addComponent<CanvasGroup>();
    own.ignoreParentGroups = true;
    free.gameObject().addComponent<Image>();
    RectTransform& stillOff = element("StillOff", groups.gameObject(), {200, 0}, {200, 100});
    stillOff.gameObject().addComponent<Image>();
    RectTransform& hidden = element("Hidden", root, {300, 200}, {200, 200});
    hidden.gameObject().addComponent<Image>();
    hidden.gameObject().setActive(false);
    RectTransform& sub = element("SubCanvas", root, {-400, 250}, {200, 150});
    sub.gameObject().addComponent<Image>();
    sub.gameObject().addComponent<Canvas>().setEnabled(false);
    RectTransform& flat = element("Flat", root, {450, 250}, {150, 100});
    flat.setLocalScale({2, 2, 0});  // no depth scale
    flat.gameObject().addComponent<Image>();

    engine::UiSystem& ui = *engine::uiSystem(w.world());
    w.frames(1);
    int hits = 0, checked = 0;
    for (float y = 0; y <= 720; y += 7)
        for (float x = 0; x <= 1280; x += 7) {
            GameObject* want = nullptr;
            reference(root, {x, y}, want);
            GameObject* got = ui.raycast({x, y});
            ASSERT_EQ(got, want) << "at " << x << ", " << y << ": " << (got ? got->name() : "nothing")
                                 << " vs " << (want ? want->name() : "nothing");
            hits += want != nullptr;
            ++checked;
        }
    // The sweep saw hits and misses of most kinds.
    EXPECT_GT(hits, checked / 10);
    EXPECT_LT(hits, checked);
}

}  // namespace
