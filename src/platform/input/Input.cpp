// The input facade's calls beyond those in core/Runtime.cpp.
#include "platform/input/Input.h"

#include "platform/core/Runtime.h"

namespace platform {

bool Input::getMouseButtonUp(int button) {
    return button == 0 && Runtime::require().input().pointerUp;
}

bool Input::anyKeyDown() {
    return !Runtime::require().input().keysDown.empty();
}

}  // namespace platform
