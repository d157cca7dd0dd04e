// The game in a real window (run under Xvfb by run_xvfb.sh): screenshots through the game's own
// capture, checked where the layout and the camera put things, and clicks as the window gets them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "desktop/DebugOverlay.h"
#include "desktop/DesktopApp.h"
#include "desktop/DesktopAudio.h"
#include "desktop/DesktopInput.h"
#include "engine/ui/UiSystem.h"
#include "game/camera/TPCamera.h"
#include "game/combat/EnemyAI.h"
#include "game/combat/GunFire.h"
#include "game/flow/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/desktop/DesktopSupport.h"

using desktop_test::boxOf;
using desktop_test::Picture;
using desktop_test::WindowFixture;
using platform::Color;

namespace {

class Window : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!desktop::displayAvailable())
            GTEST_SKIP() << "no X server (DISPLAY is not set): run under run_xvfb.sh";
    }
};

void walkIntoTheRedCar(WindowFixture& f);

// The renderers of an object and of everything below it.
std::vector<platform::Renderer*> renderersOf(platform::GameObject& o) {
    std::vector<platform::Renderer*> body;
    std::vector<platform::Transform*> todo{&o.transform()};
    while (!todo.empty()) {
        platform::Transform* t = todo.back();
        todo.pop_back();
        for (auto* r : t->gameObject().getComponents<platform::Renderer>()) body.push_back(r);
        for (auto* c : t->children()) todo.push_back(c);
    }
    return body;
}

TEST_F(Window, HomeScreenShowsBothGamesPanelsAndTitle) {
    WindowFixture f("SampleScene");
    ASSERT_EQ(f.startError, "");
    f.frames(3);
    const Picture p = f.shoot();
    ASSERT_EQ(p.width, 1280);
    ASSERT_EQ(p.height, 720);
    // The two game panels in their colours where the layout puts them (inner part: the label
    // text covers the middle).
    const auto racing = boxOf("Canvas/Home/RacingGame");
    const auto crime = boxOf("Canvas/Home/CrimeGame");
    ASSERT_GT(racing.w, 100);
    EXPECT_GT(p.share(racing.x + 5, racing.y + 5, racing.w - 10, 40, {0.2f, 0.4f, 0.9f, 1}), 0.95f);
    EXPECT_GT(p.share(crime.x + 5, crime.y + 5, crime.w - 10, 40, {0.8f, 0.2f, 0.2f, 1}), 0.95f);
    // The background panel everywhere else.
    EXPECT_GT(p.share(10, 10, 100, 100, {0.05f, 0.05f, 0.08f, 1}), 0.95f);
    // The title: white text pixels inside its rect, a fair share but not a filled box.
    const auto title = boxOf("Canvas/Home/Title");
    const float white = p.share(title.x, title.y, title.w, title.h, {1, 1, 1, 1}, 0.2f);
    EXPECT_GT(white, 0.05f);
    EXPECT_LT(white, 0.6f);
    // The labels' white text sits in the middle of each panel.
    EXPECT_GT(p.share(racing.x, racing.y + racing.h / 2 - 20, racing.w, 40, {1, 1, 1, 1}, 0.2f), 0.03f);
}

TEST_F(Window, ClickOnTheCrimeGameLeavesTheHomeScreen) {
    WindowFixture f("SampleScene");
    ASSERT_EQ(f.startError, "");
    f.frames(2);
    const auto crime = boxOf("Canvas/Home/CrimeGame");
    f.click(crime.x + crime.w / 2, crime.y + crime.h / 2);
    f.frames(5);
    EXPECT_NE(f.app->world().activeSceneName(), "SampleScene");
}

TEST_F(Window, FirstMissionShowsThePlayerWhereTheCameraProjectsIt) {
    WindowFixture f("Level1");
    ASSERT_EQ(f.startError, "");
    f.frames(3);
    const Picture p = f.shoot();
    ASSERT_GT(p.width, 0);
    platform::GameObject* player = platform::Runtime::current()->find("Player");
    ASSERT_NE(player, nullptr);
    const platform::Vector3 s = platform::Camera::main()->worldToScreenPoint(player->transform().position());
    ASSERT_GT(s.z, 0);
    // The player's body is what the picture shows around that point: with its renderers hidden
    // the same spot shows something else (the road behind it), and hidden renderers are skipped.
    std::vector<platform::Renderer*> body = renderersOf(*player);
    ASSERT_FALSE(body.empty());
    for (auto* r : body) r->setEnabled(false);
    const Picture without = f.shoot();
    int changed = 0, near = 0;
    for (int y = static_cast<int>(s.y) - 5; y <= static_cast<int>(s.y) + 5; ++y)
        for (int x = static_cast<int>(s.x) - 5; x <= static_cast<int>(s.x) + 5; ++x, ++near) {
            const Color a = p.at(x, y), b = without.at(x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.15f) ++changed;
        }
    EXPECT_GT(changed, near * 9 / 10);
    // Far beside it nothing changed.
    EXPECT_GT(p.share(s.x + 200, s.y - 5, 10, 10,
                      without.at(static_cast<int>(s.x) + 205, static_cast<int>(s.y)), 0.02f),
              0.95f);
    // The sky above the street.
    const Color sky = platform::Camera::main()->backgroundColor;
    EXPECT_GT(p.share(600, 700, 80, 15, sky, 0.05f), 0.9f);
}

