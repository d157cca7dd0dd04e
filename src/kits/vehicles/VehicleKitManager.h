#pragma once
// VehicleKitManager: the vehicle kit's scene-wide manager, reachable from anywhere through
// instance() (the first active manager of the running scene). It holds the two cameras:
//   vehicleCamera  the chase camera (VehicleCamera); enabled exactly while the player drives, its
//                  target is the driven vehicle
//   onFootCamera   the camera object that follows the player on foot
//   deactivateOnFootCamera  true (default): the on-foot camera object is switched off while
//                  driving and on again on foot; false: it stays as it is
//   player         the player character; the object tagged "Player" when left unset
//
// beginDriving(vehicle): on-foot camera off, vehicle camera follows the vehicle and is switched on
// (and its object activated). endDriving(): the reverse. In its creation step the manager switches
// off a vehicle camera that has no target, so the scene starts on foot.
#include "kits/vehicles/VehicleCamera.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace kits {

class VehicleKitManager : public platform::Behaviour {
  public:
    platform::Ref<VehicleCamera> vehicleCamera;
    platform::Ref<platform::GameObject> onFootCamera;
    bool deactivateOnFootCamera = true;
    platform::Ref<platform::GameObject> player;

    static void reflect(platform::Reflect<VehicleKitManager>& r);

    // The running scene's manager, or nullptr.
    static VehicleKitManager* instance();
    // True exactly while the vehicle camera is set and enabled. False when there is no manager.
    static bool playerDriving();

    bool isPlayerDriving() const;
    // The driven vehicle (the vehicle camera's target), or nullptr on foot.
    platform::GameObject* drivenVehicle() const;
    platform::GameObject* playerObject();

    void beginDriving(platform::GameObject& vehicle);
    void endDriving();

    void awake() override;
};

}  // namespace kits
