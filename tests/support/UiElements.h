#pragma once
// Building UI trees in code for the sweep tests: a root canvas under a moved holder, and elements
// with a rect placed in their parent.
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace testing_support {

// "Holder" at (5, -3), with a root "Canvas" under it; returns the holder.
inline platform::GameObject& canvasUnderHolder() {
    platform::GameObject& holder = platform::GameObject::create("Holder");
    holder.transform().setLocalPosition({5, -3, 0});
    platform::GameObject& root = platform::GameObject::create("Canvas");
    root.transform().setParent(&holder.transform(), false);
    root.addComponent<platform::Canvas>();
    if (!platform::RectTransform::of(root)) root.addComponent<platform::RectTransform>();
    return holder;
}

// A child of `parent` with a rect at `pos` of `size`.
inline platform::RectTransform& element(const std::string& name, platform::GameObject& parent,
                                        platform::Vector2 pos, platform::Vector2 size) {
    platform::GameObject& o = platform::GameObject::create(name);
    o.transform().setParent(&parent.transform(), false);
    platform::RectTransform& rt = platform::RectTransform::of(o) ? *platform::RectTransform::of(o)
                                                                 : o.addComponent<platform::RectTransform>();
    rt.setAnchoredPosition(pos);
    rt.setSizeDelta(size);
    return rt;
}

}  // namespace testing_support
