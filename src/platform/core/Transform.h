#pragma once
// Transform: position, rotation and scale of an object, and its place in the hierarchy.
// Local values are stored; world values are composed from the parents on request.
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace platform {

enum class Space { Self, World };

class Transform final : public Component {
  public:
    // Local (relative to the parent; world values for a root).
    const Vector3& localPosition() const { return localPosition_; }
    void setLocalPosition(const Vector3& p) {
        localPosition_ = p;
        changed();
    }
    const Quaternion& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quaternion& q) {
        localRotation_ = q.normalized();
        changed();
    }
    const Vector3& localScale() const { return localScale_; }
    void setLocalScale(const Vector3& s) {
        localScale_ = s;
        changed();
    }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(const Vector3& e) {
        localRotation_ = Quaternion::euler(e);
        changed();
    }

    // World.
    Vector3 position() const;
    void setPosition(const Vector3& p);
    Quaternion rotation() const;
    void setRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(const Vector3& e) { setRotation(Quaternion::euler(e)); }
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    // Turns the forward axis towards a point.
    void lookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3::up());
    void lookAt(const Transform& target, const Vector3& worldUp = Vector3::up()) {
        lookAt(target.position(), worldUp);
    }
    void translate(const Vector3& v, Space space = Space::Self);
    void rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    void rotate(const Vector3& axis, float degrees, Space space = Space::Self);

    Vector3 transformPoint(const Vector3& local) const;
    Vector3 inverseTransformPoint(const Vector3& world) const;
    Vector3 transformDirection(const Vector3& local) const { return rotation() * local; }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    Transform& root();
    // keepWorld: the object keeps its world position and rotation under the new parent.
    void setParent(Transform* parent, bool keepWorld = true);
    size_t childCount() const { return children_.size(); }
    Transform& child(size_t i) const { return *children_.at(i); }
    const std::vector<Transform*>& children() const { return children_; }
    // A descendant by relative path ("Canvas/Pause"), or nullptr.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform& other) const;

    // Change marks, for a system that keeps copies of world poses (the physics backend keeps those
    // of static colliders) and would rather not read every pose every step. While the current
    // world tracks changes (Runtime::trackPoseChanges), the first change of an object's local
    // position, rotation, scale or parent after the list was taken puts the object on the
    // world's list (Runtime::takePoseChanges). A change moves everything below the object too:
    // watchPose() counts a watcher on the object and those above it (unwatchPose takes it back;
    // a new parent takes over the counts of what moves under it), so the taker walks down from a
    // changed object only where something is watched.
    void watchPose();
    void unwatchPose();
    bool poseWatched() const { return watchers_ > 0; }

  private:
    friend class GameObject;
    friend class Runtime;
    friend class engine::World;
    friend class engine::SceneLoader;
    friend class engine::Staging;
    Transform() = default;
    void changed() {
        if (!queued_) queue();
    }
    void queue();
    // The watchers at or below this object leave `from`'s chain for `to`'s (a change of parent).
    void carryWatchers(Transform* from, Transform* to);
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    bool queued_ = false;    // on the current world's change list
    uint32_t watchers_ = 0;  // watchers of this object's pose and of those below it
};

}  // namespace platform