// Once the follow camera has settled behind the player it frames the whole body: head and feet
// inside the picture, the body a fair part of the screen's height but not filling it.
TEST_F(Window, TheFollowCameraFramesTheWholePlayer) {
    WindowFixture f("Level1");
    ASSERT_EQ(f.startError, "");
    f.frames(240);
    platform::GameObject* player = platform::Runtime::current()->find("Player");
    ASSERT_NE(player, nullptr);
    const platform::Vector3 s = platform::Camera::main()->worldToScreenPoint(player->transform().position());
    const Picture p = f.shoot();
    for (auto* r : renderersOf(*player)) r->setEnabled(false);
    const Picture without = f.shoot();
    ASSERT_GT(p.width, 0);
    // The rows where hiding the body changed something near the player's column.
    int top = -1, bottom = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = std::max(0, static_cast<int>(s.x) - 150);
             x < std::min(p.width, static_cast<int>(s.x) + 150); ++x) {
            const Color a = p.at(x, y), b = without.at(x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= 0.15f) continue;
            if (bottom < 0) bottom = y;
            top = y;
            break;
        }
    EXPECT_GT(bottom, 4) << "the feet are cut off at the bottom of the screen";
    EXPECT_LT(top, p.height - 100);
    EXPECT_GT(top - bottom, p.height / 4);
    EXPECT_LT(top - bottom, p.height * 3 / 4);
}

TEST_F(Window, MissionMenuShowsItsTilesAndClicksIntoTheFirstMission) {
    WindowFixture f("Menu");
    ASSERT_EQ(f.startError, "");
    f.frames(60);  // the panel fades in
    const Picture p = f.shoot();
    ASSERT_GT(p.width, 0);
    const auto title = boxOf("Canvas/Main/Title");
    EXPECT_GT(p.share(title.x, title.y, title.w, title.h, {1, 1, 1, 1}, 0.2f), 0.02f);
    const auto tile = boxOf("Canvas/Main/Missions/Mission2");
    EXPECT_GT(p.share(tile.x + 2, tile.y + 2, 20, 20, {0.3f, 0.2f, 0.2f, 1}, 0.06f), 0.9f);
    // Every picture the menu names exists: no placeholder checker anywhere.
    auto magenta = [](Color c) { return c.r > 0.9f && c.g < 0.1f && c.b > 0.9f; };
    EXPECT_EQ(p.shareWhere(0, 0, 1280, 720, magenta), 0.0f);

    const auto mission = boxOf("Canvas/Main/Missions/Mission1");
    f.click(mission.x + mission.w / 2, mission.y + mission.h / 2);
    f.frames(30);
    const auto start = boxOf("Canvas/Main/Start");
    f.click(start.x + start.w / 2, start.y + start.h / 2);
    for (int i = 0; i < 300 && f.app->world().activeSceneName() == "Menu"; ++i) f.frames(1);
    EXPECT_EQ(f.app->world().activeSceneName(), "Level1");
}

TEST_F(Window, RacingMenuShowsItsScreen) {
    WindowFixture probe("SampleScene");
    if (!probe.app->world().content().indexOf("MainMenu"))
        GTEST_SKIP() << "this content has no racing menu scene \"MainMenu\" yet";
    probe.app.reset();
    WindowFixture f("MainMenu");
    ASSERT_EQ(f.startError, "");
    f.frames(90);
    const Picture p = f.shoot();
    ASSERT_GT(p.width, 0);
    // Something is drawn: text (near-white pixels) over more than one colour of panel.
    auto light = [](Color c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; };
    EXPECT_GT(p.shareWhere(0, 0, 1280, 720, light), 0.002f);
    EXPECT_LT(p.share(0, 0, 1280, 720, p.at(2, 2), 0.02f), 0.97f);
}

// The garage page lies over the 3D garage: the chosen truck shows in the middle of the screen and
// nothing of the main page (its title) shows through.
TEST_F(Window, TheGarageShowsTheTruckOverTheMainPage) {
    WindowFixture f("MainMenu");
    ASSERT_EQ(f.startError, "");
    f.frames(30);
    const auto title = boxOf("Canvas/Main/Title");
    const auto garage = boxOf("Canvas/Main/Footer/Garage");
    f.click(garage.x + garage.w / 2, garage.y + garage.h / 2);
    f.frames(30);
    platform::GameObject* truck = platform::Runtime::current()->find("Garage/Truck0");
    ASSERT_NE(truck, nullptr);
    ASSERT_TRUE(truck->activeInHierarchy());
    // The middle of the truck's body (the truck stands on the turntable).
    const platform::Vector3 s = platform::Camera::main()->worldToScreenPoint(truck->transform().position() +
                                                                             platform::Vector3{0, 0.8f, 0});
    const Picture p = f.shoot();
    ASSERT_GT(p.width, 0);
    const Color ground = platform::Camera::main()->backgroundColor;
    const Color c = p.at(static_cast<int>(s.x), static_cast<int>(s.y));
    EXPECT_GT(c.r + c.g + c.b, ground.r + ground.g + ground.b + 0.6f)
        << "no truck in the middle of the garage";
    // The garage's own title covers the main page's: the strip beside the garage title is plain.
    const auto own = boxOf("Canvas/Selection/Title");
    auto light = [](Color x) { return x.r > 0.5f && x.g > 0.5f && x.b > 0.5f; };
    EXPECT_EQ(p.shareWhere(title.x, title.y, own.x - title.x - 5, title.h, light), 0.0f);
}

