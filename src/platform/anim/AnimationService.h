#pragma once
// AnimationService: what Animator components need from the runtime: the controllers of the
// content, and the list of animators that the frame's animation step advances.
#include <string>
#include <string_view>

#include "platform/core/Service.h"

namespace platform {

class Animator;
struct AnimatorController;

class AnimationService : public Service {
  public:
    // The controller content/animators/NAME.yaml, read once per world. Null when there is no such
    // file or it was refused; `error` (if given) then says why, with file:line:column.
    virtual const AnimatorController* controller(std::string_view name, std::string* error) = 0;
    // Adds an animator bound to a controller to the animation step, and sets its object's outputs
    // (CanvasGroup alpha) to its states as they stand. Attaching twice does nothing.
    virtual void attach(Animator& animator) = 0;
    virtual void detach(Animator& animator) = 0;
};

}  // namespace platform
