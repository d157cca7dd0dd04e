/*
 * Runs the scene: the phases of a frame, timed calls, the life of objects and components, and the
 * change from one scene to another. New hierarchies are built staged; commit() then lists,
 * registers and wakes them. destroy() marks and queues, flushDestroys() runs the hooks and
 * unlinks, and compactLists() drops the dead from the lists before reap() frees their memory.
 * Hooks can change nearly anything, so loops that call them keep handles and resolve each one just
 * before use. Code that alters the structure reports it through structureChanged().
 */
#include "engine/World.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "engine/Content.h"
#include "engine/MemoryStore.h"
#include "engine/SceneLoader.h"
#include "engine/ScriptedInput.h"
#include "engine/Services.h"
#include "platform/core/Log.h"

namespace engine {

using platform::Behaviour;
using platform::Component;
using platform::GameObject;
using platform::Handle;
using platform::HandleTable;
using platform::log;
using platform::Transform;

namespace {
// Removes the first match and keeps the order of the rest; a pointer that is not in the list
// changes nothing.
template <class T>
void eraseOne(std::vector<T*>& v, T* p) {
    auto it = std::find(v.begin(), v.end(), p);
    if (it != v.end()) v.erase(it);
}
}  // namespace

// ---- construction ---------------------------------------------------------------------------

World::World(WorldOptions options)
    : content_(options.content ? std::move(options.content) : Content::empty()),
      store_(options.store ? std::move(options.store) : std::make_unique<MemoryStore>()),
      inputBackend_(std::move(options.input)),
      random_(options.seed),
      screenWidth_(options.screenWidth),
      screenHeight_(options.screenHeight) {
    // Without a backend the world makes a scripted one. scripted_ is a plain pointer into it,
    // while inputBackend_ owns it.
    if (!inputBackend_) {
        auto s = std::make_unique<ScriptedInput>();
        scripted_ = s.get();
        inputBackend_ = std::move(s);
    } else {
        scripted_ = options.scriptedInput;
    }
    // Thrown before makeCurrent(), and a constructor that throws runs no destructor, so the world
    // already running stays current.
    if (Runtime::current() && Runtime::current() != this)
        throw std::logic_error("another world is already running");
    makeCurrent(this);
    platform::Registry::instance().resetStatics();
    installServices(*this);
}

// The scene goes first, while the services and systems its hooks may use still exist. Exceptions
// are swallowed because one that leaves a destructor ends the program.
World::~World() {
    try {
        unloadScene();
    } catch (...) {
    }
    sceneLoads_.dropAll();
    services_.clear();
    // The plain pointers go before the systems they point to, which are then destroyed from the
    // back, one at a time.
    systems_.clear();
    while (!ownedSystems_.empty()) ownedSystems_.pop_back();
    if (Runtime::current() == this) makeCurrent(nullptr);
}

// ---- the frame ------------------------------------------------------------------------------

void World::frame(float dt) {
    // Written as !(dt >= 0) because a comparison with NaN is false, so dt < 0 would let NaN
    // through to the clock.
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;  // NaN and negative frames count as empty

    // 1. Input.
    const bool cursorVisible = input_.cursorVisible;
    // The cursor settings are put back after the poll, so the backend cannot change them.
    const auto cursorLock = input_.cursorLock;
    inputBackend_->poll(input_);
    input_.cursorVisible = cursorVisible;
    input_.cursorLock = cursorLock;

    // 2. Time.
    clock_.advance(dt);

    for (System* s : systems_) s->beginFrame(*this);

    // 3. Start.
    dispatch_.start();

    // 4. Physics steps.
    clock_.fixedSteps([this] {
        // fixedUpdate() comes first in each step, so the systems step with what the components
        // have just set.
        dispatch_.fixedUpdate();
        for (System* s : systems_) s->physicsStep(*this, clock_.state().fixedDeltaTime);
    });

    // 5. Per-frame.
    dispatch_.update();

    // 6. Timed calls and routines.
    runTimed();

    // 7. Animation.
    for (System* s : systems_) s->animate(*this, clock_.state().deltaTime);

    // 8. Late frame.
    dispatch_.lateUpdate();

    // 9. Draw and the immediate-mode pass.
    for (System* s : systems_) s->draw(*this);
    if (gui_) dispatch_.onGui(*gui_);

    // 10. End of frame.
    flushDestroys();
    // The order matters: flushDestroys() has marked the dead, this drops and frees them, and scene
    // loads move on once no dispatch is walking the lists. The store's upkeep comes last, after
    // the writes of this frame's hooks.
    compactLists();
    sceneLoads_.advance();
    store_->maintain();
}

// ---- timed calls ----------------------------------------------------------------------------

void World::schedule(Component& owner, const platform::OpKey& key, platform::CallThunk thunk,
                     const platform::OpInfo* op, float delay, float every) {
    // A delay that is not finite becomes 0, and a negative one is raised to 0 below. At time 10 a
    // delay of 2 is due at 12, a delay of -3 at 10.
    if (!std::isfinite(delay)) delay = 0.0f;
    // An interval of 0, or one below 0.00001, is refused; a negative interval passes this check.
    if (every >= 0.0f && !(every >= 1e-5f)) {
        log(owner.gameObject().path() + ": " + owner.typeName() +
            ".invokeRepeating: the repeat interval must be above 0, nothing scheduled");
        return;
    }
    Scheduler::Entry e;
    e.due = clock_.state().time + std::max(0.0f, delay);
    e.kind = Scheduler::Kind::Call;
    // A handle, not a pointer: the owner may be gone by the time the call is due.
    e.owner = owner.handle();
    e.key = key;
    e.thunk = thunk;
    e.op = op;
    e.every = every;
    scheduler_.add(e);
}

void World::cancel(Component& owner, const platform::OpKey* key) {
    scheduler_.cancel(owner.handle(), key);
}

bool World::isScheduled(const Component& owner, const platform::OpKey* key) const {
    return scheduler_.pending(owner.handle(), key);
}

// Runs one due entry. True is returned just for a call whose owner still exists afterwards;
// routine and destroy entries give false, as does an owner that is already gone.
bool World::fire(const Scheduler::Entry& e) {
    switch (e.kind) {
        case Scheduler::Kind::Call: {
            auto* c = static_cast<Component*>(HandleTable::resolve(e.owner));
            if (!c) return false;
            guard(*c, e.op ? e.op->name.c_str() : "invoke", [&] {
                if (e.op)
                    e.op->call(*c, {});
                else
                    e.thunk(*c, e.key);
            });
            // Resolved again because the call itself may have brought about the end of its owner.
            return HandleTable::resolve(e.owner) == c;
        }
        case Scheduler::Kind::Routine:
            routines_.resume(e.routine);
            return false;
        case Scheduler::Kind::Destroy: {
            platform::Object* o = HandleTable::resolve(e.owner);
            if (!o) return false;
            // The handle may name an object or a component. With a delay of 0 this joins the
            // destroy queue, which frame() flushes later in the same frame.
            if (auto* go = dynamic_cast<GameObject*>(o))
                destroy(*go, 0.0f);
            else if (auto* c = dynamic_cast<Component*>(o))
                destroy(*c, 0.0f);
            return false;
        }
    }
    return false;
}

void World::runTimed() {
    // Routines waiting for a frame resume first.
    routines_.resumeWaitingForFrame();
    scheduler_.runDue(clock_.state().time, [this](const Scheduler::Entry& e) { return fire(e); });
}

// ---- objects --------------------------------------------------------------------------------

GameObject& World::createStaged(std::string name, GameObject* parent) {
    return staging_.createObject(std::move(name), parent);
}

Component& World::addStagedComponent(GameObject& object, const platform::TypeInfo& type) {
    return staging_.addComponent(object, type);
}

GameObject& World::createObject(std::string name) {
    GameObject& o = createStaged(std::move(name), nullptr);
    commit(o, true);
    return o;
}

// Adds a component at run time. On a staged object it stays unregistered until commit(). On a live
// one it is registered first and then woken, if the object is active; otherwise awake waits until
// refreshActive() switches the object on.
Component& World::addComponent(GameObject& object, const platform::TypeInfo& type) {
    if (object.isTemplate_) throw std::logic_error("components cannot be added to a template at run time");
    Component& c = addStagedComponent(object, type);
    if (!object.live_) return c;
    registerComponent(c);
    if (object.activeInHierarchy_) Dispatch::awaken(c);
    return c;
}

// Makes a component of a live object part of the indices and the dispatch lists.
void World::registerComponent(Component& c) {
    structureChanged();
    c.flags_ |= Component::kLive;
    index_.addComponent(c);
    // Only behaviours have hooks to dispatch. Other components count as started at once and stay
    // out of the dispatch lists; the cast below relies on this check.
    if (!c.type_->isBehaviour) {
        c.flags_ |= Component::kStarted;
        return;
    }
    dispatch_.add(static_cast<Behaviour&>(c));
}

// Lists parents before their children. Callers rely on that order when a child's state is worked
// out from its parent's.
void World::collectPreorder(GameObject& root, std::vector<GameObject*>& out) const {
    out.push_back(&root);
    for (Transform* c : root.transform_.children_) collectPreorder(c->gameObject(), out);
}

// Registers the whole hierarchy before wake() runs the first hook, so an awake in one object can
// already look up its siblings and children.
void World::registerLive(GameObject& root) {
    structureChanged();
    std::vector<GameObject*> all;
    collectPreorder(root, all);
    for (GameObject* o : all) {
        o->live_ = true;
        o->transform_.flags_ |= Component::kLive | (o->activeInHierarchy_ ? Component::kActive : 0);
        index_.addObject(*o);
        for (Component* c : o->components_) {
            // Set afresh from the object, since its active state may have changed after the
            // component was added.
            if (o->activeInHierarchy_)
                c->flags_ |= Component::kActive;
            else
                c->flags_ &= ~Component::kActive;
            registerComponent(*c);
        }
    }
}

// Runs awake and onEnable for the components of the active objects of a new hierarchy.
void World::wake(GameObject& root) {
    std::vector<GameObject*> all;
    collectPreorder(root, all);
    // Gathered before the first hook runs: a hook may free components or change the child lists,
    // which would upset a direct walk.
    std::vector<Handle> handles;
    for (GameObject* o : all)
        for (Component* c : o->components_) handles.push_back(c->handle());
    for (Handle h : handles) {
        auto* c = static_cast<Component*>(HandleTable::resolve(h));
        // Checked just before the call, because an earlier hook may have removed the component,
        // switched its object off, or had it woken already.
        if (c && c->gameObject_->activeInHierarchy_ && !(c->flags_ & Component::kAwoken))
            Dispatch::awaken(*c);
    }
}

void World::commit(GameObject& root, bool asRoot) {
    // An object with a parent is reached through it; listing it here too would make scene
    // unloading visit it twice.
    if (asRoot && !root.transform_.parent_) roots_.push_back(&root);
    registerLive(root);
    wake(root);
}

// Changes the object's own switch. Whether it counts as active also depends on its parents, which
// refreshActive() works out.
void World::setActive(GameObject& object, bool active) {
    if (object.activeSelf_ == active) return;
    object.activeSelf_ = active;
    refreshActive(object);
}

void World::refreshActive(GameObject& object) {
    const Transform* p = object.transform_.parent_;
    // Under an inactive parent, switching a child on gives true && false, so nothing changes and
    // no hook runs until the parent is switched on.
    const bool now = object.activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
    if (now == object.activeInHierarchy_) return;
    structureChanged();

    // Every object below whose state follows this one changes with it.
    std::vector<GameObject*> changed;
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        const Transform* pp = o.transform_.parent_;
        const bool state = o.activeSelf_ && (!pp || pp->gameObject().activeInHierarchy_);
        // The walk stops where the state stays the same, since everything below already agrees
        // with it. Switching off A leaves out its child B if B was already off. So every object in
        // `changed` has moved to the same state, `now`.
        if (state == o.activeInHierarchy_) return;
        o.activeInHierarchy_ = state;
        changed.push_back(&o);
        for (Transform* c : o.transform_.children_) walk(c->gameObject());
    };
    walk(object);