// The cash stores show their "CASH" caption and the balance side by side, with room between them
// (the caption's text ends before the balance's text begins).
TEST_F(Window, CashStoresShowCaptionAndBalanceApart) {
    struct Store {
        const char *scene, *open, *panel;
    };
    for (const Store& st : {Store{"WeaponStore", "Canvas/Store/GetCash", "Canvas/CashStore"},
                            Store{"Menu", "Canvas/Main/GetCash", "Canvas/Store"}}) {
        WindowFixture f(st.scene);
        ASSERT_EQ(f.startError, "") << st.scene;
        f.frames(40);
        const auto open = boxOf(st.open);
        f.click(open.x + open.w / 2, open.y + open.h / 2);
        f.frames(40);
        const auto caption = boxOf(std::string(st.panel) + "/CashCaption");
        const auto cash = boxOf(std::string(st.panel) + "/Cash");
        ASSERT_GT(caption.w, 0) << st.scene;
        EXPECT_LT(caption.x + caption.w, cash.x) << st.scene << ": the two labels' rects overlap";
        const Picture p = f.shoot();
        ASSERT_GT(p.width, 0);
        auto light = [](Color c) { return c.r > 0.6f && c.g > 0.6f && c.b > 0.6f; };
        // Text on both sides, nothing in the strip between.
        EXPECT_GT(p.shareWhere(caption.x, caption.y, caption.w, caption.h, light), 0.01f) << st.scene;
        EXPECT_GT(p.shareWhere(cash.x, cash.y, cash.w, cash.h, light), 0.005f) << st.scene;
        EXPECT_EQ(p.shareWhere(caption.x + caption.w, cash.y, cash.x - caption.x - caption.w, cash.h, light),
                  0.0f)
            << st.scene;
    }
}

TEST_F(Window, SuperSizedCaptureScalesThePicture) {
    WindowFixture f("SampleScene");
    ASSERT_EQ(f.startError, "");
    f.frames(2);
    const Picture p = f.shoot(2);
    ASSERT_EQ(p.width, 2560);
    ASSERT_EQ(p.height, 1440);
    const auto racing = boxOf("Canvas/Home/RacingGame");
    EXPECT_GT(p.share(racing.x * 2 + 10, racing.y * 2 + 10, racing.w * 2 - 20, 60, {0.2f, 0.4f, 0.9f, 1}),
              0.95f);
    // A second capture of the same name lands beside the first, never over it.
    f.shoot();
    ASSERT_EQ(f.app->screenshots().size(), 2u);
    EXPECT_NE(f.app->screenshots()[0], f.app->screenshots()[1]);
    for (const auto& s : f.app->screenshots()) EXPECT_TRUE(std::filesystem::exists(s)) << s;
}

// G on a screen that takes screenshots: the file appears in the screenshot folder under the game's
// numbered name, and a number whose file is already there (from before a cleared save) is skipped.
TEST_F(Window, GTakesANumberedScreenshotIntoTheFolder) {
    WindowFixture f("Home");
    ASSERT_EQ(f.startError, "");
    f.frames(2);
    const std::string size =
        std::to_string(f.app->world().screenWidth()) + "X" + std::to_string(f.app->world().screenHeight());
    const std::filesystem::path folder = f.dir.file("shots");
    std::filesystem::create_directories(folder);
    { std::ofstream(folder / ("ScreenShot-" + size + "-0.png")) << "taken"; }
    key(f, true, SDLK_g);
    f.frames(1);
    key(f, false, SDLK_g);
    f.frames(3);
    ASSERT_EQ(f.app->screenshots().size(), 1u);
    EXPECT_EQ(std::filesystem::path(f.app->screenshots()[0]), folder / ("ScreenShot-" + size + "-1.png"));
    EXPECT_GT(Picture::read(f.app->screenshots()[0]).width, 0);
    std::ifstream old(folder / ("ScreenShot-" + size + "-0.png"));
    std::string text;
    old >> text;
    EXPECT_EQ(text, "taken");
}

