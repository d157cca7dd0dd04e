/*
 * Enters seven component classes of the vehicle kit in the type registry, each under a text name
 * equal to its class name; a further component that should be known by name through this call
 * needs its own line here.
 */
#include "kits/vehicles/RegisterVehicles.h"

#include "kits/vehicles/BigMapView.h"
#include "kits/vehicles/TrafficCar.h"
#include "kits/vehicles/TrafficPath.h"
#include "kits/vehicles/VehicleCamera.h"
#include "kits/vehicles/VehicleController.h"
#include "kits/vehicles/VehicleEntering.h"
#include "kits/vehicles/VehicleKitManager.h"

namespace kits {
void registerVehicles(platform::Registry& registry) {
    registry.component<VehicleKitManager>("VehicleKitManager");
    registry.component<VehicleCamera>("VehicleCamera");
    registry.component<VehicleController>("VehicleController");
    registry.component<VehicleEntering>("VehicleEntering");
    registry.component<TrafficPath>("TrafficPath");
    registry.component<TrafficCar>("TrafficCar");
    registry.component<BigMapView>("BigMapView");
}
}  // namespace kits
