#pragma once
// AnimatedCamera: the kill camera. A still camera placed at a killed target; it holds the game at
// time scale 0.1 and, 3 s of game time after it starts, hands control back to the follow camera
// and the HUD and removes itself.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace game {

class AnimatedCamera : public platform::Behaviour {
  public:
    static constexpr float kDuration = 3.0f;

    static void reflect(platform::Reflect<AnimatedCamera>& r);

    void start() override;
    void update() override;
    // The slow time is held again after every other per-frame writer (a pause among them).
    void lateUpdate() override;

    void GoBackToOriginalCamera();
    // Whether the camera has handed control back (it goes at the end of this frame).
    bool handedBack() const { return handedBack_; }

  private:
    bool handedBack_ = false;
};

}  // namespace game
