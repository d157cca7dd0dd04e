/*
 * Forwards object, component and behaviour calls to the running world, which Runtime::require()
 * supplies on each call. Work done here is limited to clamping layers, delivering messages,
 * building paths and checking named operations before they are timed. Timed calls reach the same
 * scheduler by two routes: the templates in the header bring a thunk and no OpInfo, while calls by
 * name bring an OpInfo and no thunk. Both carry an OpKey, which is what cancelling and querying go
 * by.
 */
#include "platform/core/GameObject.h"

#include <algorithm>
#include <exception>
#include <span>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Template.h"

namespace platform {

GameObject::GameObject() {
    // The transform is a member, not an entry of components_, so its back pointer is set here.
    // Component::gameObject() dereferences that pointer unchecked, and path() relies on it for
    // every parent.
    transform_.gameObject_ = this;
}
GameObject::~GameObject() = default;

GameObject& GameObject::create(std::string name) {
    return Runtime::require().createObject(std::move(name));
}

void GameObject::setName(std::string name) {
    Runtime::require().setName(*this, std::move(name));
}
void GameObject::setTag(std::string tag) {
    Runtime::require().setTag(*this, std::move(tag));
}
void GameObject::setLayer(int layer) {
    // Layers are kept within 0 to 31 by clamping, not by refusing: -3 becomes 0 and 40 becomes 31.
    layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer);
}
void GameObject::setActive(bool active) {
    Runtime::require().setActive(*this, active);
}

Component& GameObject::addComponent(const TypeInfo& type) {
    return Runtime::require().addComponent(*this, type);
}

void GameObject::sendMessage(std::string_view op, const Value& arg) const {
    // Copy first: a receiver may add or remove components. An object's few components are
    // copied on the stack; only a long list takes a heap copy.
    constexpr size_t kOnStack = 32;
    Component* onStack[kOnStack];
    std::vector<Component*> onHeap;
    std::span<Component* const> receivers;
    // Exactly 32 components still fit on the stack; 33 take the heap copy. The span covers only
    // the filled part of the array, whose remaining entries are uninitialised.
    if (components_.size() <= kOnStack) {
        std::copy(components_.begin(), components_.end(), onStack);
        receivers = {onStack, components_.size()};
    } else {
        onHeap = components_;
        receivers = onHeap;
    }
    // The handle is taken before any receiver runs, because a receiver may cause this object to
    // go. Releasing a handle clears its slot and raises the generation, so the check before each
    // call ends the loop before path() or another member is used on an object that is gone.
    const Handle self = handle();
    for (Component* c : receivers) {
        if (HandleTable::resolve(self) != this) return;
        const OpInfo* info = c->type().op(op);
        if (!info) continue;
        try {
            // A surplus argument is only reported; the operation is still called.
            if (info->arity == 0 && !arg.empty()) {
                log(path() + ": " + c->typeName() + "." + std::string(op) +
                    ": takes no argument, ignored one");
            }
            info->call(*c, arg);
        } catch (const std::exception& e) {
            log(path() + ": " + c->typeName() + "." + std::string(op) + ": " + e.what());
        }
    }
}

std::string GameObject::path() const {
    std::string p = name_;
    // Walks up from the parent and prepends each name: for Door in Room in House, p goes from
    // "Door" to "Room/Door" to "House/Room/Door". A root object yields just its name.
    for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
    return p;
}

GameObject& instantiate(const GameObject& source) {
    // The three pointers are position, rotation and parent, in that order; null marks one the
    // caller did not give.
    return Runtime::require().instantiate(source, nullptr, nullptr, nullptr);
}
GameObject& instantiate(const GameObject& source, const Vector3& position, const Quaternion& rotation) {
    return Runtime::require().instantiate(source, &position, &rotation, nullptr);
}
GameObject& instantiate(const GameObject& source, Transform* parent) {
    return Runtime::require().instantiate(source, nullptr, nullptr, parent);
}
GameObject& instantiate(const Template& source, const Vector3& position, const Quaternion& rotation) {
    // Resolves the template's root to an object, then takes the same path as copying a scene
    // object.
    return instantiate(source.root.require(), position, rotation);
}
GameObject& instantiate(const Template& source) {
    return instantiate(source.root.require());
}

void destroy(GameObject& object, float delay) {
    Runtime::require().destroy(object, delay);
}
void destroy(Component& component, float delay) {
    Runtime::require().destroy(component, delay);
}