// A link button of the window starts the system's opener with the link: here a stand-in
// `xdg-open`, first on PATH, that writes down what it was given.
TEST_F(Window, ALinkButtonStartsTheSystemOpenerWithItsLink) {
    testing_support::TempDir bin;
    const std::string opened = bin.file("opened.txt");
    {
        std::ofstream script(bin.file("xdg-open"));
        script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" << opened << ".part\" && mv \"" << opened
               << ".part\" \"" << opened << "\"\n";
    }
    std::filesystem::permissions(bin.file("xdg-open"), std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.path() + ":" + path).c_str(), 1);
    WindowFixture f("Menu");
    ASSERT_EQ(f.startError, "");
    f.frames(60);  // the panel fades in
    const auto more = boxOf("Canvas/Main/MoreApps");
    ASSERT_GT(more.w, 0);
    f.click(more.x + more.w / 2, more.y + more.h / 2);
    f.frames(2);
    for (int i = 0; i < 500 && !std::filesystem::exists(opened); ++i) SDL_Delay(10);
    setenv("PATH", path.c_str(), 1);
    std::ifstream in(opened);
    std::string got;
    std::getline(in, got);
    EXPECT_EQ(got, "1|https://play.streetline-game.example/store/apps/dev?id=streetline|");
}

TEST_F(Window, HoveredAndPressedButtonsAreTinted) {
    WindowFixture f("SampleScene");
    ASSERT_EQ(f.startError, "");
    f.frames(2);
    const auto racing = boxOf("Canvas/Home/RacingGame");
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(f.app->window());
    e.motion.x = static_cast<int>(racing.x + 20);
    e.motion.y = static_cast<int>(720 - (racing.y + 20));
    SDL_PushEvent(&e);
    f.frames(1);
    const Picture p = f.shoot();
    const Color c = p.at(static_cast<int>(racing.x + 10), static_cast<int>(racing.y + 10));
    EXPECT_LT(c.b, 0.88f);  // 0.9 x 0.92 while hovered
    EXPECT_GT(c.b, 0.75f);
}

// From the start of "Level1": walk up beside the red car (8, 0, 4) with D and W, and press F.
void walkIntoTheRedCar(WindowFixture& f) {
    key(f, true, SDLK_d);
    f.frames(180);
    key(f, false, SDLK_d);
    key(f, true, SDLK_w);
    f.frames(100);
    key(f, false, SDLK_w);
    f.frames(5);
    key(f, true, SDLK_f);
    f.frames(2);
    key(f, false, SDLK_f);
}

TEST_F(Window, KeysWalkThePlayerAndTheBackKeyPauses) {
    WindowFixture f("Level1");
    ASSERT_EQ(f.startError, "");
    f.frames(60);
    platform::GameObject* player = platform::Runtime::current()->find("Player");
    const platform::Vector3 start = player->transform().position();
    key(f, true, SDLK_w);
    f.frames(30);
    key(f, false, SDLK_w);
    f.frames(2);
    const platform::Vector3 walked = player->transform().position();
    EXPECT_GT(walked.z - start.z, 0.5f);  // half a second at walking speed, along the camera's view
    EXPECT_NEAR(walked.x, start.x, 0.01f);
    f.frames(10);
    EXPECT_NEAR(player->transform().position().z, walked.z, 0.01f);  // let go: it stops

    key(f, true, SDLK_ESCAPE);
    f.frames(1);
    key(f, false, SDLK_ESCAPE);
    f.frames(30);
    EXPECT_LT(platform::Runtime::current()->timeState().timeScale, 0.001f);
}

