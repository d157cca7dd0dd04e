#include "kits/Register.h"

#include "kits/people/RegisterPeopleKits.h"

namespace kits {
void registerKits(platform::Registry& registry) {
    // The kit stand-ins register here as they arrive.
    registerPeopleKits(registry);
}
}  // namespace kits
