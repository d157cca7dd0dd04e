#pragma once
// What the benchmarks share: every component type of the runtime, the kits and the game
// registered once per process.
#include "game/Register.h"
#include "kits/Register.h"
#include "platform/Register.h"
#include "platform/core/Registry.h"

namespace bench_support {

inline void registerAll() {
    static bool done = false;
    if (done) return;
    auto& r = platform::Registry::instance();
    platform::registerPlatform(r);
    kits::registerKits(r);
    game::registerGame(r);
    done = true;
}

}  // namespace bench_support
