/*
 * Runs the UI for a world: it keeps the canvases in drawing order, finds what lies under a point,
 * clicks and releases buttons, filters keys by the controls they stand for and builds the draw
 * list. beginFrame lays out first, then handles touches or the pointer, then keys, since hit tests
 * need current rects. Hit tests and drawing walk the tree in the same order, so the last element
 * found is the one on top. Buttons that must be remembered across handlers are kept as handles,
 * because a handler may destroy them.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/input/KeyControls.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectUtility.h"
#include "platform/ui/UiRole.h"

#include <cstring>

namespace engine {

namespace ui_role = platform::ui_role;
using platform::Button;
using platform::Canvas;
using platform::GameObject;
using platform::Rect;
using platform::RectTransform;
using platform::Vector2;
using platform::Vector3;

namespace {

// The enabled Mask of `o` with a rect to clip to, or nullptr.
const platform::Mask* maskOf(const GameObject& o, const RectTransform* rt) {
    if (!rt) return nullptr;
    const auto* m = o.getComponent<platform::Mask>();
    return m && m->enabled() ? m : nullptr;
}

// An element's rect as RectTransform::rect() gives it, from the parent's size carried down the
// tree; `canvas` is a Canvas on the element (a root canvas's rect is the screen's, around its
// centre).
Rect rectFrom(const RectTransform& rt, const Canvas* canvas, Vector2 parentSize) {
    // For example, anchors 0 to 1 in an 800x600 parent with sizeDelta (-20, -10) give 780x590;
    // with the pivot at (0.5, 0.5) the rect starts at (-390, -295). An element with a canvas takes
    // its own size instead, as the parent's doesn't apply to a root canvas.
    const bool driven = canvas && canvas->isRootCanvas();
    const Vector2 size =
        canvas ? rt.size() : Vector2::scale(rt.anchorMax() - rt.anchorMin(), parentSize) + rt.sizeDelta();
    const Vector2 pivot = driven ? Vector2{0.5f, 0.5f} : rt.pivot();
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

// The upright box around four corners. For a turned element it is larger than the element itself.
Rect screenBox(const std::array<platform::Vector3, 4>& c) {
    float x0 = c[0].x, y0 = c[0].y, x1 = c[0].x, y1 = c[0].y;
    for (const auto& p : c) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return Rect::minMaxRect(x0, y0, x1, y1);
}

Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    // Rects that don't meet give an empty one and never a negative size: 0 to 10 against 20 to 30
    // starts at 20, and the end, which would be 10, is raised to 20.
    const float x1 = std::max(x0, std::min(a.xMax(), b.xMax())),
                y1 = std::max(y0, std::min(a.yMax(), b.yMax()));
    return Rect::minMaxRect(x0, y0, x1, y1);
}

std::string at(Vector2 p) {
    return platform::toString(p);
}

}  // namespace

// ---- canvases -------------------------------------------------------------------------------

void UiSystem::addCanvas(Canvas& canvas) {
    // A canvas added twice is kept once, so it isn't walked or drawn twice.
    if (std::find(registered_.begin(), registered_.end(), &canvas) == registered_.end())
        registered_.push_back(&canvas);
}

void UiSystem::removeCanvas(Canvas& canvas) {
    registered_.erase(std::remove(registered_.begin(), registered_.end(), &canvas), registered_.end());
}

// The registry holds plain pointers, so a destroyed canvas has to leave it here. The role bit
// decides whether the cast to Canvas is valid.
void UiSystem::componentDestroyed(World&, platform::Component& component) {
    if (ui_role::of(component) & ui_role::kCanvas) removeCanvas(static_cast<Canvas&>(component));
}

// Refills one shared list on each call, so the returned reference changes with the next call;
// don't call this again while looping over the result. Lower sortingOrder comes first and is drawn
// beneath, and creationId settles ties so that the order is stable.
const std::vector<Canvas*>& UiSystem::canvases() {
    ordered_.clear();
    for (Canvas* c : registered_)
        if (c->isActiveAndEnabled() && c->isRootCanvas()) ordered_.push_back(c);
    std::sort(ordered_.begin(), ordered_.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->creationId() < b->creationId();
    });
    return ordered_;
}

// Lays out the active root canvases. Rect sizes and positions read afterwards depend on it.
void UiSystem::layout() {
    for (Canvas* c : canvases())
        if (RectTransform* r = RectTransform::of(c->gameObject())) r->layoutNow();
}

// ---- hit tests and clicks -------------------------------------------------------------------

// One pass down the tree. Each object's look at its components is a single loop, its local point
// comes from the parent's ray by its own transform only (the same steps as
// RectUtility::screenPointToLocalPointInRectangle, which walks every parent for every element),
// and its groups combine with its parent's (as CanvasGroup::combinedBlocksRaycasts does).
void UiSystem::hitWalk(GameObject& o, Vector2 p, const HitRay& ray, GameObject*& best) const {
    if (!o.activeInHierarchy()) return;
    bool takes = false, mask = false, ownBlocks = true, ignoresParents = false;
    const Canvas* canvas = nullptr;
    for (platform::Component* c : o.components()) {
        const unsigned kind = ui_role::of(*c);
        if (kind & ui_role::kCanvas) {
            canvas = static_cast<Canvas*>(c);
            if (!canvas->enabled()) return;  // switched off: nothing below is hit
        }
        if (kind & ui_role::kGraphic) {
            const auto* g = static_cast<platform::Graphic*>(c);
            if (g->enabled() && g->raycastTarget) takes = true;
        } else if (kind & ui_role::kButton) {
            if (static_cast<Button*>(c)->enabled()) takes = true;
        }
        if (kind & ui_role::kMask) mask = mask || static_cast<platform::Mask*>(c)->enabled();
        // Groups on one object combine until an enabled one ignores its parents; groups after that
        // one are not looked at.
        if ((kind & ui_role::kGroup) && !ignoresParents) {
            const auto* g = static_cast<platform::CanvasGroup*>(c);
            if (g->enabled()) {
                ownBlocks = ownBlocks && g->blocksRaycasts;
                ignoresParents = g->ignoreParentGroups;
            }
        }
    }
    const platform::Transform& t = o.transform();
    HitRay local;
    const platform::Quaternion inv = platform::Quaternion::inverse(t.localRotation());
    const Vector3 s = t.localScale();
    // A scale of zero has no inverse. Using 0 keeps infinities and NaNs out of the ray that the
    // children inherit.
    auto invScale = [](float v) { return v == 0.0f ? 0.0f : 1.0f / v; };
    const Vector3 is{invScale(s.x), invScale(s.y), invScale(s.z)};
    // Undoes the object's own transform in reverse order: position, then rotation, then scale. A
    // ray at x 300 in the parent, with the object at x 100 and scaled by 2, is at (300 - 100) / 2
    // = 100 here. The direction has no position to take off.
    local.origin = Vector3::scale(inv * (ray.origin - t.localPosition()), is);
    local.direction = Vector3::scale(inv * ray.direction, is);
    local.rotation = ray.rotation * t.localRotation();
    // The parent's answer already covers everything above it, so one flag handed down replaces a
    // walk up through the groups.
    local.blocks = ownBlocks && (ignoresParents || ray.blocks);
    // Without a RectTransform the children measure their anchors against a zero size.
    local.parentSize = {};
    if (const RectTransform* rt = RectTransform::of(o)) {
        const Rect rect = rectFrom(*rt, canvas, ray.parentSize);
        local.parentSize = rect.size();
        bool inside = false;
        // The z part of the element's forward axis: 1 when it is unturned or turned about z, near
        // 0 when it is seen edge on, in which case no point is inside it.
        const float facing = (local.rotation * Vector3::forward()).z;
        // Elements facing the screen (turned about z only, the usual case) take the fast way; an
        // element turned out of the screen's plane asks the per-element question, whose plane
        // follows its world rotation alone.
        if (std::fabs(facing) >= 1e-6f) {
            if (std::fabs(facing) == 1.0f && local.direction.z != 0.0f) {
                // Finds where the ray meets the element's z = 0 plane: an origin z of 5 and a
                // direction z of 1 give -5 steps along the ray.
                const float along = -local.origin.z / local.direction.z;
                inside = rect.contains(
                    {local.origin.x + local.direction.x * along, local.origin.y + local.direction.y * along});
            } else {
                inside = platform::RectUtility::rectangleContainsScreenPoint(*rt, p);
            }
        }
        // Outside a mask neither the mask's element nor anything below it is hit.
        if (mask && !inside) return;
        // Overwrites an earlier hit on purpose. Children are walked after their parent and later
        // siblings after earlier ones, so the last hit is the one drawn on top.
        if (inside && takes && local.blocks) best = &o;
    }
    // Children are walked even when the point is outside this rect, since without a mask they may
    // reach beyond it.
    for (platform::Transform* child : t.children()) hitWalk(child->gameObject(), p, local, best);
}

// Walks the canvases from bottom to top with one shared best, so a hit on a higher canvas replaces
// one below. The result is the topmost object that takes input, or nullptr.
GameObject* UiSystem::raycast(Vector2 p) {
    GameObject* best = nullptr;
    for (Canvas* c : canvases()) {
        // The ray and the groups above the canvas, in the space of the canvas's parent.
        HitRay ray;
        const Vector3 origin{p.x, p.y, 0.0f};
        ray.origin = origin;
        ray.direction = Vector3::forward();
        ray.rotation = platform::Quaternion::identity();
        if (const platform::Transform* parent = c->transform().parent())
            if (const RectTransform* pr = RectTransform::of(parent->gameObject()))
                ray.parentSize = pr->size();
        if (const platform::Transform* parent = c->transform().parent()) {
            ray.origin = parent->inverseTransformPoint(origin);
            // The difference of two transformed points, so the parent's position cancels out and
            // only its rotation and scale remain.
            ray.direction = parent->inverseTransformPoint(origin + Vector3::forward()) - ray.origin;
            ray.rotation = parent->rotation();
            ray.blocks = platform::CanvasGroup::combinedBlocksRaycasts(parent->gameObject());
        }
        hitWalk(c->gameObject(), p, ray, best);
    }
    return best;
}

// Climbs from the hit object to the nearest enabled button, so a tap on a button's label or icon
// counts for the button. A disabled button is passed over and the climb goes on.
Button* UiSystem::takerOf(GameObject* hit) {
    for (platform::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        for (platform::Component* c : t->gameObject().components())
            if (ui_role::of(*c) & ui_role::kButton)
                if (auto* b = static_cast<Button*>(c); b->enabled()) return b;
    return nullptr;
}

Button* UiSystem::press(Vector2 p) {
    Button* b = takerOf(raycast(p));
    // Refusal is tested on the button found, without looking further: a button that isn't
    // interactable swallows the tap instead of passing it to what lies behind.
    if (!b || b->clickRefusal()) return nullptr;
    // Recorded before onClick runs, so clickedThisFrame still knows the click if the handler
    // destroys the button.
    clicked_.push_back(b->handle());
    b->onClick.invoke();
    return b;
}

bool UiSystem::isPointerOverGameObject(int pointerId) {
    const platform::InputState& in = world_.inputState();
    // The pointer has an id of its own; other ids are looked up among the current touches, and one
    // that isn't there is over nothing.
    if (pointerId == kPointerId) return raycast(in.pointer) != nullptr;
    for (const platform::Touch& t : in.touches)
        if (t.fingerId == pointerId) return raycast(t.position) != nullptr;
    return false;
}

std::optional<Vector2> UiSystem::clickPoint(const Button& button) {
    return centreOf(button.gameObject());
}

std::optional<Vector2> UiSystem::centreOf(const GameObject& element) {
    const RectTransform* rt = RectTransform::of(element);
    if (!rt) return std::nullopt;
    // The centre of the rect, not the pivot: a 100x40 element with its pivot at (0, 0) has its
    // centre at (50, 20). The x and y of the transformed point serve directly as screen
    // coordinates.
    const Vector2 c = rt->rect().center();
    const platform::Vector3 w = element.transform().transformPoint({c.x, c.y, 0.0f});
    return Vector2{w.x, w.y};
}

std::optional<std::string> UiSystem::clickRefusal(const Button& button) {
    // The button's own state comes first, as it needs no layout and gives the more direct reason.
    // Only then are its place and what covers it examined.
    if (auto why = button.clickRefusal()) return why;
    layout();
    return placeRefusal(button.gameObject(), &button, true);
}

// Does the layout that tapRefusalNow itself leaves to its caller.
std::optional<std::string> UiSystem::tapRefusal(const GameObject& control) {
    layout();
    return tapRefusalNow(control);
}

namespace {
// A refusal: its text when it is asked for, else an empty one (no text is made).
template <class F>
std::optional<std::string> refused(bool explain, F text) {
    // The empty text still counts as a refusal, because callers test whether the optional holds a
    // value and not whether the string is empty.
    if (!explain) return std::string();
    return text();
}
}  // namespace

std::optional<std::string> UiSystem::tapRefusalNow(const GameObject& control, bool explain) {
    if (const auto* button = ui_role::first<const Button>(control, ui_role::kButton)) {
        if (!explain) {
            // Without a wanted reason, a plain yes or no on the button's state is enough and no
            // message is built.
            if (!button->isInteractable()) return std::string();
        } else if (auto why = button->clickRefusal()) {
            return why;
        }
        return placeRefusal(control, button, explain);
    }
    // A control without a button has no state of its own to ask, so the object and the groups over
    // it are checked here, before its place.
    if (!control.activeInHierarchy()) return refused(explain, [] { return "its object is inactive"; });
    if (const auto* g = platform::CanvasGroup::refusingInteraction(control))
        return refused(
            explain, [&] { return "the CanvasGroup on " + g->gameObject().path() + " is not interactable"; });
    if (const auto* g = platform::CanvasGroup::refusingRaycasts(control))
        return refused(explain, [&] {
            return "the CanvasGroup on " + g->gameObject().path() +
                   " does not block raycasts (taps pass through)";
        });
    return placeRefusal(control, nullptr, explain);
}

// Judges the element by its centre alone, in order: it has one, it is on a live canvas, no mask
// cuts it off, and nothing lies on top. Needs an up-to-date layout. A null button means the
// element is some other kind of control.
std::optional<std::string> UiSystem::placeRefusal(const GameObject& o, const Button* button, bool explain) {
    const auto p = centreOf(o);
    if (!p) return refused(explain, [] { return "it has no RectTransform"; });
    const Canvas* root = nullptr;
    bool canvasOff = false;
    // One disabled canvas at any level is enough to refuse, even when the root canvas is enabled.
    for (const platform::Transform* t = &o.transform(); t; t = t->parent()) {
        const Canvas* c = Canvas::of(t->gameObject());
        if (!c) continue;
        canvasOff = canvasOff || !c->enabled();
        if (c->isRootCanvas()) root = c;
    }
    const auto& live = canvases();
    // The root must also be in the live list, which leaves out canvases that are inactive or were
    // never added.
    if (!root || canvasOff || std::find(live.begin(), live.end(), root) == live.end())
        return refused(explain, [] { return "it is not on an enabled Canvas"; });
    for (const platform::Transform* t = &o.transform(); t; t = t->parent()) {
        const RectTransform* rt = RectTransform::of(t->gameObject());
        // Masks are checked before the raycast, so the reason names the mask rather than whatever
        // else the raycast would find at that point.
        if (maskOf(t->gameObject(), rt) && !platform::RectUtility::rectangleContainsScreenPoint(*rt, *p))
            return refused(explain, [&] {
                return "its centre " + at(*p) + " is outside the Mask on " + t->gameObject().path();
            });
    }
    if (!button) {
        // A panel that stands for the controls on it takes no tap of its own: shown and open to
        // input is all it needs. An element that takes taps itself must be on top at its centre.
        bool takesTaps = false;
        for (const platform::Component* c : o.components())
            if (ui_role::of(*c) & ui_role::kGraphic) {
                const auto* g = static_cast<const platform::Graphic*>(c);
                takesTaps = takesTaps || (g->enabled() && g->raycastTarget);
            }
        if (!takesTaps) return std::nullopt;
        GameObject* hit = raycast(*p);
        if (!hit) return refused(explain, [&] { return "nothing takes input at its centre " + at(*p); });
        // A hit on something below the element counts as the element's own, such as a picture
        // inside a panel.
        if (hit != &o && !hit->transform().isChildOf(o.transform()))
            return refused(explain, [&] { return "it is covered by " + hit->path() + " at " + at(*p); });
        return std::nullopt;
    }
    GameObject* hit = raycast(*p);
    if (!hit) return refused(explain, [&] { return "nothing takes input at its centre " + at(*p); });
    const Button* taker = takerOf(hit);
    // Compares the button that would get the tap, not the object hit, so the button's own label on
    // top of it is no obstacle.
    if (taker != button) {
        // Names the other button when one would take the tap, otherwise the object that is in the
        // way.
        const GameObject& top = taker ? taker->gameObject() : *hit;
        return refused(explain, [&] { return "it is covered by " + top.path() + " at " + at(*p); });
    }
    return std::nullopt;
}

bool UiSystem::clickedThisFrame(const Button& button) const {
    return clickedThisFrame(button.handle());
}

// Compares handles only, so it can be asked about a button that no longer exists. The answer holds
// until the next beginFrame.
bool UiSystem::clickedThisFrame(platform::Handle button) const {
    return std::find(clicked_.begin(), clicked_.end(), button) != clicked_.end();
}

// ---- the frame ------------------------------------------------------------------------------

void UiSystem::beginFrame(World& world) {
    // Clicks and labels belong to one frame. The layout must come before the first press, which
    // finds its target by rect.
    clicked_.clear();
    gui_.clear();
    layout();
    const platform::InputState& in = world.inputState();
    if (!in.touches.empty()) {
        // A press may change the frame's input (a handler that swaps the touch list): it goes by
        // the touches as the frame began.
        touches_.assign(in.touches.begin(), in.touches.end());
        for (const platform::Touch& t : touches_) {
            // Hold is called even when the press found no button: it then just releases whatever
            // this finger still held.
            if (t.phase == platform::TouchPhase::Began) hold(t.fingerId, press(t.position));
            if (t.phase == platform::TouchPhase::Ended || t.phase == platform::TouchPhase::Canceled)
                releaseHeld(t.fingerId);
        }
    } else if (in.pointerDown) {
        // The pointer counts only in frames without touches, so one tap reported both ways clicks
        // once.
        hold(kPointerId, press(in.pointer));
    }
    // Comes after the press, so a pointer that goes down and up within one frame gets both onClick
    // and onRelease.
    if (in.pointerUp && in.touches.empty()) releaseHeld(kPointerId);
    // Keys come last, so they are judged by the UI as this frame's touches left it.
    holdBackKeys(world);
}

template <class F>
bool UiSystem::anyBinding(F f) const {
    // Visits the bindings of the sets found for this frame in order and stops at the first one for
    // which f returns true. Callers use that either to ask whether one exists or to pick the first
    // match.
    for (platform::Component* c : keySets_) {
        auto& set = *static_cast<platform::KeyControls*>(c);
        for (const platform::KeyControls::Binding& b : set.bindings)
            if (f(set, b)) return true;
    }
    return false;
}

// Remembers the verdict for each control, because several keys and axes may stand for the same one
// and each verdict can cost a raycast. The list must be cleared whenever the UI may have changed.
bool UiSystem::couldTap(const GameObject& control) {
    for (const auto& [c, ok] : verdicts_)
        if (c == &control) return ok;
    const bool ok = !tapRefusalNow(control, false);
    verdicts_.emplace_back(&control, ok);
    return ok;
}

namespace {

bool has(const std::vector<platform::KeyCode>& list, platform::KeyCode k) {
    return std::find(list.begin(), list.end(), k) != list.end();
}

}  // namespace

// Removes from the frame's input the keys and axes whose controls can't be tapped now, then lets
// the remaining keys tap. It edits the world's input in place, so code that reads input later in
// the frame sees the filtered lists.
void UiSystem::holdBackKeys(World& world) {
    platform::InputState& in = world.inputState();
    world.findObjectsOfType(
        +[](platform::Component* c) -> bool { return dynamic_cast<platform::KeyControls*>(c) != nullptr; },
        keySets_);
    // With no key sets, nothing is held back and no release is owed. The held keys are still
    // noted, so a set that appears later can send the release of a key that was already down.
    if (keySets_.empty()) {
        keysThrough_.assign(in.keysHeld.begin(), in.keysHeld.end());
        owedReleases_.clear();
        return;
    }
    verdicts_.clear();
    // Through when some control it stands for could take a tap, or when it stands for none.
    auto through = [&](auto listed) {
        bool bound = false;
        const bool open =
            anyBinding([&](const platform::KeyControls&, const platform::KeyControls::Binding& b) {
                if (!listed(b)) return false;
                bound = true;
                const GameObject* control = b.control.get();
                return control && couldTap(*control);
            });
        // A key bound to a covered button and to a free one gets through; a key bound only to
        // covered ones doesn't; a key no binding lists does.
        return open || !bound;
    };
    auto keyThrough = [&](platform::KeyCode k) {
        return through([k](const platform::KeyControls::Binding& b) { return has(b.keys, k); });
    };
    std::vector<platform::KeyCode>&held = heldKeys_, &down = downKeys_, &up = upKeys_;
    held.clear(), down.clear(), up.clear();
    for (platform::KeyCode k : in.keysHeld)
        if (keyThrough(k)) held.push_back(k);
    for (platform::KeyCode k : in.keysDown)
        if (keyThrough(k)) down.push_back(k);
    // A key goes up for the game when it is let go, or when its last control goes while it is held.
    for (platform::KeyCode k : in.keysUp)
        if (has(keysThrough_, k) || keyThrough(k)) up.push_back(k);
    // Say a key was through last frame and its control is now covered: it isn't in held, so it is
    // added to up although the player hasn't let go. Without this the game would never see the key
    // end. The second test avoids a double entry.
    for (platform::KeyCode k : keysThrough_)
        if (!has(held, k) && !has(up, k)) up.push_back(k);
    // The lists change places with the frame's, so both keep their room for the next frame.
    in.keysHeld.swap(held);
    in.keysDown.swap(down);
    in.keysUp.swap(up);
    // Taken after the swap, so it records the keys the game was given and not the ones physically
    // held.
    keysThrough_.assign(in.keysHeld.begin(), in.keysHeld.end());
    for (int i = 0; i < static_cast<int>(platform::InputAxis::Count); ++i) {
        // An axis at rest needs no verdict, which saves the lookups.
        if (in.axes[i] == 0.0f) continue;
        const auto axis = static_cast<platform::InputAxis>(i);
        if (!through([axis](const platform::KeyControls::Binding& b) {
                return std::find(b.axes.begin(), b.axes.end(), axis) != b.axes.end();
            }))
            in.axes[i] = 0.0f;
    }
    // Works on the lists as filtered above, so a key that was held back can't tap a button either.
    tapKeys(in);
}

// Turns keys into clicks in a fixed order: cycle steps first, which only add keys to the working
// lists, then releases owed from earlier frames, then presses, then releases. Clicks may change
// the UI, so targets are looked up again for each key.
void UiSystem::tapKeys(platform::InputState& in) {
    using platform::KeyTap;
    // The button a binding's tap would click now, or nullptr.
    auto tapTarget = [&](const platform::KeyControls::Binding& b) -> Button* {
        GameObject* control = b.control.get();
        // The binding's control decides whether the tap may happen; the optional button says what
        // gets clicked instead. That other button need only be active, enabled and interactable,
        // and it may be covered.
        if (!control || !couldTap(*control)) return nullptr;
        if (!b.button) return control->getComponent<Button>();
        GameObject* other = b.button.get();
        Button* button = other ? other->getComponent<Button>() : nullptr;
        if (!button || !other->activeInHierarchy() || !button->enabled() || !button->interactable)
            return nullptr;
        return button;
    };
    auto firstTap = [&](platform::KeyCode k, KeyTap tap) -> Button* {
        Button* found = nullptr;
        anyBinding([&](const platform::KeyControls&, const platform::KeyControls::Binding& b) {
            // A matching binding whose target can't be clicked leaves found null, so the search
            // moves on to the next binding for the key.
            if (b.tap == tap && has(b.keys, k)) found = tapTarget(b);
            return found != nullptr;
        });
        return found;
    };
    // The set that lists a Release tap for the key, or nullptr.
    auto releaseSet = [&](platform::KeyCode k) -> const platform::KeyControls* {
        const platform::KeyControls* found = nullptr;
        // Looks at the listing alone, not at whether the target can be clicked: that is how an
        // owed release is told from a key with no release tap.
        anyBinding([&](const platform::KeyControls& set, const platform::KeyControls::Binding& b) {
            if (b.tap == KeyTap::Release && has(b.keys, k)) found = &set;
            return found != nullptr;
        });
        return found;
    };
    // A click changes what could take a tap: the verdicts so far are dropped.
    auto click = [&](Button& button) {
        clicked_.push_back(button.handle());
        button.onClick.invoke();
        verdicts_.clear();
        // Rects may have moved in the handler, and the next verdict starts from a raycast.
        layout();
    };
    std::vector<platform::KeyCode>&pressed = pressed_, &released = released_;
    // Working copies: cycles add keys to them without the game seeing those keys, and handlers can
    // change the input lists while the copies are being walked.
    pressed.assign(in.keysDown.begin(), in.keysDown.end());
    released.assign(in.keysUp.begin(), in.keysUp.end());
    // A cycle's step presses (and lets go of) the key it lands on.
    for (platform::Component* c : keySets_)
        for (const platform::KeyControls::Cycle& cycle : static_cast<platform::KeyControls*>(c)->cycles) {
            const int n = static_cast<int>(cycle.keys.size());
            for (platform::KeyCode k : in.keysDown) {
                // A key listed for both directions counts as next.
                const int dir = has(cycle.next, k) ? 1 : has(cycle.previous, k) ? -1 : 0;
                if (!dir || n == 0) continue;
                int current = -1;
                // Finds the first active object among the current ones, whose index matches the
                // key at the same place. It stays -1 when none is active.
                for (int i = 0; i < n && i < static_cast<int>(cycle.current.size()) && current < 0; ++i)
                    if (const GameObject* o = cycle.current[i].get(); o && o->activeInHierarchy())
                        current = i;
                // With no current entry the start lies just outside the list: for three keys, next
                // starts at -1 and lands on 0, while previous starts at 3 and lands on 2.
                const int base = current >= 0 ? current : dir > 0 ? -1 : n;
                for (int step = 1; step <= n; ++step) {
                    // The added n keeps the index from going negative: from 0, one step back of
                    // three gives -1, then 2.
                    const int i = ((base + dir * step) % n + n) % n;
                    // The last step of a full round comes back to the current entry, which must
                    // not be pressed again.
                    if (i == current) continue;
                    // Entries whose key can't click anything now are skipped, so the cycle lands
                    // on the next usable one. If there is none, nothing is pressed.
                    if (!firstTap(cycle.keys[i], KeyTap::Press)) continue;
                    pressed.push_back(cycle.keys[i]);
                    // Released in the same frame, as no real key is down that would end the hold
                    // later.
                    released.push_back(cycle.keys[i]);
                    break;
                }
            }
        }
    // An owed tap goes with the set that owes it (a scene that was left owes nothing).
    for (auto it = owedReleases_.begin(); it != owedReleases_.end();) {
        const platform::KeyCode k = it->first;
        // The debt also lapses when the key is held again, since letting go of it then starts a
        // new release.
        const bool gone = !platform::HandleTable::resolve(it->second) || has(in.keysHeld, k);
        Button* button = gone ? nullptr : firstTap(k, KeyTap::Release);
        // The entry leaves the list before the click runs, so the release is paid only once.
        if (gone || button)
            it = owedReleases_.erase(it);
        else
            ++it;
        if (button) {
            click(*button);
            button->onRelease.invoke();
        }
    }
    for (platform::KeyCode k : pressed)
        if (Button* button = firstTap(k, KeyTap::Press)) {
            click(*button);
            // The key acts as a finger of its own, so onRelease comes when this key goes up,
            // whatever the touches do.
            hold(keyFinger(k), button);
        }
    for (platform::KeyCode k : released) {
        // Ends the hold from the key's press first; a Release tap, which clicks by itself, comes
        // after that.
        releaseHeld(keyFinger(k));
        const platform::KeyControls* set = releaseSet(k);
        if (!set) continue;
        if (Button* button = firstTap(k, KeyTap::Release)) {
            click(*button);
            // A Release tap has no time in between, so the click and its release follow each other
            // at once.
            button->onRelease.invoke();
        } else if (std::none_of(owedReleases_.begin(), owedReleases_.end(),
                                [k](const auto& owed) { return owed.first == k; })) {
            // The button couldn't be clicked yet, so the tap is remembered with the set that
            // listed it and tried again in later frames. A key owes at most one.
            owedReleases_.emplace_back(k, set->handle());
        }
    }
}

void UiSystem::hold(int finger, Button* pressed) {
    // A finger holds one button at most: an older hold gets its onRelease before the new one is
    // stored.
    releaseHeld(finger);
    if (pressed) held_.emplace_back(finger, pressed->handle());
}

void UiSystem::releaseHeld(int finger) {
    for (auto it = held_.begin(); it != held_.end(); ++it) {
        if (it->first != finger) continue;
        const platform::Handle h = it->second;
        // Erased before the handler runs, because onRelease may change held_ itself; the function
        // returns right after, so the iterator isn't used again.
        held_.erase(it);
        // A button destroyed while it was held no longer resolves, and its release is dropped.
        if (auto* b = dynamic_cast<Button*>(platform::HandleTable::resolve(h))) b->onRelease.invoke();
        return;
    }
}

// One pass down the tree, like hitWalk: each object looks at its components once, its rect comes
// from the parent's size, and its groups are linked to those above it, so no element walks its
// parents. The corners of an element that moved (or below one that moved) go up the hierarchy
// by the same steps as Transform::transformPoint; those of the others are kept from the last
// build, so the list holds the same bits either way.
namespace {
template <class T>
bool sameBits(const T& a, const T& b) {
    // Stricter than ==: 0.0 and -0.0 count as different, so kept corners are reused only for
    // identical input, and a NaN matches the same NaN instead of forcing a rebuild each time.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

// Slots are given out in the order of the walk, not looked up by object. An element added or
// removed shifts those after it; their transforms then don't match their slots and their corners
// are computed again. The flag moved goes in and out: once set, everything below counts as moved.
// Use the reference before walking children, as their calls may grow seen_.
UiSystem::Seen& UiSystem::see(const platform::Transform& t, bool& moved) {
    if (seenAt_ == seen_.size()) seen_.emplace_back();
    Seen& s = seen_[seenAt_++];
    const bool still = !moved && s.transform == &t && s.parent == t.parent() &&
                       sameBits(s.position, t.localPosition()) && sameBits(s.rotation, t.localRotation()) &&
                       sameBits(s.scale, t.localScale());
    if (!still) {
        moved = true;
        s.transform = &t;
        s.parent = t.parent();
        s.position = t.localPosition();
        s.rotation = t.localRotation();
        s.scale = t.localScale();
        s.cornersKnown = false;
    }
    return s;
}

void UiSystem::drawWalk(GameObject& o, const DrawState& in) {
    // An inactive object takes no slot in seen_, so it is as if its subtree weren't in the tree.
    if (!o.activeInHierarchy()) return;
    // The first rect, canvas and mask of the object (what RectTransform::of, Canvas::of and
    // getComponent find) and its groups as CanvasGroup::combinedAlpha takes them.
    const RectTransform* rt = nullptr;
    const Canvas* canvas = nullptr;
    const platform::Mask* firstMask = nullptr;
    bool graphics = false;
    // The link names a range of groupAlphas_, which serves as a stack: this object's alphas go on
    // top and come off when its subtree is done. Links live in the calls above, so they stay valid
    // during the recursion only.
    GroupLink link{in.groups, groupAlphas_.size(), 0, false};
    for (platform::Component* c : o.components()) {
        const unsigned kind = ui_role::of(*c);
        if ((kind & ui_role::kRect) && !rt) rt = static_cast<const RectTransform*>(c);
        if ((kind & ui_role::kCanvas) && !canvas) canvas = static_cast<const Canvas*>(c);
        if ((kind & ui_role::kMask) && !firstMask) firstMask = static_cast<const platform::Mask*>(c);
        if (kind & ui_role::kGraphic) graphics = true;
        if ((kind & ui_role::kGroup) && !link.stops) {
            const auto* g = static_cast<const platform::CanvasGroup*>(c);
            if (g->enabled()) {
                // Clamped, so a group can only dim what is below it, never brighten it.
                groupAlphas_.push_back(std::clamp(g->alpha, 0.0f, 1.0f));
                link.stops = g->ignoreParentGroups;
            }
        }
    }
    link.end = groupAlphas_.size();
    // A switched-off canvas inside a canvas takes its whole subtree out of drawing.
    if (canvas && !canvas->enabled()) {
        // Every way out after the push has to take this object's alphas off again, or its
        // siblings' ranges would be wrong.
        groupAlphas_.resize(link.begin);
        return;
    }
    DrawState next = in;
    Seen& seen = see(o.transform(), next.moved);
    // An object without enabled groups hands on its parent's link, which keeps the chain short.
    next.groups = link.end > link.begin ? &link : in.groups;
    next.parentSize = {};
    if (rt) {
        const platform::Mask* mask = firstMask && firstMask->enabled() ? firstMask : nullptr;
        const Rect rect = rectFrom(*rt, canvas, in.parentSize);
        next.parentSize = rect.size();
        // Corners cost a walk up the hierarchy, so they are computed only for elements that draw
        // or clip.
        if (graphics || mask) {
            // The rect is compared as well, because a size may change while the element's
            // transform stays the same.
            if (!seen.cornersKnown || !sameBits(seen.rect, rect)) {
                seen.corners = rt->worldCorners(rect);
                seen.rect = rect;
                seen.cornersKnown = true;
            }
            const auto& corners = seen.corners;
            const Rect box = screenBox(corners);
            // Drops elements wholly outside the clip. Their children are still walked, as they may
            // reach back into it.
            const bool visible = !in.clipped || box.overlaps(in.clip);
            // A mask told not to show its graphic draws nothing itself but still clips its
            // children below.
            if (graphics && visible && !(mask && !mask->showMaskGraphic)) {
                const float alpha = combinedAlpha(next.groups);
                for (platform::Component* c : o.components()) {
                    if (!(ui_role::of(*c) & ui_role::kGraphic)) continue;
                    auto* g = static_cast<platform::Graphic*>(c);
                    if (!g->enabled()) continue;
                    UiDrawItem& item = drawList_.emplace_back();
                    item.graphic = g;
                    for (int i = 0; i < 4; ++i) item.corners[i] = {corners[i].x, corners[i].y};
                    item.color = g->color;
                    // A colour alpha of 0.8 under two groups of 0.5 becomes 0.8 x 0.5 x 0.5 = 0.2.
                    item.color.a *= alpha;
                    // The element takes the clip from above it; its own mask applies to its
                    // children alone.
                    item.clipped = in.clipped;
                    item.clip = in.clip;
                }
            }
            if (mask) {
                next.clipped = true;
                // Nested masks narrow each other. The clip is the upright box around the mask, so
                // a turned mask clips to its bounds.
                next.clip = in.clipped ? intersect(in.clip, box) : box;
            }
        }
    }
    for (platform::Transform* child : o.transform().children()) drawWalk(child->gameObject(), next);
    groupAlphas_.resize(link.begin);
}

float UiSystem::combinedAlpha(const GroupLink* link) const {
    float a = 1.0f;
    // Climbs from the nearest groups outward and ends after a link that ignores its parents. With
    // no link the alpha is 1.
    for (; link; link = link->stops ? nullptr : link->up)
        for (size_t i = link->begin; i < link->end; ++i) a *= groupAlphas_[i];
    return a;
}

void UiSystem::buildDrawList() {
    layout();
    drawList_.clear();
    // Starting again at slot 0 is what lines this build's walk up with the last one's. The slots
    // themselves are kept, so unmoved elements reuse their corners.
    seenAt_ = 0;
    for (Canvas* c : canvases()) {
        // The groups above the canvas, nearest first, as one link.
        groupAlphas_.clear();
        GroupLink above;
        bool stops = false;
        // The walk below starts at the canvas, so groups on objects above it have to be gathered
        // here. An enabled group that ignores its parents ends both loops.
        for (const platform::Transform* t = c->transform().parent(); t && !stops; t = t->parent())
            for (platform::Component* comp : t->gameObject().components()) {
                if (!(ui_role::of(*comp) & ui_role::kGroup)) continue;
                const auto* g = static_cast<const platform::CanvasGroup*>(comp);
                if (!g->enabled()) continue;
                groupAlphas_.push_back(std::clamp(g->alpha, 0.0f, 1.0f));
                if ((stops = g->ignoreParentGroups)) break;
            }
        above.end = groupAlphas_.size();
        DrawState top;
        top.groups = above.end > 0 ? &above : nullptr;
        // The objects above the canvas: when one of them moved, every corner below is new.
        top.moved = false;
        // These parents take slots too, in the same order each time, ahead of the canvas's own
        // elements.
        for (const platform::Transform* t = c->transform().parent(); t; t = t->parent()) see(*t, top.moved);
        drawWalk(c->gameObject(), top);
    }
    drawListBuilt_ = true;
}

void UiSystem::draw(World&) {
    // Marks the list stale each frame. It is rebuilt at once only if it is to be kept; otherwise
    // the first drawList call does it, and a frame nobody asks about costs nothing.
    drawListBuilt_ = false;
    if (keepDrawList_) buildDrawList();
}

const std::vector<UiDrawItem>& UiSystem::drawList() {
    // Built at most once between two draw calls, so changes made after that show only after the
    // next draw.
    if (!drawListBuilt_) buildDrawList();
    return drawList_;
}

// ---- installation ---------------------------------------------------------------------------

void installUi(World& world) {
    // The world is given the system first; the service and the Gui registered next both point into
    // it, so it has to outlive their use.
    UiSystem& ui = world.install(std::make_unique<UiSystem>(world));
    world.provide<platform::UiService>(&ui);
    world.setGui(&ui.gui());
}

UiSystem* uiSystem(World& world) {
    // Gives nullptr when the world has no UI service, and also when the service is some other
    // implementation.
    return dynamic_cast<UiSystem*>(world.service(platform::serviceKey<platform::UiService>()));
}

}  // namespace engine