    // Staged objects and templates get their flags but no hooks.
    if (!object.live_) {
        for (GameObject* o : changed)
            for (Component* c : o->components_) {
                if (now)
                    c->flags_ |= Component::kActive;
                else
                    c->flags_ &= ~Component::kActive;
            }
        return;
    }

    // The Transform flags of the whole group are set before the first hook, and the components are
    // kept as handles because hooks may free them.
    std::vector<Handle> handles;
    for (GameObject* o : changed) {
        if (now)
            o->transform_.flags_ |= Component::kActive;
        else
            o->transform_.flags_ &= ~Component::kActive;
        for (Component* c : o->components_) handles.push_back(c->handle());
    }
    for (Handle h : handles) {
        auto* c = static_cast<Component*>(HandleTable::resolve(h));
        if (!c) continue;
        // kRunnable is a mask whose bits must all be set. The state before the change is kept so
        // that onEnable and onDisable run on a real crossing: a disabled component gets neither.
        const bool wasRunnable = (c->flags_ & Component::kRunnable) == Component::kRunnable;
        if (now) {
            if (!c->gameObject_->activeInHierarchy_) continue;  // switched off again by a hook meanwhile
            c->flags_ |= Component::kActive;
            if (!c->type_->isBehaviour) {
                c->flags_ |= Component::kAwoken;
                continue;
            }
            auto* b = static_cast<Behaviour*>(c);
            if (!(c->flags_ & Component::kAwoken)) {
                // Flagged before the call, so switching the object off and on inside awake cannot
                // run awake a second time.
                c->flags_ |= Component::kAwoken;
                guard(*c, "awake", [b] { b->awake(); });
            }
            // awake may have disabled the component, switched its object off or had it freed; in
            // those cases onEnable is left out.
            if (HandleTable::resolve(h) == c && !wasRunnable &&
                (c->flags_ & Component::kRunnable) == Component::kRunnable)
                guard(*c, "onEnable", [b] { b->onEnable(); });
        } else {
            // An earlier onDisable switched the object on again, so this component stays active.
            if (c->gameObject_->activeInHierarchy_) continue;
            c->flags_ &= ~Component::kActive;
            if (!c->type_->isBehaviour) continue;
            auto* b = static_cast<Behaviour*>(c);
            // Going inactive ends the component's routines, whereas setEnabled() leaves them
            // running. Timed calls are not touched here.
            routines_.stopAllOf(*c);
            if (wasRunnable) guard(*c, "onDisable", [b] { b->onDisable(); });
        }
    }
}

