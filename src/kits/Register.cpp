/*
 * Fills the given registry with the vehicle kits first, then the people kits.
 */
#include "kits/Register.h"

#include "kits/people/RegisterPeopleKits.h"
#include "kits/vehicles/RegisterVehicles.h"

namespace kits {
void registerKits(platform::Registry& registry) {
    registerVehicles(registry);
    registerPeopleKits(registry);
}
}  // namespace kits
