/*
 * Enters the vehicle kit's components in the type registry, each under a string equal to its class
 * name. One call does it all; DriveButton also brings an enumeration, which goes in ahead of its
 * component.
 */
#include "kits/vehicles/RegisterVehicles.h"

#include "kits/vehicles/BigMapView.h"
#include "kits/vehicles/DriveButton.h"
#include "kits/vehicles/TrafficCar.h"
#include "kits/vehicles/TrafficPath.h"
#include "kits/vehicles/VehicleCamera.h"
#include "kits/vehicles/VehicleController.h"
#include "kits/vehicles/VehicleEntering.h"
#include "kits/vehicles/VehicleKitManager.h"
#include "kits/vehicles/VehicleWheels.h"

namespace kits {
void registerVehicles(platform::Registry& registry) {
    registry.component<VehicleKitManager>("VehicleKitManager");
    registry.component<VehicleCamera>("VehicleCamera");
    registry.component<VehicleController>("VehicleController");
    registry.component<VehicleEntering>("VehicleEntering");
    registry.component<TrafficPath>("TrafficPath");
    registry.component<TrafficCar>("TrafficCar");
    registry.component<BigMapView>("BigMapView");
    registry.component<VehicleWheels>("VehicleWheels");
    // Gives the DriveInput values their names before registering the component whose input field
    // has that type.
    DriveButton::registerTypes(registry);
    registry.component<DriveButton>("DriveButton");
}
}  // namespace kits
