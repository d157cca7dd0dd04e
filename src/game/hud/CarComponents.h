#pragma once
// CarComponents: the driver's seat of a car. The vehicle kit's entering sequence calls DriverEnter
// with the player once the player sits under the car, and clears `driving` to throw a driver out.
//
// Each late frame step with a live driver: a driver tagged "Player" always sits (and the car is
// tagged "Vehicle"); a seated driver is put at `sitPoint`. A driver being thrown out (`driving`
// false) is put at the door handle and logged (the ragdoll's name, then "Driver is" + the driver's
// name); the first one per car (`oneTime`) becomes a ragdoll: a copy of `driverRagd` where the
// driver is, the driver detached and destroyed. A later one is held at the handle and logged in
// every step.
#include <vector>

#include "game/hud/CameraViewSetting.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Template.h"

namespace game {

class CarComponents : public platform::Behaviour {
  public:
    using CameraViewSetting = game::CameraViewSetting;

    platform::Ref<platform::GameObject> handleTrigger;
    platform::Ref<platform::GameObject> door;
    platform::Ref<platform::GameObject> sitPoint;
    platform::Ref<platform::GameObject> driver;
    platform::Template driverRagd;
    std::vector<platform::Ref<platform::GameObject>> point1;
    std::vector<platform::Ref<platform::GameObject>> point2;
    bool oneTime = true;
    std::vector<platform::Ref<platform::AudioClip>> deathSoundClips;
    CameraViewSetting cameraViewSetting;
    bool driving = true;

    static void reflect(platform::Reflect<CarComponents>& r);

    void DriverEnter(platform::Ref<platform::GameObject> driverPlayer);
    void LeavingCar();

    void start() override;
    void lateUpdate() override;
};

}  // namespace game
