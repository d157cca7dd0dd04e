#pragma once
// VehicleKitManager: the vehicle kit's scene-wide manager, reachable from anywhere through
// instance() (the first active manager of the running scene). It holds the two cameras:
//   vehicleCamera  the chase camera (VehicleCamera); enabled exactly while the player drives, its
//                  target is the driven vehicle
//   onFootCamera   the camera object that follows the player on foot
//   deactivateOnFootCamera  false (default): only the Camera components on the on-foot camera
//                  object that were on are switched off while driving (the object, its sounds and
//                  its tag stay); true: the whole object is switched off while driving
//   player         the player character; the object tagged "Player" when left unset
//
// Operations for designer-bound HUD buttons: EnterNearestVehicle / ExitVehicle run the player's
// VehicleEntering (EnterNearest / exit); SetThrottle, SetBrake, SetSteering (one value each),
// ShiftUp and ShiftDown go to the driving component of the driven vehicle (nothing on foot).
// beginDriving(vehicle): on-foot camera off, the vehicle camera follows the vehicle and is switched
// on, with its object and the Camera components on that object. endDriving(): the vehicle camera
// and its Camera components off, the on-foot camera back as it was. In its start step the manager switches
// off a vehicle camera that has no target (and its Camera components), so the scene starts on foot.
// Each per-frame step while driving: when the driven vehicle has been destroyed, or the driver given to
// beginDriving has, the vehicle's driving component is switched off (if it is still there) and
// endDriving() runs, so the player is not left "driving" nothing.
#include <vector>

#include "kits/vehicles/VehicleCamera.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/render/Camera.h"

namespace kits {

class VehicleController;

class VehicleKitManager : public platform::Behaviour {
  public:
    platform::Ref<VehicleCamera> vehicleCamera;
    platform::Ref<platform::GameObject> onFootCamera;
    bool deactivateOnFootCamera = false;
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

    void beginDriving(platform::GameObject& vehicle, platform::GameObject* driver = nullptr);
    void endDriving();
    // The driving component of the driven vehicle, or nullptr on foot.
    VehicleController* drivenController() const;

    void EnterNearestVehicle();
    void ExitVehicle();
    void SetThrottle(float v);
    void SetBrake(float v);
    void SetSteering(float v);
    void ShiftUp();
    void ShiftDown();

    void start() override;
    void update() override;

  private:
    platform::Ref<platform::GameObject> driver_;
    bool hasDriver_ = false;
    std::vector<platform::Ref<platform::Camera>> restedCameras_;
};

}  // namespace kits
