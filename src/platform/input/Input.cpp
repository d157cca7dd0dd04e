// The input facade's calls beyond those in core/Runtime.cpp.
#include "platform/input/Input.h"

#include "platform/core/Runtime.h"

namespace platform {

bool Input::getMouseButtonUp(int button) {
    return button == 0 && Runtime::require().input().pointerUp;
}

float Input::getAxis(InputAxis axis) {
    const int i = static_cast<int>(axis);
    return i >= 0 && i < static_cast<int>(InputAxis::Count) ? Runtime::require().input().axes[i] : 0.0f;
}

bool Input::anyKeyDown() {
    return !Runtime::require().input().keysDown.empty();
}

}  // namespace platform
