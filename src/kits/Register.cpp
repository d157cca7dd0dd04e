#include "kits/Register.h"

#include "kits/vehicles/RegisterVehicles.h"

namespace kits {
void registerKits(platform::Registry& registry) {
    // The kit stand-ins register here as they arrive.
    registerVehicles(registry);
}
}  // namespace kits
