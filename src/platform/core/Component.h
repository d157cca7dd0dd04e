#pragma once
// Component: a piece of behaviour or data attached to exactly one GameObject.
#include <cstdint>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Value.h"

namespace engine {
class World;
class SceneLoader;
class Dispatch;
class ObjectIndex;
class Staging;
}  // namespace engine

namespace platform {

class GameObject;
class Transform;
struct TypeInfo;

class Component : public Object {
  public:
    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const TypeInfo& type() const { return *type_; }
    const std::string& typeName() const;

    // Shorthands for the same calls on the owning object.
    template <class T>
    T* getComponent() const;
    template <class T>
    T& requireComponent() const;
    const std::string& tag() const;
    bool compareTag(std::string_view tag) const;

    // Calls the operation `op` on every component of this component's object (see GameObject).
    void sendMessage(std::string_view op, const Value& arg = {}) const;

    // Lifecycle state, maintained by the runtime.
    enum Flags : uint8_t {
        kAwoken = 1,       // awake() has run
        kStarted = 2,      // start() has run (or was due while the component was not a behaviour)
        kEnabled = 4,      // behaviours: enabled; other components: always set
        kActive = 8,       // the object is active in the hierarchy
        kLive = 16,        // part of a running scene (not staged, not a template)
        kDestroying = 32,  // destroy requested; goes at the end of the frame
        kDead = 64,        // gone: its handle is released, its memory waits for the list upkeep
        kRunnable = kEnabled | kActive | kLive,
        kReady = kRunnable | kStarted,
    };
    uint8_t flags() const { return flags_; }
    uint64_t creationId() const { return creationId_; }

  protected:
    Component() = default;

  private:
    friend class engine::World;
    friend class engine::SceneLoader;
    friend class engine::Staging;
    friend class engine::Dispatch;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint64_t creationId_ = 0;
    uint8_t flags_ = kEnabled;
};

}  // namespace platform
