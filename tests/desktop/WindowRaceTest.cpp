// Races in a real window (run under Xvfb by run_xvfb.sh), from the window's own key and mouse
// events: the racing menu's championship button starts the lap race, a scripted driver holds the
// keys round the chamfered corners at speed for three laps and over the finish, the back key on
// the result panel opens the pause panel above it, and a click on Resume lets the payment go
// ahead.
#include <gtest/gtest.h>

#include "desktop/DesktopApp.h"
#include "kits/vehicles/TrafficPath.h"
#include "kits/vehicles/VehicleController.h"
#include "platform/core/GameObject.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Text.h"
#include "support/LapDriver.h"
#include "tests/desktop/DesktopSupport.h"

using desktop_test::boxOf;
using desktop_test::clickOn;
using desktop_test::driveKeys;
using desktop_test::find;
using desktop_test::key;
using desktop_test::WindowFixture;

namespace {

class WindowRace : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!desktop::displayAvailable())
            GTEST_SKIP() << "no X server (DISPLAY is not set): run under run_xvfb.sh";
    }
};

// The back key as the window gets it, then Resume clicked where the pause panel shows it.
void pauseAndResume(WindowFixture& f, const std::string& resume) {
    key(f, true, SDLK_ESCAPE);
    f.frames(1);
    key(f, false, SDLK_ESCAPE);
    f.frames(30);
    clickOn(f, resume);
    f.frames(1);
}

}  // namespace

TEST_F(WindowRace, ALapRaceDrivenFromTheKeysAndPaidAfterThePauseOnItsResult) {
    WindowFixture f("MainMenu");
    ASSERT_EQ(f.startError, "");
    desktop_test::drawAtLowQuality(f);
    f.frames(10);
    clickOn(f, "Canvas/Main/Footer/Play");
    clickOn(f, "Canvas/Modes/Championship");
    for (int i = 0; i < 400 && f.app->world().activeSceneName() != "Game Play 1"; ++i) f.frames(1);
    ASSERT_EQ(f.app->world().activeSceneName(), "Game Play 1");
    f.frames(190);  // the countdown, to "Go!!!"

    testing_support::LapDriver driver;
    auto* line = find("Track2/PathOuter")->getComponent<kits::TrafficPath>();
    for (size_t i = 0; i < line->count(); ++i) driver.line.push_back(line->waypoint(i));
    platform::GameObject* car = find("Player");
    auto* controller = car->getComponent<kits::VehicleController>();
    testing_support::DriverKeys held;
    float fastest = 0.0f, slowest = 1e9f;
    platform::GameObject* complete = find("Canvas/Complete");
    ASSERT_NE(complete, nullptr);
    for (int frame = 0; frame < 60 * 150 && !complete->activeInHierarchy(); ++frame) {
        const auto& t = car->transform();
        const auto k = driver.keys(t.position(), t.forward(), controller->forwardVelocity());
        driveKeys(f, k, held);
        f.frames(1);
        fastest = std::max(fastest, controller->speed);
        if (fastest > 80.0f) slowest = std::min(slowest, controller->speed);
    }
    for (SDL_Keycode k : {SDLK_w, SDLK_SPACE, SDLK_a, SDLK_d}) key(f, false, k);
    ASSERT_TRUE(complete->activeInHierarchy()) << "not over the finish in 150 s";
    EXPECT_GT(fastest, 150.0f);
    EXPECT_GT(slowest, 50.0f) << "round every corner at speed";
    EXPECT_EQ(platform::Prefs::getInt("cash"), 0);

    // The back key on the result panel before the payment: the pause panel above it, Resume
    // clickable, and the payment once the time runs again.
    pauseAndResume(f, "Canvas/Pause/Resume");
    EXPECT_FALSE(find("Canvas/Pause")->activeInHierarchy()) << "Resume was not clicked";
    EXPECT_TRUE(complete->activeInHierarchy());
    f.frames(150);
    EXPECT_EQ(platform::Prefs::getInt("cash"), 1000);
    const auto place = find("Canvas/Complete/Place")->getComponent<platform::Text>();
    EXPECT_NE(place->text.find(" place"), std::string::npos);
}