void World::setEnabled(Behaviour& b, bool enabled) {
    if (b.enabled() == enabled) return;
    structureChanged();
    // The hooks follow the change in runnable, not in enabled: enabling a behaviour on an inactive
    // object sets the flag and calls nothing.
    const bool wasRunnable = (b.flags_ & Component::kRunnable) == Component::kRunnable;
    if (enabled)
        b.flags_ |= Component::kEnabled;
    else
        b.flags_ &= ~Component::kEnabled;
    const bool isRunnable = (b.flags_ & Component::kRunnable) == Component::kRunnable;
    if (!wasRunnable && isRunnable) {
        // An awake that has not run yet comes before the first onEnable, and is flagged first so
        // that it cannot repeat.
        if (!(b.flags_ & Component::kAwoken)) {
            b.flags_ |= Component::kAwoken;
            guard(b, "awake", [&b] { b.awake(); });
        }
        guard(b, "onEnable", [&b] { b.onEnable(); });
    } else if (wasRunnable && !isRunnable) {
        guard(b, "onDisable", [&b] { b.onDisable(); });
    }
}

void World::setParent(Transform& child, Transform* parent, bool keepWorld) {
    if (parent == child.parent_) return;
    // Allowing this would close a loop in the tree, and walks such as collectPreorder() would not
    // end.
    if (parent && parent->isChildOf(child)) {
        log(child.gameObject().path() + ": setParent: refused, the new parent is inside the object");
        return;
    }
    GameObject& o = child.gameObject();
    if (parent && parent->gameObject().isTemplate_ != o.isTemplate_) {
        log(o.path() + ": setParent: refused, templates and scene objects do not mix");
        return;
    }
    structureChanged();
    // The world pose depends on the old parent, so it is read before the child is unlinked.
    const platform::Vector3 pos = child.position();
    const platform::Quaternion rot = child.rotation();
    const platform::Vector3 scale = child.lossyScale();
    if (child.parent_)
        eraseOne(child.parent_->children_, &child);
    else if (o.live_)
        eraseOne(roots_, &o);
    child.carryWatchers(child.parent_, parent);
    child.parent_ = parent;
    child.changed();
    if (parent)
        parent->children_.push_back(&child);
    else if (o.live_)
        roots_.push_back(&o);
    if (keepWorld) {
        child.setPosition(pos);
        child.setRotation(rot);
        // The world scale as far as axes allow: per axis, over the new parent's world scale (an
        // axis the parent flattens to 0 keeps its local value).
        const platform::Vector3 p = parent ? parent->lossyScale() : platform::Vector3::one();
        platform::Vector3 local = child.localScale();
        // A world scale of 6 under a parent scaled by 2 gives a local scale of 3.
        if (p.x != 0.0f) local.x = scale.x / p.x;
        if (p.y != 0.0f) local.y = scale.y / p.y;
        if (p.z != 0.0f) local.z = scale.z / p.z;
        child.setLocalScale(local);
    }
    // Done last, because this may run hooks, and they should find the new links and pose complete.
    refreshActive(o);
}

