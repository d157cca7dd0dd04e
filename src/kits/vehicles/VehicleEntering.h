#pragma once
// VehicleEntering: the entering sequence, on the player character.
//
// enter(vehicle): the vehicle is the object with the VehicleController found on the given object
// or above it (or, failing that, below it); without one nothing happens. Then, in this order:
//  1. the behaviours in `disableWhileDriving` are switched off, and so are the player's own
//     Rigidbody and the colliders on the player and its children (first, so that the player
//     neither falls nor joins the vehicle's shape);
//  2. the player is put under the vehicle (parented to its object) and seated: position and
//     rotation of the seat's sitPoint, or of the vehicle when the seat has none (see VehicleSeat);
//  3. the seat's DriverEnter (car) or DriverSend (motorbike) is called with the player's object;
//  4. the kit manager swaps the cameras: on-foot camera off, the vehicle camera follows the
//     vehicle (reading the seat's cameraViewSetting) and is switched on;
//  5. the driving component is switched on with its inputs cleared; `vehicle` = the vehicle.
// Entering while already in a vehicle leaves that one first.
// A vehicle whose seat already holds someone else (the seat's `driver` is a live object other
// than the player: a car's own driver) is taken in two steps: enter() first clears the seat's
// `driving` flag, so that the seat throws its driver out, and keeps the vehicle in
// `enteringVehicle`; `throwOutTime` seconds of game time later (per-frame step) steps 1 to 5 run.
// enter() and exit() drop a throw-out still waiting.
// exit(): the driving component is switched off and its inputs cleared; the seat's enter operation
// is called with no object (so the seat lets the driver go); the player is taken out of the
// vehicle and put at the seat's handleTrigger when there is one, else `exitDistance` units to the
// vehicle's left, upright and facing the vehicle's way; everything switched off at the entry
// comes back on; the cameras swap back; `vehicle` = none.
// ejectDriver(): the throw-out step on a hard crash: the seat's `driving` flag is cleared, then the
// player leaves as in exit(). ejectDriverOf(vehicle) only clears the flag (any driver).
// With `keyboard` set, the F key (in the per-frame step) leaves the vehicle when driving, else
// enters the nearest one.
// EnterNearest(): enters the nearest vehicle whose origin is within `enterDistance` of the player.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace kits {

class VehicleController;

class VehicleEntering : public platform::Behaviour {
  public:
    float enterDistance = 5.0f;
    float exitDistance = 2.0f;
    bool keyboard = false;
    std::vector<platform::Ref<platform::Behaviour>> disableWhileDriving;
    platform::Ref<platform::GameObject> vehicle;
    float throwOutTime = 0.5f;
    platform::Ref<platform::GameObject> enteringVehicle;

    static void reflect(platform::Reflect<VehicleEntering>& r);

    bool driving() const { return static_cast<bool>(vehicle); }
    bool enter(platform::GameObject& target);
    bool exit();
    bool ejectDriver();
    static bool ejectDriverOf(platform::GameObject& vehicle);
    // The nearest enterable vehicle within enterDistance, or nullptr.
    VehicleController* nearestVehicle() const;

    void EnterNearest();
    void Enter(platform::Ref<platform::GameObject> target);
    void Exit();
    void EjectDriver();

    void update() override;

  private:
    bool takeSeat(VehicleController& controller);
    void rest();
    void wake();
    std::vector<platform::Ref<platform::Behaviour>> rested_;
    float throwOutLeft_ = 0.0f;
};

}  // namespace kits
