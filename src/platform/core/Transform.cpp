/*
 * Composes world poses from stored local values by walking the parent chain, and turns world
 * values back into local ones when they are set. Nothing is cached, so a read costs one step per
 * ancestor and is right straight after a parent moves. Setters end in changed(), which puts the
 * object on the current world's change list at most once until takePoseChanges empties it. Watcher
 * counts are kept along the same parent chain.
 */
#include "platform/core/Transform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"

namespace platform {

// Each ancestor scales, then rotates, then translates. A child at (1,0,0) under an unrotated root
// at (10,0,0) with scale 2 ends at (12,0,0).
Vector3 Transform::position() const {
    Vector3 p = localPosition_;
    for (const Transform* t = parent_; t; t = t->parent_)
        p = t->localPosition_ + t->localRotation_ * Vector3::scale(t->localScale_, p);
    return p;
}

Quaternion Transform::rotation() const {
    Quaternion q = localRotation_;
    for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
    return q;
}

// A plain product per axis that ignores rotations between the levels, so it is exact only when the
// scaled axes line up or the scale is uniform.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_) s = Vector3::scale(t->localScale_, s);
    return s;
}

void Transform::setPosition(const Vector3& p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    changed();
}

// World rotation is parent times local, so the parent's inverse goes on the left. Normalising
// stops rounding errors from building up over repeated turns.
void Transform::setRotation(const Quaternion& q) {
    localRotation_ = (parent_ ? Quaternion::inverse(parent_->rotation()) * q : q).normalized();
    changed();
}

Vector3 Transform::transformPoint(const Vector3& local) const {
    Vector3 p = local;
    for (const Transform* t = this; t; t = t->parent_)
        p = t->localPosition_ + t->localRotation_ * Vector3::scale(t->localScale_, p);
    return p;
}

// Recursion undoes the root first and this object last, each in reverse order: translation,
// rotation, scale. An axis with scale 0 has no inverse and yields 0 instead of infinity.
Vector3 Transform::inverseTransformPoint(const Vector3& world) const {
    const Vector3 local = parent_ ? parent_->inverseTransformPoint(world) : world;
    const Vector3 unrotated = Quaternion::inverse(localRotation_) * (local - localPosition_);
    auto inv = [](float s) { return s == 0.0f ? 0.0f : 1.0f / s; };
    return Vector3::scale(unrotated, Vector3{inv(localScale_.x), inv(localScale_.y), inv(localScale_.z)});
}

void Transform::lookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    const Vector3 dir = worldPoint - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (dir.sqrMagnitude() < 1e-12f) return;
    setRotation(Quaternion::lookRotation(dir, worldUp));
}

// In Self space the offset is rotated but not scaled, so the object moves by the length of v in
// world units.
void Transform::translate(const Vector3& v, Space space) {
    setPosition(position() + (space == Space::Self ? rotation() * v : v));
}

void Transform::rotate(const Vector3& eulerDegrees, Space space) {
    const Quaternion r = Quaternion::euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes and needs no parents; on the
    // left, about the world axes.
    if (space == Space::Self) {
        localRotation_ = (localRotation_ * r).normalized();
        changed();
    } else
        setRotation(r * rotation());
}

void Transform::rotate(const Vector3& axis, float degrees, Space space) {
    const Quaternion r = Quaternion::angleAxis(degrees, axis);
    if (space == Space::Self) {
        localRotation_ = (localRotation_ * r).normalized();
        changed();
    } else
        setRotation(r * rotation());
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

void Transform::setParent(Transform* parent, bool keepWorld) {
    Runtime::require().setParent(*this, parent, keepWorld);
}

// An empty path gives this object. Among siblings of the same name only the first is followed,
// without going back to try the others.
Transform* Transform::find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
    }
    return const_cast<Transform*>(t);
}

// The mark is set only when the object is really listed, so changes made while tracking is off do
// not block a later entry. A handle is stored because the object may be gone before the list is
// taken.
void Transform::queue() {
    Runtime* r = Runtime::current();
    if (!r || !r->tracksPoseChanges()) return;
    queued_ = true;
    r->poseChanges_.push_back(handle());
}

void Transform::watchPose() {
    for (Transform* t = this; t; t = t->parent_) ++t->watchers_;
}

void Transform::unwatchPose() {
    for (Transform* t = this; t; t = t->parent_)
        if (t->watchers_ > 0) --t->watchers_;
}

// Both arguments are parents; this object's own count stays. With n = 2, an old parent goes from 5
// to 3 and a new one from 1 to 3, while an ancestor common to both ends unchanged.
void Transform::carryWatchers(Transform* from, Transform* to) {
    const uint32_t n = watchers_;
    if (n == 0) return;
    for (Transform* t = from; t; t = t->parent_) t->watchers_ = t->watchers_ > n ? t->watchers_ - n : 0;
    for (Transform* t = to; t; t = t->parent_) t->watchers_ += n;
}

// Clearing the mark lets the next change list the object again. Handles that no longer resolve are
// dropped.
void Runtime::takePoseChanges(std::vector<Transform*>& out) {
    out.clear();
    for (Handle h : poseChanges_)
        if (auto* t = static_cast<Transform*>(HandleTable::resolve(h))) {
            t->queued_ = false;
            out.push_back(t);
        }
    poseChanges_.clear();
}

// The walk starts at this object, so it counts as a child of itself.
bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

}  // namespace platform