void World::setName(GameObject& object, std::string name) {
    structureChanged();
    index_.rename(object, std::move(name));
}

void World::setTag(GameObject& object, std::string tag) {
    structureChanged();
    index_.retag(object, std::move(tag));
}

// ---- destroying -----------------------------------------------------------------------------

// A destroy with a delay waits in the timed-call queue, in game time.
bool World::scheduleDestroy(Handle target, float delay) {
    // False for 0, a negative delay, NaN or infinity, and the caller then queues the destroy at
    // once.
    if (!(delay > 0.0f) || !std::isfinite(delay)) return false;
    Scheduler::Entry e;
    e.kind = Scheduler::Kind::Destroy;
    e.due = clock_.state().time + delay;
    e.owner = target;
    scheduler_.add(e);
    return true;
}

// The object stays alive and linked until flushDestroys(). A delayed destroy does not mark it, so
// an earlier or immediate one still takes effect.
void World::destroy(GameObject& object, float delay) {
    if (object.isTemplate_) {
        log(object.path() + ": destroy: templates cannot be destroyed");
        return;
    }
    if (scheduleDestroy(object.handle(), delay)) return;
    // A second call before the flush must not queue it again.
    if (object.destroying_) return;
    structureChanged();
    object.destroying_ = true;
    destroyQueue_.push_back(object.handle());
}