// Getting into a car switches the on-foot (main) camera off and the chase camera on: the window
// shows the street through the chase camera, not a black screen. The keys drive with the pedals
// hidden (they reach the game exactly as with them shown), the strip names the driving keys as
// bound, and the dashboard is drawn in its corner.
TEST_F(Window, InACarTheChaseCameraShowsTheStreetAndTheKeysDriveWithThePedalsHidden) {
    WindowFixture f("Level1");
    ASSERT_EQ(f.startError, "");
    f.frames(60);
    walkIntoTheRedCar(f);
    f.frames(120);
    ASSERT_EQ(platform::Camera::main(), nullptr) << "the player did not get into the car";
    platform::GameObject* chase = platform::Runtime::current()->find("ChaseCamera");
    ASSERT_NE(chase, nullptr);
    const Picture p = f.shoot();
    ASSERT_GT(p.width, 0);
    const Color sky = chase->getComponent<platform::Camera>()->backgroundColor;
    EXPECT_GT(p.share(600, 690, 80, 20, sky, 0.05f), 0.9f);
    auto black = [](Color c) { return c.r < 0.02f && c.g < 0.02f && c.b < 0.02f; };
    EXPECT_LT(p.shareWhere(0, 0, 1280, 720, black), 0.2f);

    EXPECT_FALSE(f.app->touchControls().shown());
    const std::string hints = f.app->keyHints();
    for (const char* part : {"W/Up Gas", "S/Down Reverse", "A/Left Steer left", "D/Right Steer right",
                             "Space Brake", "E Gear +", "Q Gear -", "F Get out"})
        EXPECT_NE(hints.find(part), std::string::npos) << part << " is not in: " << hints;
    platform::GameObject* car = platform::Runtime::current()->find("Car");
    ASSERT_NE(car, nullptr);
    const platform::Vector3 before = car->transform().position();
    key(f, true, SDLK_w);
    f.frames(90);
    key(f, false, SDLK_w);
    EXPECT_GT((car->transform().position() - before).magnitude(), 2.0f) << "W did not drive the car";
    const Picture driving = f.shoot();
    ASSERT_GT(driving.width, 0);
    const auto gas = boxOf("Canvas/HUD/Controls/DriveControls/Gas");
    auto pedal = [](Color c) { return c.r > 0.8f && c.g > 0.8f && c.b > 0.8f; };
    EXPECT_LT(driving.shareWhere(gas.x + 5, gas.y + 5, gas.w - 10, gas.h - 10, pedal), 0.2f)
        << "the Gas pedal is drawn";
    // The dashboard's dark dial is drawn in the bottom-left corner, clear of the middle of the
    // screen where the road ahead runs.
    const auto dash = boxOf("Canvas/HUD/Controls/Dashboard");
    ASSERT_GT(dash.w, 50);
    EXPECT_LT(dash.x + dash.w, 1280 * 0.4f);
    EXPECT_LT(dash.y + dash.h, 720 * 0.4f);
    auto dial = [](Color c) { return c.r < 0.15f && c.g < 0.15f && c.b < 0.15f; };
    EXPECT_GT(driving.shareWhere(dash.x + dash.w / 4, dash.y + dash.h / 4, dash.w / 2, dash.h / 2, dial),
              0.5f);
}

// What a player is told, on screen: the boss's line as a subtitle once the call is answered with a
// click (the handset's buttons gone at once), and after running Marco over with the keys, the lost
// panel's reason.
TEST_F(Window, SubtitlesAndTheLossReasonShowOnScreen) {
    WindowFixture f("Level1");
    ASSERT_EQ(f.startError, "");
    desktop_test::drawAtLowQuality(f);
    f.frames(170);  // the call rings at 2 s and its handset has slid in
    auto label = [](const char* path) {
        return platform::Runtime::current()->find(path)->getComponent<platform::Text>();
    };
    // Pixels of a label's box that change when the label is not drawn: its text on the screen.
    auto drawnText = [&](const char* path, const Picture& with) {
        const auto b = boxOf(path);
        platform::Text* text = label(path);
        text->setEnabled(false);
        const Picture without = f.shoot();
        text->setEnabled(true);
        int changed = 0;
        for (int y = static_cast<int>(b.y); y < static_cast<int>(b.y + b.h); ++y)
            for (int x = static_cast<int>(b.x); x < static_cast<int>(b.x + b.w); ++x) {
                const Color a = with.at(x, y), c = without.at(x, y);
                if (std::abs(a.r - c.r) + std::abs(a.g - c.g) + std::abs(a.b - c.b) > 0.3f) ++changed;
            }
        return changed;
    };
    const Picture ringing = f.shoot();
    const auto answer = boxOf("Canvas/HUD/Phone/Answer");
    const Color green{0.1f, 0.7f, 0.2f, 1};
    EXPECT_GT(ringing.share(answer.x + 5, answer.y + 5, answer.w - 10, 10, green), 0.9f);
    f.click(answer.x + answer.w / 2, answer.y + answer.h / 2);
    f.frames(10);
    const Picture talking = f.shoot();
    EXPECT_EQ(label("Canvas/Subtitles/Line")->text, "Boss: Listen up, kid. I have a job for you.");
    EXPECT_GT(drawnText("Canvas/Subtitles/Line", talking), 500);
    EXPECT_LT(talking.share(answer.x + 5, answer.y + 5, answer.w - 10, 10, green), 0.1f);

    // Into the red car, and up the lane with W into Marco.
    walkIntoTheRedCar(f);
    f.frames(30);
    ASSERT_EQ(platform::Camera::main(), nullptr) << "the player did not get into the car";
    key(f, true, SDLK_w);
    for (int i = 0; i < 900 && !game::GameManager::GameOver; ++i) f.frames(1);
    key(f, false, SDLK_w);
    ASSERT_TRUE(game::GameManager::GameOver) << "Marco was not run over";
    f.frames(90);  // the lost panel fades in
    EXPECT_EQ(label("Canvas/Lost/Reason")->text, "Marco was run over.");
    const Picture lost = f.shoot();
    EXPECT_GT(drawnText("Canvas/Lost/Reason", lost), 500);
}

