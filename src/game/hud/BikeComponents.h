#pragma once
// BikeComponents: the rider's seat of a motorbike. The vehicle kit's entering sequence calls
// DriverSend with the player once the player sits on the bike, and clears `driving` to throw a
// rider off.
//
// Each late frame step with a live rider: a rider tagged "Player" always sits (and the bike is
// tagged "Vehicle"); a seated rider is put at `sitPoint`. A rider being thrown off (`driving`
// false) becomes a ragdoll in that step, every time: a copy of `driverRagd` where the rider is, the
// rider detached and destroyed.
#include <vector>

#include "game/hud/CameraViewSetting.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Template.h"

namespace game {

class BikeComponents : public platform::Behaviour {
  public:
    using CameraViewSetting = game::CameraViewSetting;

    platform::Ref<platform::GameObject> handleTrigger;
    platform::Ref<platform::GameObject> sitPoint;
    platform::Ref<platform::GameObject> driver;
    std::vector<platform::Ref<platform::AudioClip>> deathSoundClips;
    bool driving = true;
    CameraViewSetting cameraViewSetting;
    platform::Template driverRagd;

    static void reflect(platform::Reflect<BikeComponents>& r);

    void DriverSend(platform::Ref<platform::GameObject> rider);
    void DriverNull();

    void lateUpdate() override;
};

}  // namespace game
