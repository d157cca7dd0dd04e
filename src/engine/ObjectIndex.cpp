/*
 * Answers look-ups by name, path, tag and component type from lists that addObject and
 * addComponent fill and rename and retag keep in step. Entries of what went stay until compact, so
 * the look-ups test the objects' flags themselves. Type queries go through forEachAcceptedBucket,
 * which remembers for each accepts function the type lists it takes, until typeShape_ changes. The
 * lists hold plain pointers and own nothing, so compact has to run while the dead objects and
 * components can still be read.
 */
#include "engine/ObjectIndex.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace engine {

using platform::Component;
using platform::GameObject;

namespace {
void insertSorted(std::vector<GameObject*>& bucket, GameObject* o) {
    // Searching by id puts an older object that is renamed back at its place by age: 5 joining 3
    // and 9 gives 3, 5, 9.
    auto it = std::upper_bound(bucket.begin(), bucket.end(), o->creationId(),
                               [](uint64_t id, const GameObject* x) { return id < x->creationId(); });
    bucket.insert(it, o);
}

void eraseOne(std::vector<GameObject*>& v, GameObject* p) {
    auto it = std::find(v.begin(), v.end(), p);
    if (it != v.end()) v.erase(it);
}

// Whether the object or one of its parents is to be removed at the end of the frame.
bool going(const GameObject& o) {
    // Walks up to the root, so a child counts as going even when only a distant parent is marked.
    for (const platform::Transform* t = &o.transform(); t; t = t->parent())
        if (t->gameObject().isDestroying()) return true;
    return false;
}
}  // namespace

void ObjectIndex::addObject(GameObject& o) {
    allObjects_.push_back(&o);
    insertSorted(byName_[o.name_], &o);
    insertSorted(byTag_[o.tag_], &o);
}

void ObjectIndex::rename(GameObject& o, std::string name) {
    // The bucket is found by the old name, so the object has to leave it before the name changes.
    // An object that is not live is in no bucket; addObject lists it later under the name it has
    // then.
    if (o.live_) eraseOne(byName_[o.name_], &o);
    o.name_ = std::move(name);
    if (o.live_) insertSorted(byName_[o.name_], &o);
}

void ObjectIndex::retag(GameObject& o, std::string tag) {
    if (o.live_) eraseOne(byTag_[o.tag_], &o);
    o.tag_ = std::move(tag);
    if (o.live_) insertSorted(byTag_[o.tag_], &o);
}

void ObjectIndex::compact(const std::vector<GameObject*>& deadObjects) {
    auto goneComponent = [](const Component* c) { return !c || (c->flags() & Component::kDead); };
    auto goneObject = [](const GameObject* o) { return !o || o->dead_; };
    // Emptied lists stay in the map and typeShape_ stays as it is, so the list pointers kept in
    // accepted_ remain valid.
    for (auto& [t, v] : byType_) std::erase_if(v, goneComponent);
    if (deadObjects.empty()) {
        std::erase(allObjects_, nullptr);
        return;
    }
    std::erase_if(allObjects_, goneObject);
    // Only the name and tag buckets of the objects that went, each once.
    std::unordered_set<std::vector<GameObject*>*> buckets;
    // Objects that share a name or tag lead to the same bucket, and the set keeps it from being
    // swept again for each. find, unlike [], adds no empty bucket.
    for (GameObject* o : deadObjects) {
        if (auto it = byName_.find(o->name_); it != byName_.end()) buckets.insert(&it->second);
        if (auto it = byTag_.find(o->tag_); it != byTag_.end()) buckets.insert(&it->second);
    }
    for (auto* b : buckets) std::erase_if(*b, goneObject);
}

void ObjectIndex::clear() {
    allObjects_.clear();
    byName_.clear();
    byTag_.clear();
    byType_.clear();
    // The lists in accepted_ point into byType_, just emptied; a new shape has them rebuilt before
    // their next use. The verdicts in typeMatches_ concern types, not components, and can stay.
    ++typeShape_;
}

std::vector<GameObject*> ObjectIndex::objects() const {
    std::vector<GameObject*> out;
    for (GameObject* o : allObjects_)
        if (o && !o->dead_) out.push_back(o);
    return out;
}

