/*
 * Computes an element's rectangle from its parent's and keeps it in step with the object's
 * Transform. Reads such as size() walk up the parents through parentFrame(), while layoutNow()
 * resolves the parent once and then passes each computed rect down through layoutChildren().
 * apply() writes the Transform, and for a plain element it first calls sync(), which turns an
 * outside move into anchoredPosition_. lastWritten_, lastBase_ and lastParent_ are the memory that
 * makes such a move recognisable.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRole.h"

namespace platform {

void RectTransform::reflect(Reflect<RectTransform>& r) {
    r.field("anchorMin", &RectTransform::anchorMin_)
        .field("anchorMax", &RectTransform::anchorMax_)
        .field("pivot", &RectTransform::pivot_)
        .field("anchoredPosition", &RectTransform::anchoredPosition_)
        .field("sizeDelta", &RectTransform::sizeDelta_);
}

RectTransform* RectTransform::of(const GameObject& object) {
    return ui_role::first<RectTransform>(object, ui_role::kRect);
}

bool RectTransform::drivenByCanvas() const {
    const Canvas* c = Canvas::of(gameObject());
    return c && c->isRootCanvas();
}

// ---- geometry -------------------------------------------------------------------------------

RectTransform::Frame RectTransform::parentFrame() const {
    const Transform* p = gameObject().transform().parent();
    if (!p) return {};
    const RectTransform* pr = of(p->gameObject());
    // No rect still means a known parent: the owner handle is kept so that sync() can notice a
    // re-parenting.
    if (!pr) return {{}, {}, p->gameObject().handle()};
    return {pr->size(), pr->pivot_, p->gameObject().handle()};
}

Vector2 RectTransform::size() const {
    if (drivenByCanvas()) return Canvas::of(gameObject())->size();
    const Frame f = parentFrame();
    return Vector2::scale(anchorMax_ - anchorMin_, f.size) + sizeDelta_;
}

Rect RectTransform::rect() const {
    const Vector2 s = size();
    const Vector2 p = drivenByCanvas() ? Vector2{0.5f, 0.5f} : pivot_;
    return {-p.x * s.x, -p.y * s.y, s.x, s.y};
}

Vector2 RectTransform::placement(const Frame& parent) const {
    // For one axis: parent size 200, parent pivot 0.5, anchors 0.25 and 0.75, own pivot 0 and
    // offset 10 give parentMin -100, aMin -50, aMax 50 and a result of -40.
    const Vector2 parentMin = -Vector2::scale(parent.pivot, parent.size);
    const Vector2 aMin = parentMin + Vector2::scale(anchorMin_, parent.size);
    const Vector2 aMax = parentMin + Vector2::scale(anchorMax_, parent.size);
    return aMin + Vector2::scale(aMax - aMin, pivot_) + anchoredPosition_;
}

void RectTransform::sync(const Frame& parent) const {
    // Before the first layout there is no written position to compare with, so the Transform's
    // place is not taken for a move.
    if (!laidOut_) return;
    const Vector3& lp = gameObject().transform().localPosition();
    if (lp.x == lastWritten_.x && lp.y == lastWritten_.y) return;
    // Moved from outside: that position is the element's new place, measured against the anchors
    // as the last layout put them (the parent may have been resized since), or against the new
    // parent's after a re-parenting.
    const Vector2 base = parent.owner == lastParent_ ? lastBase_ : placement(parent) - anchoredPosition_;
    // With lastBase_ 50 and the Transform moved to 80, the offset becomes 30; if the parent's
    // growth has put the anchors at 70, the next layout places the element at 100.
    anchoredPosition_ = Vector2{lp.x, lp.y} - base;
    // Marks the move as taken over; otherwise the next sync would find it again and overwrite an
    // offset written to the field in between.
    lastWritten_ = {lp.x, lp.y};
}

Vector2 RectTransform::apply(const Frame& parent, const Canvas* rootCanvas) {
    Transform& t = gameObject().transform();
    if (const Canvas* c = rootCanvas) {
        const Vector2 s = c->size();
        const float k = c->effectiveScale();
        anchorMin_ = anchorMax_ = Vector2::zero();
        pivot_ = {0.5f, 0.5f};
        sizeDelta_ = s;
        // Half the rect in screen pixels: at 1280x720 and k 2, s is 640x360 and the centre is
        // (640, 360).
        anchoredPosition_ = s * (0.5f * k);
        t.setPosition({anchoredPosition_.x, anchoredPosition_.y, 0.0f});
        t.setRotation(Quaternion::identity());
        t.setLocalScale({k, k, 1.0f});
        // setPosition() takes a world position but sync() compares local ones, so the local result
        // is read back.
        const Vector3& lp = t.localPosition();
        lastWritten_ = {lp.x, lp.y};
        laidOut_ = true;
        return s;
    }
    // Must come before the write below, which would otherwise erase a move made from outside.
    sync(parent);
    const Vector2 p = placement(parent);
    t.setLocalPosition({p.x, p.y, t.localPosition().z});
    lastWritten_ = p;
    lastBase_ = p - anchoredPosition_;
    lastParent_ = parent.owner;
    laidOut_ = true;
    return Vector2::scale(anchorMax_ - anchorMin_, parent.size) + sizeDelta_;
}

void RectTransform::layoutChildren(Transform& t, const Frame& frame, bool underCanvas) {
    for (Transform* child : t.children()) {
        // One look at the child's components: its first rect and its first canvas. Below a
        // canvas a canvas changes nothing (it is laid out as a plain element), so the look ends
        // at the rect.
        RectTransform* r = nullptr;
        const Canvas* canvas = nullptr;
        for (Component* c : child->gameObject().components()) {
            const uint32_t role = ui_role::of(*c);
            if ((role & ui_role::kRect) && !r) {
                r = static_cast<RectTransform*>(c);
                if (underCanvas) break;
            }
            if ((role & ui_role::kCanvas) && !canvas) canvas = static_cast<const Canvas*>(c);
        }
        const bool below = underCanvas || canvas;
        if (r) {
            // A canvas drives the rect only when none lies above. The pivot is read after this
            // call, which resets it for a root canvas.
            const Vector2 s = r->apply(frame, underCanvas ? nullptr : canvas);
            layoutChildren(*child, {s, r->pivot_, child->gameObject().handle()}, below);
        } else {
            layoutChildren(*child, {{}, {}, child->gameObject().handle()}, below);
        }
    }
}

void RectTransform::layoutNow() {
    const Canvas* canvas = Canvas::of(gameObject());
    bool above = false;
    for (const Transform* p = gameObject().transform().parent(); p && !above; p = p->parent())
        above = Canvas::of(p->gameObject()) != nullptr;
    const Vector2 s = apply(parentFrame(), above ? nullptr : canvas);
    layoutChildren(gameObject().transform(), {s, pivot_, gameObject().handle()}, above || canvas);
}

// ---- fields ---------------------------------------------------------------------------------

Vector2 RectTransform::anchoredPosition() const {
    sync(parentFrame());
    return anchoredPosition_;
}

void RectTransform::setAnchoredPosition(Vector2 v) {
    anchoredPosition_ = v;
    const Frame f = parentFrame();
    laidOut_ = false;  // this value wins over a Transform move not yet taken over
    const Canvas* c = Canvas::of(gameObject());
    // Only this element is laid out: positions below it are relative to its pivot point, so moving
    // it changes none of them. On a root canvas the new value is overwritten by the screen's
    // centre.
    apply(f, c && c->isRootCanvas() ? c : nullptr);
}

void RectTransform::setAnchorMin(Vector2 v) {
    // Taken over before the anchors change: after a re-parenting, sync() measures from the current
    // anchors, and new ones would yield a different offset.
    sync(parentFrame());
    anchorMin_ = v;
    layoutNow();
}

void RectTransform::setAnchorMax(Vector2 v) {
    sync(parentFrame());
    anchorMax_ = v;
    layoutNow();
}

void RectTransform::setPivot(Vector2 v) {
    sync(parentFrame());
    // The offset stays, so on a plain element with equal anchors the pivot point stays put and the
    // rect shifts around it: width 100 goes from -50..50 to 0..100 when the pivot's x drops from
    // 0.5 to 0.
    pivot_ = v;
    layoutNow();
}

void RectTransform::setSizeDelta(Vector2 v) {
    sync(parentFrame());
    sizeDelta_ = v;
    layoutNow();
}

// ---- the Transform's part -------------------------------------------------------------------

Quaternion RectTransform::localRotation() const {
    return gameObject().transform().localRotation();
}
void RectTransform::setLocalRotation(const Quaternion& q) {
    gameObject().transform().setLocalRotation(q);
}
Vector3 RectTransform::localEulerAngles() const {
    return gameObject().transform().localEulerAngles();
}
void RectTransform::setLocalEulerAngles(const Vector3& e) {
    gameObject().transform().setLocalEulerAngles(e);
}
Vector3 RectTransform::localScale() const {
    return gameObject().transform().localScale();
}
void RectTransform::setLocalScale(const Vector3& s) {
    gameObject().transform().setLocalScale(s);
}
Vector3 RectTransform::position() const {
    return gameObject().transform().position();
}
void RectTransform::setPosition(const Vector3& p) {
    // Only the Transform changes here; anchoredPosition_ catches up at the next sync().
    gameObject().transform().setPosition(p);
}
Quaternion RectTransform::rotation() const {
    return gameObject().transform().rotation();
}
void RectTransform::setRotation(const Quaternion& q) {
    gameObject().transform().setRotation(q);
}
Vector3 RectTransform::eulerAngles() const {
    return gameObject().transform().eulerAngles();
}
void RectTransform::setEulerAngles(const Vector3& e) {
    gameObject().transform().setEulerAngles(e);
}

std::array<Vector3, 4> RectTransform::worldCorners() const {
    // rect() is computed fresh but the walk uses Transform positions as last written, so fields
    // set directly need a layout before the corners match.
    return worldCorners(rect());
}

std::array<Vector3, 4> RectTransform::worldCorners(const Rect& r) const {
    // The four corners go up the hierarchy together, by the steps of Transform::transformPoint
    // (kept as rows of x, y and z so that the compiler can take the four at once).
    float x[4] = {r.xMin(), r.xMin(), r.xMax(), r.xMax()};
    float y[4] = {r.yMin(), r.yMax(), r.yMax(), r.yMin()};
    float z[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (const Transform* t = &gameObject().transform(); t; t = t->parent()) {
        const Vector3 position = t->localPosition(), scale = t->localScale();
        const Quaternion rotation = t->localRotation();
        for (int i = 0; i < 4; ++i) {
            const Vector3 p = position + rotation * Vector3::scale(scale, Vector3{x[i], y[i], z[i]});
            x[i] = p.x, y[i] = p.y, z[i] = p.z;
        }
    }
    return {Vector3{x[0], y[0], z[0]}, Vector3{x[1], y[1], z[1]}, Vector3{x[2], y[2], z[2]},
            Vector3{x[3], y[3], z[3]}};
}

}  // namespace platform