// The mini-map's Mask has a round picture: the map shows inside the circle only, and the corners
// of its square rect show the street behind.
TEST_F(Window, TheMiniMapIsClippedByItsRoundMask) {
    WindowFixture f("Level1");
    ASSERT_EQ(f.startError, "");
    f.frames(240);  // the follow camera settles, so the street behind stands still between the shots
    const auto box = boxOf("Canvas/HUD/MiniMap");
    ASSERT_GT(box.w, 100);
    platform::GameObject* map = platform::Runtime::current()->find("Canvas/HUD/MiniMap/Map");
    ASSERT_NE(map, nullptr);
    // Only the map picture is compared: the target icons move with the mission's points.
    if (platform::GameObject* view = platform::Runtime::current()->find("Canvas/HUD/MiniMap/View"))
        view->setActive(false);
    const Picture with = f.shoot();
    map->getComponent<platform::Image>()->setEnabled(false);
    const Picture without = f.shoot();
    auto changed = [&](float x, float y) {
        int n = 0;
        for (int py = static_cast<int>(y); py < static_cast<int>(y) + 8; ++py)
            for (int px = static_cast<int>(x); px < static_cast<int>(x) + 8; ++px) {
                const Color a = with.at(px, py), b = without.at(px, py);
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.1f) ++n;
            }
        return n;
    };
    // Near the middle the map is drawn; in the four corners of the rect it is not.
    EXPECT_GT(changed(box.x + box.w / 2 - 40, box.y + box.h / 2 - 40), 48);
    EXPECT_EQ(changed(box.x + 2, box.y + 2), 0);
    EXPECT_EQ(changed(box.x + box.w - 10, box.y + 2), 0);
    EXPECT_EQ(changed(box.x + 2, box.y + box.h - 10), 0);
    EXPECT_EQ(changed(box.x + box.w - 10, box.y + box.h - 10), 0);
}

TEST_F(Window, F1ShowsTheDebugOverlayAndHidesItAgain) {
    if (!desktop::DebugOverlay::available()) GTEST_SKIP() << "this build has no debug overlay";
    WindowFixture f("Menu");
    ASSERT_EQ(f.startError, "");
    EXPECT_FALSE(f.app->overlayShown());
    key(f, true, SDLK_F1);
    f.frames(3);
    EXPECT_TRUE(f.app->overlayShown());
    key(f, false, SDLK_F1);
    key(f, true, SDLK_F1);
    f.frames(2);
    EXPECT_FALSE(f.app->overlayShown());
}

// Every scene file of the content draws with all its pictures and fonts: no placeholder checker.
TEST_F(Window, EverySceneDrawsWithoutPlaceholders) {
    auto content = engine::Content::load(testing_support::sourcePath("content"));
    std::set<std::string> files;
    for (const auto& scene : content->scenes()) {
        if (!files.insert(scene.file).second) continue;
        WindowFixture f(scene.name);
        ASSERT_EQ(f.startError, "") << scene.name;
        f.frames(40);
        const Picture p = f.shoot();
        ASSERT_GT(p.width, 0) << scene.name;
        auto magenta = [](Color c) { return c.r > 0.9f && c.g < 0.1f && c.b > 0.9f; };
        EXPECT_EQ(p.shareWhere(0, 0, 1280, 720, magenta), 0.0f) << scene.name;
    }
}

TEST_F(Window, LosingFocusPausesTheGameAndTheScreenFollowsTheWindow) {
    WindowFixture f("Level1");
    ASSERT_EQ(f.startError, "");
    f.frames(2);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(f.app->window());
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    f.frames(1);
    const double t = f.app->world().timeState().unscaledTime;
    f.frames(10);
    EXPECT_TRUE(f.app->paused());
    EXPECT_EQ(f.app->world().timeState().unscaledTime, t);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    f.frames(10);
    EXPECT_FALSE(f.app->paused());
    EXPECT_GT(f.app->world().timeState().unscaledTime, t);

    SDL_SetWindowSize(f.app->window(), 1024, 600);
    for (int i = 0; i < 60 && f.app->width() != 1024; ++i) f.frames(1);
    EXPECT_EQ(f.app->world().screenWidth(), 1024);
    EXPECT_EQ(f.app->world().screenHeight(), 600);
    const Picture p = f.shoot();
    EXPECT_EQ(p.width, 1024);
    EXPECT_EQ(p.height, 600);
}

TEST_F(Window, DraggingWithTheRightButtonTurnsTheCamera) {
    WindowFixture f("Level1");
    ASSERT_EQ(f.startError, "");
    f.frames(30);
    platform::Camera* cam = platform::Camera::main();
    ASSERT_NE(cam, nullptr);
    const platform::Vector3 before = cam->transform().forward();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(f.app->window());
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 640, e.button.y = 360;
    SDL_PushEvent(&e);
    for (int i = 0; i < 10; ++i) {
        SDL_Event m{};
        m.type = SDL_MOUSEMOTION;
        m.motion.windowID = e.button.windowID;
        m.motion.x = 640 + 10 * (i + 1), m.motion.y = 360, m.motion.xrel = 10;
        SDL_PushEvent(&m);
        f.frames(1);
    }
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    f.frames(30);
    const platform::Vector3 after = cam->transform().forward();
    // Turned to the right (about the vertical), by a clear angle.
    const float turn = std::atan2(after.x, after.z) - std::atan2(before.x, before.z);
    EXPECT_GT(turn, 0.2f) << before.x << " " << before.z << " -> " << after.x << " " << after.z;
}

