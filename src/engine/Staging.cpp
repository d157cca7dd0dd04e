/*
 * Builds objects and components outside the running scene, and copies whole hierarchies there.
 * Creation ids come from one counter, so they rise in the order things are made. A copy takes two
 * passes: cloneTree() builds the structure and records which new object stands for which original,
 * then copy() fills in flags and fields with that map at hand. The split lets a ref to an object
 * further down the tree find its counterpart. No hooks run here; World registers and wakes the
 * result.
 */
#include "engine/Staging.h"

#include <functional>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Behaviour.h"

namespace engine {

using platform::Component;
using platform::GameObject;
using platform::Transform;

// The object is constructed in pool memory, so whoever frees it must call the destructor and then
// release the slot; delete would be wrong.
GameObject& Staging::createObject(std::string name, GameObject* parent) {
    auto* o = new (pool().allocate()) GameObject();
    o->name_ = std::move(name);
    // The object and its built-in Transform share one creation id.
    o->creationId_ = nextCreationId_++;
    o->transform_.type_ = &platform::Registry::instance().ensure<Transform>();
    o->transform_.creationId_ = o->creationId_;
    // The Transform counts as awoken and started from birth, so nothing tries to wake it later.
    // Live and active are added by World::registerLive().
    o->transform_.flags_ = Component::kEnabled | Component::kAwoken | Component::kStarted;
    if (parent) {
        // Listed under its parent, or freed: nothing is left that no one would free.
        try {
            parent->transform_.children_.push_back(&o->transform_);
        } catch (...) {
            o->~GameObject();
            pool().release(o);
            throw;
        }
        o->transform_.parent_ = &parent->transform_;
        // A first value taken from the parent; copy() works it out again once the active switches
        // are copied.
        o->activeInHierarchy_ = parent->activeInHierarchy_;
    }
    return *o;
}

Component& Staging::addComponent(GameObject& object, const platform::TypeInfo& type) {
    if (!type.create) throw std::invalid_argument(type.name + " cannot be added to an object");
    Component* c = type.createComponent();
    c->gameObject_ = &object;
    c->type_ = &type;
    c->creationId_ = nextCreationId_++;
    // Neither awoken nor started: those flags are what World checks later to run the hooks once.
    c->flags_ = Component::kEnabled;
    if (object.activeInHierarchy_) c->flags_ |= Component::kActive;
    try {
        object.components_.push_back(c);
    } catch (...) {
        type.destroy(c);
        throw;
    }
    return *c;
}

namespace {
using Remap = std::unordered_map<const platform::Object*, platform::Object*>;

// Copies one value of type `d`, going down through vectors and records, and redirects refs and
// event targets that have an entry in `remap`.
void copyValue(const platform::TypeDesc* d, void* dst, const void* src, const Remap& remap) {
    switch (d->kind) {
        case platform::Kind::Ref: {
            platform::Object* o = d->getRef(src);
            // A ref to something outside the copied tree, or null, has no entry and is taken as it
            // is. A vector {child, outsider, null} becomes {copied child, outsider, null}.
            auto it = remap.find(o);
            d->setRef(dst, it == remap.end() ? o : it->second);
            return;
        }
        case platform::Kind::Vector: {
            const size_t n = d->vectorSize(src);
            d->vectorResize(dst, n);
            for (size_t i = 0; i < n; ++i)
                copyValue(d->element, d->vectorAt(dst, i), d->vectorAt(const_cast<void*>(src), i), remap);
            return;
        }
        case platform::Kind::Record:
            for (const auto& f : d->record->fields)
                copyValue(f.type, f.address(dst), f.address(const_cast<void*>(src)), remap);
            return;
        case platform::Kind::Event: {
            auto& to = *static_cast<platform::Event*>(dst);
            // The calls are copied whole first, then the targets inside the tree are swapped for
            // their copies.
            to = *static_cast<const platform::Event*>(src);
            for (auto& c : to.calls) {
                auto it = remap.find(c.target.get());
                if (it != remap.end())
                    c.target = platform::Ref<Component>(static_cast<Component*>(it->second));
            }
            return;
        }
        case platform::Kind::Opaque:
            // Not copied: the new component keeps what its constructor gave it.
            return;
        default:
            if (d->assign) d->assign(dst, src);
    }
}

void collectPreorder(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* c : root.transform().children()) collectPreorder(c->gameObject(), out);
}

// Builds the objects and components of the copy; their values come once all of them exist.
void cloneTree(Staging& s, const GameObject& src, GameObject* parent, Remap& remap,
               std::vector<std::pair<const Component*, Component*>>& pairs, GameObject*& out) {
    GameObject& o = s.createObject(src.name(), parent);
    // Handed out before anything else can fail, so the caller can free a half-built copy from its
    // root.
    out = &o;
    remap[&src] = &o;
    remap[&src.transform()] = &o.transform();
    o.transform().setLocalPosition(src.transform().localPosition());
    o.transform().setLocalRotation(src.transform().localRotation());
    o.transform().setLocalScale(src.transform().localScale());
    for (const Component* c : src.components()) {
        Component& copy = s.addComponent(o, c->type());
        remap[c] = &copy;
        pairs.emplace_back(c, &copy);
    }
    for (Transform* child : src.transform().children()) {
        // Children hang under `o` already, so the caller needs no pointer to them.
        GameObject* ignored = nullptr;
        cloneTree(s, child->gameObject(), &o, remap, pairs, ignored);
    }
}
}  // namespace

void Staging::copy(const GameObject& source, GameObject*& root) {
    Remap remap;
    std::vector<std::pair<const Component*, Component*>> pairs;
    root = nullptr;
    cloneTree(*this, source, nullptr, remap, pairs, root);
    // Tags, layers, active flags and fields once every object of the copy exists.
    std::vector<GameObject*> copies;
    collectPreorder(*root, copies);
    std::vector<const GameObject*> originals;
    std::function<void(const GameObject&)> walk = [&](const GameObject& g) {
        originals.push_back(&g);
        for (Transform* c : g.transform().children()) walk(c->gameObject());
    };
    walk(source);
    // Both lists are in preorder and cloneTree() keeps the order of children, so index i names the
    // same object in each.
    for (size_t i = 0; i < copies.size(); ++i) {
        copies[i]->tag_ = originals[i]->tag_;
        copies[i]->layer_ = originals[i]->layer_;
        copies[i]->activeSelf_ = originals[i]->activeSelf_;
    }
    // Parents come before children, so the parent's value is already final. With a switched-off
    // root, a child that is on itself still ends up inactive.
    for (GameObject* c : copies) {
        const Transform* p = c->transform_.parent_;
        c->activeInHierarchy_ = c->activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
    }
    for (auto [from, to] : pairs) {
        // addComponent() set enabled on the copy, so the flag needs clearing but not setting.
        // Active is redone because it was set before the switches were known.
        if (!(from->flags_ & Component::kEnabled)) to->flags_ &= ~Component::kEnabled;
        if (to->gameObject_->activeInHierarchy_)
            to->flags_ |= Component::kActive;
        else
            to->flags_ &= ~Component::kActive;
        // Field addresses are taken from the platform::Object base, hence the casts. The
        // const_cast is there for address(); the original is not written.
        for (const auto& f : from->type().fields)
            copyValue(f.type, f.address(static_cast<platform::Object*>(to)),
                      f.address(static_cast<platform::Object*>(const_cast<Component*>(from))), remap);
    }
}

}  // namespace engine
