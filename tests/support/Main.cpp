// The test program's entry: every component type of the platform, the kits and the game is
// registered once, as the streetline command does, before any test runs. The tests read the log's
// capture buffer: it is kept for the whole program (programLogCapture()).
#include <gtest/gtest.h>

#include "game/Register.h"
#include "kits/Register.h"
#include "platform/Register.h"
#include "platform/core/Registry.h"
#include "support/LogCapture.h"

std::optional<platform::Log::Capture>& testing_support::programLogCapture() {
    static std::optional<platform::Log::Capture> capture;
    return capture;
}

int main(int argc, char** argv) {
    auto& r = platform::Registry::instance();
    platform::registerPlatform(r);
    kits::registerKits(r);
    game::registerGame(r);
    testing_support::programLogCapture().emplace();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