// A mouse button going down or up at the middle of the window, as the window gets it.
void button(WindowFixture& f, Uint32 type, Uint8 which) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(f.app->window());
    e.button.button = which;
    e.button.x = f.app->width() / 2, e.button.y = f.app->height() / 2;
    SDL_PushEvent(&e);
}

// "Level12" from the mouse and keys alone: the player walks left with A, holds the right button
// to aim at the gunman on the left (the crosshair shows, red once he is locked), and two clicks of
// the left button kill him; the first hit shows the hit marker and plays the hit tick. A pause
// hides the crosshair, and the right button let go in it lowers the gun after Resume.
TEST_F(Window, MouseAimAndClicksKillAGunman) {
    WindowFixture f("Level12", true, {{"Mags0", 2}});
    ASSERT_EQ(f.startError, "");
    f.frames(60);
    platform::GameObject* player = platform::Runtime::current()->find("Player");
    platform::GameObject* gunman = platform::Runtime::current()->find("GunmanWest");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(gunman, nullptr);
    const platform::Ref<platform::GameObject> gunmanRef(gunman);
    key(f, true, SDLK_a);
    for (int i = 0; i < 600 && player->transform().position().x > -6.0f; ++i) f.frames(1);
    key(f, false, SDLK_a);
    f.frames(2);
    ASSERT_NEAR(player->transform().position().x, -6.0f, 0.2f);
    EXPECT_FALSE(f.app->reticle().shown);

    button(f, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    f.frames(90);
    EXPECT_TRUE(game::GunFire::aiming);
    auto* camera = platform::Runtime::current()->find("Main Camera")->getComponent<game::TPCamera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->lockTarget.get(), gunman);
    EXPECT_TRUE(f.app->reticle().shown);
    EXPECT_TRUE(f.app->reticle().locked);
    EXPECT_FALSE(f.app->reticle().hitMarker);
    const Picture locked = f.shoot();
    ASSERT_GT(locked.width, 0);
    const int cx = locked.width / 2, cy = locked.height / 2;
    const Color red{1, 0.2f, 0.15f, 1}, marker{1, 0.9f, 0.4f, 1};
    EXPECT_GT(locked.share(cx + 8, cy - 1, 8, 2, red, 0.1f), 0.9f) << "no red stroke right of the centre";
    EXPECT_GT(locked.share(cx - 1, cy + 8, 2, 8, red, 0.1f), 0.9f) << "no red stroke above the centre";
    EXPECT_LT(locked.share(cx + 8, cy + 8, 3, 3, marker, 0.12f), 0.3f);

    auto* enemy = gunman->getComponent<game::EnemyAI>();
    ASSERT_NE(enemy, nullptr);
    const auto health = enemy->healthBar;
    button(f, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    f.frames(1);
    button(f, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    f.frames(1);
    EXPECT_LT(enemy->healthBar, health);
    EXPECT_TRUE(f.app->reticle().hitMarker);
    ASSERT_NE(f.app->audio(), nullptr);
    EXPECT_EQ(f.app->audio()->uiClips(), std::vector<std::string>{"hit_marker"});
    const Picture hit = f.shoot();
    ASSERT_GT(hit.width, 0);
    EXPECT_GT(hit.share(cx + 8, cy + 8, 3, 3, marker, 0.12f), 0.6f) << "no hit marker up and right";
    EXPECT_GT(hit.share(cx - 11, cy - 11, 3, 3, marker, 0.12f), 0.6f) << "no hit marker down and left";
    f.frames(40);  // the pistol's 0.6 s between shots
    EXPECT_FALSE(f.app->reticle().hitMarker);
    button(f, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    f.frames(1);
    button(f, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    f.frames(2);
    // Killed, he is gone (his ragdoll lies in his place) or at least switched off.
    EXPECT_TRUE(!gunmanRef || !gunmanRef->activeInHierarchy()) << "the gunman is still up";
    EXPECT_EQ(f.app->audio()->uiClips().size(), 2u);

    // A pause hides the crosshair; the right button let go meanwhile lowers the gun only once the
    // game runs again (the Lower control cannot take the tap before).
    key(f, true, SDLK_ESCAPE);
    f.frames(1);
    key(f, false, SDLK_ESCAPE);
    f.frames(60);
    EXPECT_FALSE(f.app->reticle().shown);
    button(f, SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    f.frames(2);
    EXPECT_TRUE(game::GunFire::aiming);
    const auto resume = boxOf("Canvas/Pause/Resume");
    f.click(resume.x + resume.w / 2, resume.y + resume.h / 2);
    f.frames(60);
    EXPECT_FALSE(game::GunFire::aiming);
    EXPECT_FALSE(f.app->reticle().shown);
}

// Share of the pixels inside a box (less a 2-pixel rim) that differ between two pictures.
float changedShare(const Picture& a, const Picture& b, const desktop_test::Box& box) {
    int n = 0, all = 0;
    for (int y = static_cast<int>(box.y) + 2; y < static_cast<int>(box.y + box.h) - 2; ++y)
        for (int x = static_cast<int>(box.x) + 2; x < static_cast<int>(box.x + box.w) - 2; ++x, ++all) {
            const Color p = a.at(x, y), q = b.at(x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 0.1f) ++n;
        }
    return all ? static_cast<float>(n) / all : 0.0f;
}

// A key that plays an on-screen control takes the touch controls off the screen (and a key-hint
// strip comes), while the game's objects stay as they were; a click where a hidden control is
// presses nothing and brings them back, and the next click presses it.
TEST_F(Window, TouchControlsGiveWayToKeysAndComeBackOnAClick) {
    WindowFixture f("Level1");
    ASSERT_EQ(f.startError, "");
    f.frames(240);  // the HUD is open and the follow camera has settled
    const std::string weapons = "Canvas/HUD/Controls/FootControls/GunControls/Weapons";
    const auto box = boxOf(weapons);
    ASSERT_GT(box.w, 100);
    const Picture shown = f.shoot();
    EXPECT_TRUE(f.app->touchControls().shown());
    EXPECT_EQ(f.app->keyHints(), "");

    // E (the action key, one of the foot controls' keys) is a key that plays: the controls go.
    key(f, true, SDLK_e);
    f.frames(1);
    key(f, false, SDLK_e);
    f.frames(2);
    EXPECT_FALSE(f.app->touchControls().shown());
    const Picture hidden = f.shoot();
    EXPECT_GT(changedShare(shown, hidden, box), 0.5f) << "the Weapons button is still drawn";
    // Drawn or not, the game's controls are as they were: active, shown, open to taps.
    platform::GameObject* button = platform::Runtime::current()->find(weapons);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->activeInHierarchy());
    EXPECT_EQ(engine::uiSystem(f.app->world())->tapRefusal(*button), std::nullopt);
    // The strip names the keys of the controls that could take a tap now (no car within reach:
    // "Get in" is not shown, so not named).
    EXPECT_EQ(f.app->keyHints(),
              "Mouse Right/Left Ctrl Aim   Mouse Right/Left Ctrl Lower   Mouse Left Fire   R Reload   "
              "1/2/3/4 Weapons");
    auto light = [](Color c) { return c.r > 0.7f && c.g > 0.7f && c.b > 0.7f; };
    auto dark = [](Color c) { return c.r < 0.25f && c.g < 0.25f && c.b < 0.25f; };
    EXPECT_GT(hidden.shareWhere(600, 8, 80, 20, light), 0.02f) << "no hint text at the bottom";
    EXPECT_GT(hidden.shareWhere(560, 7, 160, 24, dark), 0.3f) << "no strip under the hint";
    EXPECT_LT(shown.shareWhere(560, 7, 160, 24, dark), hidden.shareWhere(560, 7, 160, 24, dark));

    // A press on open ground dragged over the hidden button stays outside it for the game.
    const Uint32 window = SDL_GetWindowID(f.app->window());
    auto mouseEvent = [&](Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = window, e.motion.x = static_cast<int>(x),
            e.motion.y = static_cast<int>(720 - y);
        } else {
            e.button.windowID = window, e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<int>(x), e.button.y = static_cast<int>(720 - y);
        }
        SDL_PushEvent(&e);
        f.frames(1);
    };
    mouseEvent(SDL_MOUSEBUTTONDOWN, 700, 620);
    mouseEvent(SDL_MOUSEMOTION, box.x + box.w / 2, box.y + box.h / 2);
    EXPECT_EQ(f.app->input().pointer(), (platform::Vector2{700, 620}));
    mouseEvent(SDL_MOUSEMOTION, 710, 600);
    EXPECT_EQ(f.app->input().pointer(), (platform::Vector2{710, 600}));
    mouseEvent(SDL_MOUSEBUTTONUP, 710, 600);
    EXPECT_FALSE(f.app->touchControls().shown());

    // A click on the hidden Weapons button: the weapon choice does not open, the controls return.
    platform::GameObject* choice =
        platform::Runtime::current()->find("Canvas/HUD/Controls/FootControls/GunControls/WeaponChoice");
    ASSERT_NE(choice, nullptr);
    auto choiceAlpha = [&] { return choice->getComponent<platform::CanvasGroup>()->alpha; };
    f.click(box.x + box.w / 2, box.y + box.h / 2);
    f.frames(40);
    EXPECT_TRUE(f.app->touchControls().shown());
    EXPECT_EQ(f.app->keyHints(), "");
    EXPECT_EQ(choiceAlpha(), 0.0f) << "the click on the hidden button reached the game";
    EXPECT_LT(changedShare(shown, f.shoot(), box), 0.1f) << "the Weapons button is not drawn again";
    f.click(box.x + box.w / 2, box.y + box.h / 2);
    f.frames(40);
    EXPECT_GT(choiceAlpha(), 0.9f) << "the shown button did not open the weapon choice";
}

}  // namespace
