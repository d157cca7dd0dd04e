#include "kits/Register.h"

namespace kits {
void registerKits(platform::Registry&) {
    // The kit stand-ins register here as they arrive.
}
}  // namespace kits