void World::destroy(Component& component, float delay) {
    // The Transform is a member of its object, not an entry in components_, so it cannot be freed
    // by itself.
    if (&component == &component.gameObject().transform()) {
        log(component.gameObject().path() + ": destroy: a Transform goes only with its object");
        return;
    }
    if (component.gameObject().isTemplate_) {
        log(component.gameObject().path() + ": destroy: templates cannot be changed");
        return;
    }
    if (scheduleDestroy(component.handle(), delay)) return;
    if (component.flags_ & Component::kDestroying) return;
    structureChanged();
    component.flags_ |= Component::kDestroying;
    destroyQueue_.push_back(component.handle());
}

// Walks by index and reads the size each time, because hooks append to the queue and growth would
// invalidate an iterator.
void World::flushDestroys() {
    // Destroys requested by onDisable/onDestroy hooks are handled in the same pass.
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        platform::Object* o = HandleTable::resolve(destroyQueue_[i]);
        // Gone already, for instance a child queued after its parent, which took it along.
        if (!o) continue;
        if (auto* go = dynamic_cast<GameObject*>(o))
            destroyNow(*go, true);
        else if (auto* c = dynamic_cast<Component*>(o))
            destroyComponentNow(*c, true);
    }
    destroyQueue_.clear();
}

void World::destroyNow(GameObject& object, bool hooks) {
    structureChanged();
    std::vector<GameObject*> all;
    collectPreorder(object, all);
    std::vector<Handle> handles;
    for (GameObject* o : all) {
        // The whole hierarchy is marked before any hook runs, so a hook that destroys a part of it
        // queues nothing more.
        o->destroying_ = true;
        for (Component* c : o->components_) {
            c->flags_ |= Component::kDestroying;
            handles.push_back(c->handle());
        }
    }
    if (hooks && object.live_) Dispatch::destroyHooks(handles);
    // A hook may have destroyed the object already (through a scene change it cannot, so only the
    // handle check matters).
    if (HandleTable::resolve(object.handle()) != &object) return;
    // A parent's child list is corrected at once. roots_ may be large and is cleaned at the
    // upkeep, which finds the object by its dead_ mark.
    Transform* parent = object.transform_.parent_;
    if (parent)
        eraseOne(parent->children_, &object.transform_);
    else if (object.live_)
        listsDirty_ = true;  // leaves roots_ at the list upkeep
    if (object.isTemplate_) eraseOne(templateRoots_, &object);
    object.transform_.parent_ = nullptr;
    freeObject(object);
}

