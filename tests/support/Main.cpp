// The test program's entry: every component type of the platform, the kits and the game is
// registered once, as the streetline command does, before any test runs.
#include <gtest/gtest.h>

#include "game/Register.h"
#include "kits/Register.h"
#include "platform/Register.h"
#include "platform/core/Registry.h"

int main(int argc, char** argv) {
    auto& r = platform::Registry::instance();
    platform::registerPlatform(r);
    kits::registerKits(r);
    game::registerGame(r);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
