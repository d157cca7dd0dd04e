/*
 * Keeps one flag, shown_, and answers from it what is hidden, which presses to withhold and what
 * the hint strip says. In auto mode an input listed in a KeyControls binding clears the flag; a
 * press on a hidden control, or by a finger, sets it again. An element counts as a touch control
 * through a TouchControl mark on itself or an ancestor. Hit tests use the corners in the UI
 * system's draw list.
 */
#include "desktop/TouchOverlay.h"

#include <SDL.h>

#include <algorithm>

#include "desktop/DesktopInput.h"
#include "engine/World.h"
#include "engine/ui/UiSystem.h"
#include "platform/core/GameObject.h"
#include "platform/input/KeyControls.h"
#include "platform/input/TouchControl.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

namespace desktop {

using platform::GameObject;
using platform::KeyControls;

namespace {

// The filter keeps only components that pass the dynamic_cast, which is what makes the static_cast
// below valid. The pointers are borrowed from the world, so they are used within one call and not
// stored.
std::vector<const KeyControls*> keyControlsOf(engine::World& world) {
    std::vector<const KeyControls*> out;
    for (platform::Component* c : world.findObjectsOfType(
             +[](platform::Component* c) -> bool { return dynamic_cast<KeyControls*>(c) != nullptr; }))
        out.push_back(static_cast<const KeyControls*>(c));
    return out;
}

template <class T>
bool contains(const std::vector<T>& v, T x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

// Whether the point lies inside the convex quad (corners in order).
bool inside(const std::array<platform::Vector2, 4>& c, platform::Vector2 p) {
    float sign = 0;
    for (int i = 0; i < 4; ++i) {
        const platform::Vector2 a = c[i], b = c[(i + 1) % 4];
        // The sign tells on which side of the edge the point lies. For the square (0,0), (0,10),
        // (10,10), (10,0), the point (5,5) gives -50 on each edge; (15,5) gives -150, -50, then
        // +50 and is rejected. Either winding works, and a zero (a point on the edge's line)
        // settles nothing, so the border counts as inside.
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (cross != 0) {
            if (sign != 0 && (cross > 0) != (sign > 0)) return false;
            sign = cross;
        }
    }
    return true;
}

// The text of the first active label in `o`'s subtree, or "".
std::string labelOf(const GameObject& o) {
    // Searches depth first, an object's own text before its children's. An inactive object ends
    // its whole branch, while a disabled or empty label only passes the search on to the children.
    if (!o.activeInHierarchy()) return "";
    if (const auto* t = o.getComponent<platform::Text>(); t && t->enabled() && !t->text.empty())
        return t->text;
    for (const platform::Transform* child : o.transform().children())
        if (std::string s = labelOf(child->gameObject()); !s.empty()) return s;
    return "";
}

}  // namespace

const platform::TouchControl* TouchOverlay::markOf(const GameObject& o) {
    for (const platform::Transform* t = &o.transform(); t; t = t->parent())
        if (const auto* m = t->gameObject().getComponent<platform::TouchControl>()) return m;
    return nullptr;
}

void TouchOverlay::played(engine::World& world, const std::vector<platform::KeyCode>& keys,
                          const std::vector<platform::InputAxis>& axes) {
    // These cheap tests come first, so the world is searched only when the input could actually
    // hide something.
    if (mode_ != TouchControlsMode::Auto || !shown_ || (keys.empty() && axes.empty())) return;
    for (const KeyControls* set : keyControlsOf(world))
        for (const KeyControls::Binding& b : set->bindings) {
            const bool key =
                std::any_of(keys.begin(), keys.end(), [&](auto k) { return contains(b.keys, k); });
            const bool axis =
                std::any_of(axes.begin(), axes.end(), [&](auto a) { return contains(b.axes, a); });
            if (key || axis) {
                shown_ = false;
                return;
            }
        }
}

bool TouchOverlay::onHidden(engine::World& world, platform::Vector2 point) const {
    if (shown_) return false;
    engine::UiSystem* ui = engine::uiSystem(world);
    if (!ui) return false;
    for (const engine::UiDrawItem& item : ui->drawList()) {
        const platform::Graphic* g = item.graphic.get();
        // The alpha limit is the one UiRenderer::draw uses, so an element too faint to be drawn
        // catches no press either.
        if (g && item.color.a > 0.002f && inside(item.corners, point) && markOf(g->gameObject())) return true;
    }
    return false;
}

bool TouchOverlay::takePress(engine::World& world, platform::Vector2 point, bool finger) {
    // This must be asked before shown_ changes, because onHidden answers false while the controls
    // are shown. The press that brings the controls back is therefore still withheld, whereas a
    // finger elsewhere shows them and returns false. In Never mode a press on a hidden control is
    // withheld and the controls stay hidden.
    const bool taken = onHidden(world, point);
    if (mode_ == TouchControlsMode::Auto && (taken || finger)) shown_ = true;
    return taken;
}

bool TouchOverlay::hides(const platform::Graphic& graphic) const {
    return !shown_ && markOf(graphic.gameObject());
}

std::string TouchOverlay::hint(engine::World& world, const DesktopInput& input) const {
    if (shown_) return "";
    engine::UiSystem* ui = engine::uiSystem(world);
    if (!ui) return "";
    // A control the game shows (something of it is drawn) and that could take a tap now, with
    // the keyboard keys of every binding that names it.
    auto drawn = [&](const GameObject& control) {
        for (const engine::UiDrawItem& item : ui->drawList())
            if (const platform::Graphic* g = item.graphic.get(); g && item.color.a > 0.002f) {
                const platform::Transform& t = g->gameObject().transform();
                if (&t == &control.transform() || t.isChildOf(control.transform())) return true;
            }
        return false;
    };
    struct Named {
        const GameObject* control;
        bool open;
        std::vector<std::string> keys;
    };
    std::vector<Named> controls;
    for (const KeyControls* set : keyControlsOf(world))
        for (const KeyControls::Binding& b : set->bindings) {
            const GameObject* control = b.control.get();
            if (!control || !markOf(*control)) continue;
            // Several bindings may name the same control; they share one entry, placed where the
            // control first appeared. Whether it is open is worked out once, when the entry is
            // made.
            auto it =
                std::find_if(controls.begin(), controls.end(), [&](auto& c) { return c.control == control; });
            if (it == controls.end())
                it = controls.insert(controls.end(),
                                     {control, drawn(*control) && !ui->tapRefusal(*control), {}});
            if (!it->open) continue;
            for (platform::KeyCode k : b.keys)
                for (const std::string& n : input.keysOf(k))
                    if (!n.empty() && !contains(it->keys, n)) it->keys.push_back(n);
        }
    std::vector<std::string> entries;
    for (const auto& [control, open, names] : controls) {
        if (names.empty()) continue;
        std::string keys;
        for (const std::string& n : names) keys += (keys.empty() ? "" : "/") + n;
        const platform::TouchControl* mark = markOf(*control);
        // A mark's own hint is used only when the mark sits on this very control. A mark found on
        // an ancestor may cover several controls, so each of those is named by its label instead.
        const std::string name =
            !mark->hint.empty() && &mark->gameObject() == control ? mark->hint : labelOf(*control);
        // Keys A and Left on a control labelled Brake give "A/Left Brake". Controls that yield the
        // same entry are listed once.
        const std::string entry = name.empty() ? keys : keys + " " + name;
        if (!contains(entries, entry)) entries.push_back(entry);
    }
    std::string out;
    for (const std::string& e : entries) out += (out.empty() ? "" : "   ") + e;
    return out;
}

}  // namespace desktop