GameObject* ObjectIndex::resolvePath(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // "/A/B/C" has lost its leading slash here: first becomes "A", and "B/C" is left for
    // Transform::find. Without a slash, first is the whole path.
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    // The first part through the name index (creation order), not a walk over every root.
    auto it = byName_.find(first);
    if (it == byName_.end()) return nullptr;
    for (GameObject* r : it->second) {
        if (r->transform().parent() || r->destroying_) continue;
        if (slash == std::string_view::npos) return r;
        // A root that lacks the rest of the path does not end the search; the next root of that
        // name is tried.
        if (platform::Transform* t = r->transform().find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

GameObject* ObjectIndex::find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        // resolvePath also returns inactive objects, and its first match is final: if that one is
        // inactive, the answer is nullptr.
        GameObject* o = resolvePath(nameOrPath);
        return o && o->activeInHierarchy_ ? o : nullptr;
    }
    auto it = byName_.find(nameOrPath);
    if (it == byName_.end()) return nullptr;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy_) return o;
    return nullptr;
}

std::vector<GameObject*> ObjectIndex::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return out;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy_) out.push_back(o);
    return out;
}

std::span<GameObject* const> ObjectIndex::taggedObjects(std::string_view tag) const {
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return {};
    // The span looks into the bucket itself, so it can go stale once an object is added, renamed
    // or retagged, or the lists are compacted.
    return it->second;
}

// Stricter than findAllWithTag, which still lists active objects that are about to be removed.
size_t ObjectIndex::countWithTag(std::string_view tag) const {
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return 0;
    size_t n = 0;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy_ && !going(*o)) ++n;
    return n;
}

template <class F>
void ObjectIndex::forEachAcceptedBucket(bool (*accepts)(Component*), F&& fn) {
    AcceptedLists& a = accepted_[accepts];
    // A new entry has shape 0 while typeShape_ starts at 1, so the first query builds its lists.
    if (a.shape != typeShape_) {
        a.lists.clear();
        auto& matches = typeMatches_[accepts];
        for (auto& [type, bucket] : byType_) {
            Component* first = nullptr;
            // One component answers for its whole type, so accepts must depend on the type alone.
            // A type with no entry left gets no verdict; the next component to join changes the
            // shape and has it weighed.
            for (Component* c : bucket)
                if (c) {
                    first = c;
                    break;
                }
            if (!first) continue;
            auto m = matches.find(type);
            if (m == matches.end()) m = matches.emplace(type, accepts(first)).first;
            if (m->second) a.lists.push_back(&bucket);
        }
        a.shape = typeShape_;
    }
    // fn must not add components, as that could move the list being walked.
    for (const std::vector<Component*>* bucket : a.lists) fn(*bucket);
}

Component* ObjectIndex::findObjectOfType(bool (*accepts)(Component*)) {
    Component* best = nullptr;
    forEachAcceptedBucket(accepts, [&](const std::vector<Component*>& bucket) {
        for (Component* c : bucket) {
            if (!c || !c->gameObject().activeInHierarchy_ || c->gameObject().destroying_) continue;
            // Each list offers only its first usable component, and ids decide between lists: 7
            // from one and 4 from another gives 4. This counts on each list being in creation
            // order.
            if (!best || c->creationId() < best->creationId()) best = c;
            break;
        }
    });
    return best;
}

bool ObjectIndex::anyObjectOfType(bool (*accepts)(Component*), bool (*test)(Component&, const void*),
                                  const void* context) {
    bool found = false;
    forEachAcceptedBucket(accepts, [&](const std::vector<Component*>& bucket) {
        for (Component* c : bucket) {
            // Leaves only this list; the remaining ones are still entered and left at their first
            // entry.
            if (found) return;
            if (c && c->gameObject().activeInHierarchy_ && !going(c->gameObject()) && test(*c, context))
                found = true;
        }
    });
    return found;
}

std::vector<Component*> ObjectIndex::findObjectsOfType(bool (*accepts)(Component*)) {
    std::vector<Component*> out;
    findObjectsOfType(accepts, out);
    return out;
}

void ObjectIndex::findObjectsOfType(bool (*accepts)(Component*), std::vector<Component*>& out) {
    out.clear();
    forEachAcceptedBucket(accepts, [&](const std::vector<Component*>& bucket) {
        for (Component* c : bucket)
            if (c && c->gameObject().activeInHierarchy_ && !going(c->gameObject())) out.push_back(c);
    });
    // The lists were joined type by type, so 2, 8 and then 5 has to become 2, 5, 8.
    std::sort(out.begin(), out.end(),
              [](const Component* a, const Component* b) { return a->creationId() < b->creationId(); });
}

}  // namespace engine
