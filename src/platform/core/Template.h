#pragma once
// Template: an object hierarchy that exists only to be copied with instantiate(). Templates come
// from a scene file's `templates:` list or from content/templates/; they are never awake and never
// found by look-ups.
#include <string>

#include "platform/core/Ref.h"

namespace platform {

class GameObject;

struct Template {
    std::string name;
    Ref<GameObject> root;
    explicit operator bool() const { return static_cast<bool>(root); }
    bool operator==(const Template& o) const { return name == o.name && root == o.root; }
};

}  // namespace platform