GameObject* find(std::string_view nameOrPath) {
    return Runtime::require().find(nameOrPath);
}
GameObject* findWithTag(std::string_view tag) {
    return Runtime::require().findWithTag(tag);
}
std::vector<GameObject*> findAllWithTag(std::string_view tag) {
    return Runtime::require().findAllWithTag(tag);
}
Component* findObjectOfType(bool (*accepts)(Component*)) {
    return Runtime::require().findObjectOfType(accepts);
}
std::vector<Component*> findObjectsOfType(bool (*accepts)(Component*)) {
    return Runtime::require().findObjectsOfType(accepts);
}
size_t countWithTag(std::string_view tag) {
    return Runtime::require().countWithTag(tag);
}

// ---- Component ------------------------------------------------------------------------------

Transform& Component::transform() const {
    return gameObject_->transform();
}
const std::string& Component::typeName() const {
    return type_->name;
}
const std::string& Component::tag() const {
    return gameObject_->tag();
}
bool Component::compareTag(std::string_view tag) const {
    return gameObject_->compareTag(tag);
}
void Component::sendMessage(std::string_view op, const Value& arg) const {
    gameObject_->sendMessage(op, arg);
}

// ---- Behaviour ------------------------------------------------------------------------------

void Behaviour::setEnabled(bool enabled) {
    Runtime::require().setEnabled(*this, enabled);
}

void Behaviour::scheduleCall(const OpKey& key, CallThunk thunk, float delay, float every) {
    // The null is the OpInfo slot: the thunk already knows the concrete class and turns the key
    // back into a member pointer. An `every` of -1, as the one-shot invoke passes, means no
    // repeat.
    Runtime::require().schedule(*this, key, thunk, nullptr, delay, every);
}
void Behaviour::cancelCalls(const OpKey& key) {
    Runtime::require().cancel(*this, &key);
}
bool Behaviour::hasCalls(const OpKey& key) const {
    return Runtime::require().isScheduled(*this, &key);
}

// Gatekeeper for timing by name: returns the operation only if the type has it and it takes no
// argument, since a timed call has nowhere to carry one. Otherwise it logs one line, with `what`
// naming the calling method, and returns null so that nothing is scheduled.
const OpInfo* Behaviour::findOp(std::string_view op, const char* what) const {
    const OpInfo* info = type().op(op);
    if (!info) {
        log(gameObject().path() + ": " + typeName() + "." + what + ": no operation \"" + std::string(op) +
            "\" on " + typeName());
        return nullptr;
    }
    if (info->arity > 0) {
        log(gameObject().path() + ": " + typeName() + "." + what + ": operation \"" + std::string(op) +
            "\" takes an argument and cannot be timed");
        return nullptr;
    }
    return info;
}

void Behaviour::invoke(std::string_view op, float delay) {
    if (const OpInfo* info = findOp(op, "invoke"))
        Runtime::require().schedule(*this, info->key, nullptr, info, delay, -1.0f);
}
void Behaviour::invokeRepeating(std::string_view op, float firstDelay, float every) {
    if (const OpInfo* info = findOp(op, "invokeRepeating"))
        Runtime::require().schedule(*this, info->key, nullptr, info, firstDelay, every);
}
void Behaviour::cancelInvoke(std::string_view op) {
    // Looks the name up directly instead of through findOp(), so a name that cannot be timed is
    // passed over without a log line.
    if (const OpInfo* info = type().op(op); info && info->arity == 0)
        Runtime::require().cancel(*this, &info->key);
}
void Behaviour::cancelInvoke() {
    // A null key matches every timed call of this behaviour; isInvoking() without a name uses it
    // the same way.
    Runtime::require().cancel(*this, nullptr);
}
bool Behaviour::isInvoking(std::string_view op) const {
    const OpInfo* info = type().op(op);
    // The order matters: info is tested before its arity and key are read.
    return info && info->arity == 0 && Runtime::require().isScheduled(*this, &info->key);
}
bool Behaviour::isInvoking() const {
    return Runtime::require().isScheduled(*this, nullptr);
}

RoutineId Behaviour::startRoutine(Routine routine) {
    return Runtime::require().startRoutine(*this, std::move(routine));
}
void Behaviour::stopRoutine(RoutineId id) {
    Runtime::require().stopRoutine(*this, id);
}
void Behaviour::stopAllRoutines() {
    Runtime::require().stopAllRoutines(*this);
}

}  // namespace platform
