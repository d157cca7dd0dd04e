#pragma once
// UiService: what the UI components need from the runtime's widget tree (engine/ui keeps it).
// Components reach it with findService<UiService>(); without a running world there is none and
// the components work on their own (layout, groups), they are just not drawn or hit.
#include "platform/core/Service.h"
#include "platform/math/Vector2.h"

namespace platform {

class Canvas;
class GameObject;

class UiService : public Service {
  public:
    // Canvases announce themselves while they are enabled on an active object.
    virtual void addCanvas(Canvas& canvas) = 0;
    virtual void removeCanvas(Canvas& canvas) = 0;
    // Lays out every canvas now.
    virtual void layout() = 0;
    // The topmost element under a screen point that takes pointer input (an enabled graphic that
    // is a raycast target, or an enabled Button, inside its masks, under groups that block
    // raycasts), or nullptr.
    virtual GameObject* raycast(Vector2 screenPoint) = 0;
    // Whether the pointer (kPointerId) or the touch with that finger id in this frame's input is
    // over such an element.
    virtual bool isPointerOverGameObject(int pointerId) = 0;

    static constexpr int kPointerId = -1;
};

}  // namespace platform
