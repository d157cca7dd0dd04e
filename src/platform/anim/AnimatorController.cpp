/*
 * Turns names into positions in the controller's lists by scanning from the front. When a name
 * occurs twice the first one wins, and -1 means no match, so test the result before indexing.
 */
#include "platform/anim/AnimatorController.h"

namespace platform {

int AnimatorController::Layer::stateIndex(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

int AnimatorController::parameterIndex(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

int AnimatorController::layerIndex(std::string_view n) const {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == n) return static_cast<int>(i);
    return -1;
}

}  // namespace platform