void World::destroyComponentNow(Component& c, bool hooks) {
    structureChanged();
    if (hooks && c.gameObject_->live_) {
        // The handle is taken before the hook, since `c` may not be read afterwards if the hook
        // had it freed.
        const Handle h = c.handle();
        Dispatch::destroyHooks({h});
        if (HandleTable::resolve(h) != &c) return;
    }
    eraseOne(c.gameObject_->components_, &c);
    freeComponent(c);
}

void World::unindex(GameObject& o) {
    structureChanged();
    // A staged object is in no index, and when the whole scene goes the indices are cleared at
    // once. Both stay without dead_, which is how freeObject() knows it can free them right away.
    if (!o.live_ || freeingAll_) return;
    // The name, tag and object lists drop it at the upkeep; until then look-ups skip it.
    o.activeInHierarchy_ = false;
    o.dead_ = true;
    listsDirty_ = true;
}

void World::freeComponent(Component& c) {
    structureChanged();
    // The systems are told first, while the component is still intact.
    for (System* s : systems_) s->componentDestroyed(*this, c);
    if (freeingAll_ || !(c.flags_ & Component::kLive)) {
        // When the whole scene goes, unloadScene() has already cleared the routines and timed
        // calls, so cancelling them one by one is skipped.
        if (!freeingAll_) {
            routines_.stopAllOf(c);
            scheduler_.forget(c.handle());
        }
        c.type_->destroy(&c);
        return;
    }
    routines_.stopAllOf(c);
    scheduler_.forget(c.handle());
    // The dispatch lists still point at a live component, so its memory stays until
    // compactLists(). The handle is released now, so look-ups through it stop finding the
    // component before then.
    c.flags_ |= Component::kDead;
    c.flags_ &= ~(Component::kActive | Component::kEnabled);
    HandleTable::release(c.handle());
    deadComponents_.push_back(&c);
    listsDirty_ = true;
}

void World::freeObject(GameObject& object) {
    // No copies of the lists: freeing runs while errors (a failed allocation among them) unwind,
    // and freeing a child or a component leaves its parent's lists alone.
    for (Transform* child : object.transform_.children_) {
        // The links up are cut and the child list is cleared after the loop, so freeing a child
        // does not change the list being walked.
        child->parent_ = nullptr;
        freeObject(child->gameObject());
    }
    object.transform_.children_.clear();
    unindex(object);
    for (Component* c : object.components_) freeComponent(*c);
    object.components_.clear();
    scheduler_.forget(object.handle());
    // roots_ and the index still point at a live object, so its memory waits for reap(). Others
    // are destroyed here and go back to the pool.
    if (object.dead_) {
        HandleTable::release(object.handle());
        HandleTable::release(object.transform_.handle());
        deadObjects_.push_back(&object);
        return;
    }
    object.~GameObject();
    Staging::pool().release(&object);
}

// Drops what has died from the lists, then frees it. The order is needed: the test on roots_ reads
// dead_ from the objects themselves, and a list cleaned after reap() would hold dangling pointers.
void World::compactLists() {
    if (!listsDirty_) return;
    structureChanged();
    dispatch_.compact();
    index_.compact(deadObjects_);
    if (!deadObjects_.empty()) std::erase_if(roots_, [](const GameObject* o) { return !o || o->dead_; });
    listsDirty_ = false;
    reap();
}

// Components are destroyed by their type, objects by hand and back to the pool they were built in.
// Calling this before the lists are compacted would leave them pointing at freed memory.
void World::reap() {
    for (Component* c : deadComponents_) c->type_->destroy(c);
    deadComponents_.clear();
    for (GameObject* o : deadObjects_) {
        o->~GameObject();
        Staging::pool().release(o);
    }
    deadObjects_.clear();
}

