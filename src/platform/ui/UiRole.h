#pragma once
// The part a component type plays in the UI (a rect, a canvas, a graphic, a button, a group, a
// mask), kept on its TypeInfo: worked out once per type with casts, then one load per component.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace platform::ui_role {

enum : uint32_t {
    kGraphic = 1,
    kButton = 2,
    kGroup = 4,
    kMask = 8,
    kCanvas = 16,
    kRect = 32,
    kKnown = 1u << 31,  // looked at (a type with none of the parts keeps only this bit)
};

// Works the bits out for `c`'s type and keeps them there.
uint32_t learn(const Component& c);

inline uint32_t of(const Component& c) {
    const uint32_t role = c.type().uiRole;
    return role ? role : learn(c);
}

// The first component of `object` with `role`, or nullptr.
template <class T>
T* first(const GameObject& object, uint32_t role) {
    for (Component* c : object.components())
        if (of(*c) & role) return static_cast<T*>(c);
    return nullptr;
}

}  // namespace platform::ui_role
