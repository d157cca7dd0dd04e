#pragma once
// ObjectIndex: the live objects of a world in creation order, their name and tag buckets and the
// components by type, and the look-ups over them. Buckets stay sorted by creation id, so the first
// active entry of one is the oldest. Objects and components that went stay listed (skipped by the
// look-ups) until the end-of-frame upkeep compacts the lists.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace engine {

class ObjectIndex {
  public:
    // Lists an object that became live under its name and tag (its components come one by one).
    void addObject(platform::GameObject& o);
    void addComponent(platform::Component& c) {
        byType_[&c.type()].push_back(&c);
        ++typeShape_;
    }
    // Name and tag changes move a live object between buckets.
    void rename(platform::GameObject& o, std::string name);
    void retag(platform::GameObject& o, std::string tag);
    // Drops the entries of everything that went; `deadObjects` are the objects that went since
    // the last upkeep.
    void compact(const std::vector<platform::GameObject*>& deadObjects);
    // Forgets every object and component (the scene went whole).
    void clear();

    std::vector<platform::GameObject*> objects() const;
    platform::GameObject* resolvePath(std::string_view path) const;
    platform::GameObject* find(std::string_view nameOrPath) const;
    platform::GameObject* findWithTag(std::string_view tag) const;
    std::vector<platform::GameObject*> findAllWithTag(std::string_view tag) const;
    platform::Component* findObjectOfType(bool (*accepts)(platform::Component*));
    std::vector<platform::Component*> findObjectsOfType(bool (*accepts)(platform::Component*));
    void findObjectsOfType(bool (*accepts)(platform::Component*), std::vector<platform::Component*>& out);
    size_t countWithTag(std::string_view tag) const;
    // The tag's bucket as it stands (inactive and dead entries among them), no copy.
    std::span<platform::GameObject* const> taggedObjects(std::string_view tag) const;
    bool anyObjectOfType(bool (*accepts)(platform::Component*),
                         bool (*test)(platform::Component&, const void* context), const void* context);

  private:
    using Buckets = std::unordered_map<std::string, std::vector<platform::GameObject*>, platform::StringHash,
                                       std::equal_to<>>;
    // Calls fn with the component list of every type `accepts` takes (its verdict on each type is
    // kept).
    template <class F>
    void forEachAcceptedBucket(bool (*accepts)(platform::Component*), F&& fn);

    std::vector<platform::GameObject*> allObjects_;
    Buckets byName_;  // searched with string_views, no copies
    Buckets byTag_;
    std::unordered_map<const platform::TypeInfo*, std::vector<platform::Component*>> byType_;
    std::unordered_map<bool (*)(platform::Component*), std::unordered_map<const platform::TypeInfo*, bool>>
        typeMatches_;
    // The type lists each query takes, kept while the type lists stay as they were (typeShape_
    // changes when a component joins or the lists are cleared), so a query looks at its own few
    // lists instead of weighing every type's.
    struct AcceptedLists {
        uint64_t shape = 0;
        std::vector<const std::vector<platform::Component*>*> lists;
    };
    std::unordered_map<bool (*)(platform::Component*), AcceptedLists> accepted_;
    uint64_t typeShape_ = 1;
};

// The look-up game code makes most (the player, the camera), here so that it inlines.
inline platform::GameObject* ObjectIndex::findWithTag(std::string_view tag) const {
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return nullptr;
    for (platform::GameObject* o : it->second)
        if (o->activeInHierarchy_) return o;
    return nullptr;
}

}  // namespace engine