// ---- look-ups -------------------------------------------------------------------------------

const platform::Template* World::findTemplate(std::string_view name) const {
    // Null when there is no such template. unloadScene() empties the map, so the pointer must not
    // be kept across a scene change.
    auto it = templates_.find(std::string(name));
    return it == templates_.end() ? nullptr : &it->second;
}

// ---- copies ---------------------------------------------------------------------------------

GameObject& World::cloneStaged(const GameObject& source) {
    GameObject* root = nullptr;
    try {
        staging_.copy(source, root);
    } catch (...) {
        // A copy that could not be finished (memory ran out) goes whole.
        if (root) discardStaged(*root);
        throw;
    }
    return *root;
}

// The copy stays staged until its parent, position and rotation are set, so awake already sees the
// final place.
GameObject& World::instantiate(const GameObject& source, const platform::Vector3* position,
                               const platform::Quaternion* rotation, Transform* parent) {
    GameObject& copy = cloneStaged(source);
    if (parent) {
        if (parent->gameObject().isTemplate_) {
            discardStaged(copy);
            throw std::logic_error("instantiate: the parent is a template");
        }
        copy.transform_.parent_ = parent;
        parent->children_.push_back(&copy.transform_);
        // The copy keeps its local values under the new parent.
        std::vector<GameObject*> all;
        collectPreorder(copy, all);
        for (GameObject* o : all) {
            // The copy's root has a parent by now and comes first, so `p` is not null and its
            // state is settled. Under an inactive parent the whole copy becomes inactive and
            // commit() wakes nothing.
            const Transform* p = o->transform_.parent_;
            o->activeInHierarchy_ = o->activeSelf_ && p->gameObject().activeInHierarchy_;
            for (Component* c : o->components_) {
                if (o->activeInHierarchy_)
                    c->flags_ |= Component::kActive;
                else
                    c->flags_ &= ~Component::kActive;
            }
        }
    }
    // Set after linking, because a world position is turned into a local one through the parent.
    if (position) copy.transform_.setPosition(*position);
    if (rotation) copy.transform_.setRotation(*rotation);
    commit(copy, parent == nullptr);
    return copy;
}

// Frees a hierarchy that was not committed, without hooks. It is unlinked first, or the parent
// would keep a pointer to freed memory.
void World::discardStaged(GameObject& root) {
    if (root.transform_.parent_) {
        eraseOne(root.transform_.parent_->children_, &root.transform_);
        root.transform_.parent_ = nullptr;
    }
    freeObject(root);
}

// ---- scenes ---------------------------------------------------------------------------------

int World::sceneCount() const {
    return static_cast<int>(content_->scenes().size());
}

// The last argument tells the async form from the plain one; here the returned operation is
// dropped.
void World::loadScene(std::string_view name) {
    sceneLoads_.request("loadScene", name, false);
}

void World::loadScene(int index) {
    sceneLoads_.request("loadScene", index, false);
}

std::shared_ptr<platform::AsyncOperation> World::loadSceneAsync(std::string_view name) {
    return sceneLoads_.request("loadSceneAsync", name, true);
}

std::shared_ptr<platform::AsyncOperation> World::loadSceneAsync(int index) {
    return sceneLoads_.request("loadSceneAsync", index, true);
}

