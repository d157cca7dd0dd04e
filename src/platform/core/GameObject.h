#pragma once
// GameObject: a named, tagged node of a scene with a Transform and components.
// Objects are created and owned by the running world; game code holds them through Ref<GameObject>.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "platform/core/Value.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace platform {

struct TypeInfo;
struct Template;

class GameObject final : public Object {
  public:
    // A new empty, active object at the root of the running scene.
    static GameObject& create(std::string name = "GameObject");

    const std::string& name() const { return name_; }
    void setName(std::string name);
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::vector<Component*>& components() const { return components_; }
    template <class T>
    T* getComponent() const {
        for (Component* c : components_)
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    // The first component of type T; without one, MissingReference, as using an empty Ref<T> does
    // (the step that needs it stops).
    template <class T>
    T& requireComponent() const {
        if (T* c = getComponent<T>()) return *c;
        throw MissingReference(platform::typeName<T>());
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    // This object or the nearest parent that has a T.
    template <class T>
    T* getComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->gameObject().getComponent<T>()) return c;
        return nullptr;
    }
    // This object or a descendant (depth first, in child order) that has a T.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* c = getComponent<T>()) return c;
        for (Transform* child : transform_.children())
            if (T* c = child->gameObject().getComponentInChildren<T>(includeInactive)) return c;
        return nullptr;
    }
    template <class T>
    T& addComponent();
    Component& addComponent(const TypeInfo& type);

    // Calls the operation named `op` (through the registry) on every component of this object that
    // has one; nothing happens when none has. A failing receiver logs one line; the others still run.
    void sendMessage(std::string_view op, const Value& arg = {}) const;

    // "Parent/Child/Name" from the scene root.
    std::string path() const;
    uint64_t creationId() const { return creationId_; }
    bool isTemplate() const { return isTemplate_; }
    bool isLive() const { return live_; }
    bool isDestroying() const { return destroying_; }

  private:
    friend class engine::World;
    friend class engine::SceneLoader;
    friend class engine::ObjectIndex;
    friend class engine::Staging;
    friend class Transform;
    GameObject();
    ~GameObject() override;

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool live_ = false;        // committed to a running scene
    bool isTemplate_ = false;  // part of a template: never awake, never found
    bool destroying_ = false;
    bool dead_ = false;  // gone; memory freed at the end-of-frame list upkeep
    uint64_t creationId_ = 0;
    Transform transform_;
    std::vector<Component*> components_;
};

// Copies of objects (a template, or a scene object) with their children and components. Refs that
// pointed inside the copied hierarchy point inside the copy.
GameObject& instantiate(const GameObject& source);
GameObject& instantiate(const GameObject& source, const Vector3& position, const Quaternion& rotation);
GameObject& instantiate(const GameObject& source, Transform* parent);
GameObject& instantiate(const Template& source, const Vector3& position, const Quaternion& rotation);
GameObject& instantiate(const Template& source);

// Removes an object (with its children) or a component at the end of the frame, or after `delay`
// seconds of game time.
void destroy(GameObject& object, float delay = 0.0f);
void destroy(Component& component, float delay = 0.0f);

// Look-ups over the running scene: active objects only, in creation order.
GameObject* find(std::string_view nameOrPath);
GameObject* findWithTag(std::string_view tag);
std::vector<GameObject*> findAllWithTag(std::string_view tag);
Component* findObjectOfType(bool (*accepts)(Component*));
template <class T>
T* findObjectOfType() {
    return dynamic_cast<T*>(
        findObjectOfType(+[](Component* c) -> bool { return dynamic_cast<T*>(c) != nullptr; }));
}
// Every component of a type on an active object, in creation order, leaving out objects whose
// removal was asked for (with their children).
std::vector<Component*> findObjectsOfType(bool (*accepts)(Component*));
template <class T>
bool isOfType(Component* c) {
    return dynamic_cast<T*>(c) != nullptr;
}
template <class T>
std::vector<T*> findObjectsOfType() {
    std::vector<T*> out;
    for (Component* c : findObjectsOfType(&isOfType<T>)) out.push_back(static_cast<T*>(c));
    return out;
}
// Whether a component of a type on an active object whose removal was not asked for passes
// `test`: what findObjectsOfType would list, asked without making the list (for per-frame checks).
template <class T, class Test>
bool anyObjectOfType(const Test& test) {
    return Runtime::require().anyObjectOfType(
        &isOfType<T>,
        [](Component& c, const void* context) -> bool {
            return (*static_cast<const Test*>(context))(static_cast<const T&>(c));
        },
        &test);
}
// How many active objects carry `tag`, leaving out those whose removal was asked for (with their
// children): an object that is going at the end of this frame no longer counts.
size_t countWithTag(std::string_view tag);

}  // namespace platform
