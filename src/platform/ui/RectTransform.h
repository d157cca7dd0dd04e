#pragma once
// RectTransform: the rectangle of a UI element, laid out from its parent's rectangle.
//
// Layout, in the parent's local space (origin at the parent's pivot, pixel units, +y up):
//   parent rect   = from -parentPivot * parentSize to (1 - parentPivot) * parentSize
//   anchor min/max = parent rect min + anchorMin/anchorMax * parentSize
//   size          = (anchor max - anchor min) + sizeDelta
//   pivot point   = anchor min + (anchor max - anchor min) * pivot + anchoredPosition
//   own rect      = from -pivot * size to (1 - pivot) * size, relative to the pivot point
// A parent without a RectTransform (or no parent) counts as a rect of size 0 at its origin, so the
// anchors collapse there and anchoredPosition is the local position. The RectTransform of a root
// Canvas is driven by the canvas: the screen's rect (see Canvas).
//
// The element's place in the world is the object's Transform: the layout writes the Transform's
// local x and y (the pivot point; z is left alone), and rotation and scale are the Transform's own
// local rotation and scale (the accessors here forward to it). So world (screen-space) position,
// rotation and scale read through the Transform and compose through rotated and scaled parents.
// When something else moved the Transform since the last layout (a position write, a re-parenting
// that keeps the world position), that local position wins: it becomes the new anchoredPosition
// the next time the element is read or laid out, measured from where the last layout's anchors
// were (from the new parent's after a re-parenting). So a parent resized after the move, before
// the element was read, still carries the element along with its anchors.
//
// When the layout runs: every setter lays out the element (and, for anchors, pivot and size, all
// UI elements below it) at once; the UI runtime lays out every canvas when a canvas is switched
// on, at the start of every frame and before it builds the draw list, which picks up fields written directly
// (scene files, scenario `set`, animations). A new element's Transform position (a scene's
// position key, the place a copy was made at) is replaced by its first layout: place elements
// with anchoredPosition. A copy of a laid-out element lands where the original is.
#include <array>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace platform {

class Canvas;

class RectTransform final : public Component {
  public:
    Vector2 anchorMin() const { return anchorMin_; }
    void setAnchorMin(Vector2 v);
    Vector2 anchorMax() const { return anchorMax_; }
    void setAnchorMax(Vector2 v);
    Vector2 pivot() const { return pivot_; }
    void setPivot(Vector2 v);
    Vector2 anchoredPosition() const;
    void setAnchoredPosition(Vector2 v);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(Vector2 v);

    // The element's size and its rect relative to its pivot (x, y: the min corner).
    Vector2 size() const;
    Rect rect() const;

    // Rotation and scale: the object's Transform's.
    Quaternion localRotation() const;
    void setLocalRotation(const Quaternion& q);
    Vector3 localEulerAngles() const;
    void setLocalEulerAngles(const Vector3& e);
    Vector3 localScale() const;
    void setLocalScale(const Vector3& s);
    // World (screen space for an overlay canvas).
    Vector3 position() const;  // the pivot point
    void setPosition(const Vector3& p);
    Quaternion rotation() const;
    void setRotation(const Quaternion& q);
    Vector3 eulerAngles() const;
    void setEulerAngles(const Vector3& e);
    // The rect's corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> worldCorners() const;
    // The same for a rect already known (what rect() gives).
    std::array<Vector3, 4> worldCorners(const Rect& rect) const;

    // Lays out this element and every UI element below it now.
    void layoutNow();

    // The RectTransform of `object`, or nullptr (the role its type carries, no casts).
    static RectTransform* of(const GameObject& object);

    static void reflect(Reflect<RectTransform>& r);

  private:
    struct Frame {
        Vector2 size;
        Vector2 pivot;
        Handle owner;  // the object whose rect it is (the parent), or none
    };
    // The rect this element is laid out in (its parent's), computed up the hierarchy.
    Frame parentFrame() const;
    // The pivot point's local position for `parent`.
    Vector2 placement(const Frame& parent) const;
    // Takes a Transform position written by something else as the new anchoredPosition.
    void sync(const Frame& parent) const;
    // Writes the Transform; returns this element's size. `rootCanvas`: the root Canvas on this
    // object, which drives the rect (nullptr for a plain element).
    Vector2 apply(const Frame& parent, const Canvas* rootCanvas);
    // Lays out the UI elements below `t`, whose rect is `frame`; `underCanvas`: a Canvas is on `t`
    // or above it (so a Canvas below is laid out as a plain element).
    static void layoutChildren(Transform& t, const Frame& frame, bool underCanvas);
    bool drivenByCanvas() const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    mutable Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100.0f, 100.0f};
    mutable Vector2 lastWritten_;  // the local x, y the layout last wrote (or sync took over)
    mutable Vector2 lastBase_;     // that position minus anchoredPosition: where the anchors put it
    mutable Handle lastParent_;    // the parent it was laid out in
    mutable bool laidOut_ = false;
};

}  // namespace platform