// Builds the new scene staged, beside the running one. An exception becomes the returned text;
// nullopt means load.staged is ready.
std::optional<std::string> World::build(SceneLoads::Load& load) {
    try {
        load.staged = SceneLoader::build(*this, content_->document(load.file), load.name);
        return std::nullopt;
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

void World::discard(StagedScene& staged) {
    SceneLoader::discard(*this, staged);
}

void World::unloadScene() {
    // onDisable / onDestroy of the going scene may make new objects: they go with it, in further
    // passes (the last one without hooks, so a hook that always makes another cannot keep it alive).
    auto alive = [](Handle h) { return static_cast<GameObject*>(HandleTable::resolve(h)); };
    for (int pass = 0; !roots_.empty(); ++pass) {
        // Handles, not pointers: a hook may free any of these objects.
        std::vector<Handle> going;
        // roots_ is emptied here, so what the hooks create collects in a fresh list and is dealt
        // with in the next pass.
        for (GameObject* r : std::exchange(roots_, {}))
            if (!r->dead_) going.push_back(r->handle());
        // Every hook runs while the whole scene still exists, then the objects are freed.
        if (pass < 4) {
            for (Handle h : going) {
                GameObject* r = alive(h);
                if (!r) continue;
                std::vector<GameObject*> all;
                collectPreorder(*r, all);
                std::vector<Handle> handles;
                for (GameObject* o : all)
                    for (Component* c : o->components_) handles.push_back(c->handle());
                Dispatch::destroyHooks(handles);
            }
        }
        // Destroys that were queued earlier or by these hooks are finished before deciding whether
        // anything new remains.
        flushDestroys();
        // When the hooks made nothing new, nothing of the scene stays: the indices, lists,
        // routines and timed calls go whole instead of entry by entry (which costs time in
        // proportion to the scene for every object).
        const bool everything =
            std::all_of(roots_.begin(), roots_.end(), [](const GameObject* r) { return r->dead_; });
        // Also true when roots_ is empty, the usual case. The routines and timed calls must be
        // cleared before freeing, because freeComponent() no longer cancels them once freeingAll_
        // is set.
        if (everything) {
            routines_.clear();
            scheduler_.clear();
        }
        freeingAll_ = everything;
        for (Handle h : going)
            if (GameObject* r = alive(h)) destroyNow(*r, false);
        freeingAll_ = false;
        if (everything) {
            // With freeingAll_ the memory was released at once, so these lists now hold dangling
            // pointers and must be emptied before anything reads them.
            index_.clear();
            dispatch_.clear();
        }
    }
    std::vector<Handle> templates;
    // Copied to handles because destroyNow() erases from templateRoots_ while this goes on.
    for (GameObject* t : templateRoots_) templates.push_back(t->handle());
    for (Handle h : templates)
        if (GameObject* t = alive(h)) destroyNow(*t, false);
    roots_.clear();
    templateRoots_.clear();
    templates_.clear();
    routines_.clear();
    scheduler_.clear();
    destroyQueue_.clear();
    // Forces the upkeep, which would otherwise return early, so that what died in the passes above
    // is freed too.
    listsDirty_ = true;
    compactLists();
}

// Expects a load that is already built. The old scene is gone before the new one is committed, so
// the two are not live together.
void World::switchTo(SceneLoads::Load& load) {
    unloadScene();
    // After the old scene's hooks, so whatever they saved is part of this checkpoint.
    store_->checkpoint();
    for (System* s : systems_) s->sceneChanged(*this);
    // Set before the commit, so hooks that run during it read the new scene's name and index.
    sceneName_ = load.name;
    sceneIndex_ = load.index;
    SceneLoader::commit(*this, *load.staged);
    load.staged.reset();
}

// Changes the scene within the call instead of going through sceneLoads_. An unknown name or a
// failed build returns its message with the running scene untouched.
std::optional<std::string> World::loadSceneNow(std::string_view nameOrAlias) {
    auto index = content_->indexOf(nameOrAlias);
    if (!index) return "no scene \"" + std::string(nameOrAlias) + "\" in the scene list";
    SceneLoads::Load load;
    load.name = content_->scenes()[static_cast<size_t>(*index)].name;
    load.index = *index;
    load.file = content_->scenes()[static_cast<size_t>(*index)].file;
    if (auto err = build(load)) return err;
    switchTo(load);
    return std::nullopt;
}

std::optional<std::string> World::loadSceneFile(const std::string& path) {
    try {
        const yaml::Document doc = yaml::parseFile(path);
        // Parse errors and anything thrown during the switch are caught here; build errors come
        // back as text from loadSceneDocument().
        return loadSceneDocument(doc);
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

std::optional<std::string> World::loadSceneDocument(const yaml::Document& doc) {
    SceneLoads::Load load;
    try {
        load.staged = SceneLoader::build(*this, doc, "");
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    load.name = load.staged->name;
    // The document gives its own name. If the scene list does not know that name, the index is -1.
    load.index = content_->indexOf(load.name).value_or(-1);
    switchTo(load);
    return std::nullopt;
}

}  // namespace engine
