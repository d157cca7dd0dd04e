#pragma once
// CarCameraAnimation: the crash camera. It circles its subject slowly at time scale 0.1 (the shot
// barrel with `crashCameraOnBarrel`, the player otherwise) and hands control back after 1.2 s of
// game time (6 s on the barrel); on its end every audio source is switched back on, and with
// `crashCameraLoses` the mission is lost. With `crashCameraBlast` a blow effect is attached to the
// player. (The flags are the mission's rules, MissionRules.h.)
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Template.h"

namespace game {

class CarCameraAnimation : public platform::Behaviour {
  public:
    static constexpr float kDuration = 1.2f;
    static constexpr float kBarrelDuration = 6.0f;

    platform::Ref<platform::GameObject> player;
    platform::Template blowEffect;
    std::vector<platform::Ref<platform::AudioSource>> allAudioSources;

    static void reflect(platform::Reflect<CarCameraAnimation>& r);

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
