#pragma once
// Staging: objects built outside the running scene (not live, no hooks), each with the next
// creation id, and copies of hierarchies. The world commits them into the scene, or frees them.
#include <cstdint>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace engine {

class Staging {
  public:
    // Where every object's memory comes from.
    static platform::detail::Pool<platform::GameObject>& pool() {
        return platform::detail::Pool<platform::GameObject>::instance();
    }

    // A new object, listed under `parent` when given.
    platform::GameObject& createObject(std::string name, platform::GameObject* parent);
    platform::Component& addComponent(platform::GameObject& object, const platform::TypeInfo& type);
    // Copies `source` with its children and components (tags, layers, active flags and fields);
    // refs that pointed inside it point inside the copy. `root` is set as soon as the copy's root
    // exists, so a copy that fails halfway (memory ran out) can be freed whole.
    void copy(const platform::GameObject& source, platform::GameObject*& root);

  private:
    uint64_t nextCreationId_ = 1;
};

}  // namespace engine
