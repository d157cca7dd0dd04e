#pragma once
// UiInput: pointer questions game code asks about the UI (answered by the UI runtime from this
// frame's input; false without one).
#include "platform/ui/UiService.h"

namespace platform {

class UiInput {
  public:
    // Whether the pointer (no argument) or the touch with this finger id is over a UI element
    // that takes pointer input (a raycast target not under a group that lets input through).
    static bool isPointerOverGameObject(int pointerId = UiService::kPointerId);
};

}  // namespace platform
