#include "kits/Register.h"

#include "kits/people/RegisterPeopleKits.h"
#include "kits/vehicles/RegisterVehicles.h"

namespace kits {
void registerKits(platform::Registry& registry) {
    // The kit stand-ins register here as they arrive.
    registerVehicles(registry);
    registerPeopleKits(registry);
}
}  // namespace kits
