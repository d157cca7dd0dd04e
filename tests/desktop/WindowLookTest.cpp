// What the window's drawing shows (run under Xvfb by run_xvfb.sh): a person model whose legs move
// as it walks, the sun's shadow beside the player, and the three quality levels giving three
// pictures that persist in the settings. Pictures are compared with the world's time stopped, so
// a picture and its twin without one object differ only by that object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "desktop/DesktopApp.h"
#include "desktop/SceneRenderer.h"
#include "engine/HeadlessServices.h"
#include "engine/render/HeadlessRender.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Model.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "tests/desktop/DesktopSupport.h"

using desktop_test::Picture;
using desktop_test::WindowFixture;
using platform::Color;
using platform::Vector3;

namespace {

class WindowLook : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!desktop::displayAvailable())
            GTEST_SKIP() << "no X server (DISPLAY is not set): run under run_xvfb.sh";
    }
};

float difference(Color a, Color b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// The renderers of an object and of everything below it.
std::vector<platform::Renderer*> renderersOf(platform::GameObject& o) {
    std::vector<platform::Renderer*> all;
    std::vector<platform::Transform*> todo{&o.transform()};
    while (!todo.empty()) {
        platform::Transform* t = todo.back();
        todo.pop_back();
        for (auto* r : t->gameObject().getComponents<platform::Renderer>()) all.push_back(r);
        for (auto* c : t->children()) todo.push_back(c);
    }
    return all;
}

// The ground below a point: the highest collider a ray straight down meets that is not part of
// `skip` (the body standing there).
Vector3 groundBelow(Vector3 p, const platform::GameObject* skip = nullptr) {
    Vector3 ground{p.x, 0, p.z};
    float best = 1e9f;
    for (const platform::RaycastHit& hit :
         platform::Physics::raycastAll(p + Vector3{0, 5, 0}, Vector3{0, -1, 0}, 50.0f)) {
        const platform::Transform* t = hit.transform();
        if (skip && t && (t == &skip->transform() || t->isChildOf(skip->transform()))) continue;
        if (hit.distance < best) best = hit.distance, ground = hit.point;
    }
    return ground;
}

// Pixels a picture shows darker than its twin without the player by one factor in every channel
// (the same ground, in shade), within a screen box.
int shadePixels(const Picture& with, const Picture& without, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(with.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(with.width, x1); ++x) {
            const Color a = with.at(x, y), b = without.at(x, y);
            if (b.r < 0.08f || b.g < 0.08f || b.b < 0.08f) continue;
            const float r = a.r / b.r, g = a.g / b.g, bl = a.b / b.b;
            const float lo = std::min({r, g, bl}), hi = std::max({r, g, bl});
            if (hi < 0.85f && lo > 0.25f && hi - lo < 0.12f) ++n;
        }
    return n;
}

// A ragdoll at rest: its eleven jointed parts all hold still.
void expectAtRest(platform::GameObject& body) {
    std::vector<platform::Rigidbody*> parts;
    std::vector<platform::Transform*> todo{&body.transform()};
    while (!todo.empty()) {
        platform::Transform* t = todo.back();
        todo.pop_back();
        if (auto* rb = t->gameObject().getComponent<platform::Rigidbody>()) parts.push_back(rb);
        for (auto* c : t->children()) todo.push_back(c);
    }
    ASSERT_EQ(parts.size(), 11u);
    for (platform::Rigidbody* rb : parts)
        EXPECT_LT(rb->velocity().magnitude(), 0.2f) << rb->gameObject().name() << " still moves";
}

// The pixels of the square within `half` of a screen point that differ between two pictures, and
// how many the square holds.
struct Changed {
    int n = 0, all = 0;
    float share() const { return all ? static_cast<float>(n) / all : 0.0f; }
};
Changed changedAround(const Picture& a, const Picture& b, Vector3 s, int half) {
    Changed c;
    for (int y = static_cast<int>(s.y) - half; y <= static_cast<int>(s.y) + half; ++y)
        for (int x = static_cast<int>(s.x) - half; x <= static_cast<int>(s.x) + half; ++x, ++c.all)
            if (x >= 0 && y >= 0 && x < a.width && y < a.height)
                c.n += difference(a.at(x, y), b.at(x, y)) > 0.1f;
    return c;
}

// Two pictures of the frame as it stands: with `renderer` drawn and without it.
std::pair<Picture, Picture> shootWithAndWithout(WindowFixture& f, platform::Renderer& renderer) {
    Picture with = f.shoot();
    renderer.setEnabled(false);
    Picture without = f.shoot();
    renderer.setEnabled(true);
    return {std::move(with), std::move(without)};
}

// Stops the world's clock (animations, physics and cameras hold still), or starts it again.
void holdTime(bool hold) {
    platform::Time::setTimeScale(hold ? 0.0f : 1.0f);
}

// A copy of the game's content with one more animator controller, `walker`: the player's model
// walking on the spot (its clip's travel held back, so that it stays where the test put it).
std::string contentWithWalker(const testing_support::TempDir& dir) {
    const std::string root = dir.file("content");
    std::filesystem::copy(testing_support::sourcePath("content"), root,
                          std::filesystem::copy_options::recursive);
    std::ofstream(root + "/animators/walker.yaml")
        << "model: person_player\n"
           "layers:\n"
           "  - name: Base\n"
           "    states:\n"
           "      - {name: Walk, clip: walk, loop: true, rootMotion: 0}\n";
    return root;
}

// The screen box round a piece of a body standing at `feet`: heights `from` to `to` metres, `half`
// metres either side.
struct ScreenBox {
    int x0, y0, x1, y1;
};
ScreenBox boxAround(const platform::Camera& cam, Vector3 feet, float from, float to, float half) {
    ScreenBox b{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
    for (float h : {from, to})
        for (float dx : {-half, half})
            for (float dz : {-half, half}) {
                const Vector3 s = cam.worldToScreenPoint(feet + Vector3{dx, h, dz});
                b.x0 = std::min(b.x0, static_cast<int>(s.x));
                b.x1 = std::max(b.x1, static_cast<int>(s.x) + 1);
                b.y0 = std::min(b.y0, static_cast<int>(s.y));
                b.y1 = std::max(b.y1, static_cast<int>(s.y) + 1);
            }
    return b;
}

// Which pixels of a box show the object: those that differ from the twin picture without it.
std::vector<bool> maskOf(const Picture& with, const Picture& without, const ScreenBox& b) {
    std::vector<bool> m;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            const bool inside = x >= 0 && y >= 0 && x < with.width && y < with.height;
            m.push_back(inside && difference(with.at(x, y), without.at(x, y)) > 0.1f);
        }
    return m;
}

// Runs of covered pixels along a row of a mask.
int runsInRow(const std::vector<bool>& mask, int width, int row) {
    int runs = 0;
    for (int x = 0; x < width; ++x)
        if (mask[static_cast<size_t>(row * width + x)] &&
            (x == 0 || !mask[static_cast<size_t>(row * width + x - 1)]))
            ++runs;
    return runs;
}

TEST_F(WindowLook, APersonModelWalksWithItsLegsMovingBetweenTwoFrames) {
    testing_support::TempDir content;
    const std::string root = contentWithWalker(content);
    WindowFixture f("Level1", false, {}, [&](engine::WorldOptions& w, desktop::DesktopOptions&) {
        w.content = engine::Content::load(root);
    });
    ASSERT_EQ(f.startError, "");
    f.frames(60);
    platform::Camera* cam = platform::Camera::main();
    ASSERT_NE(cam, nullptr);
    // The walker stands 4 m ahead of the camera, side on, so its legs swing across the view.
    Vector3 ahead = cam->transform().forward();
    ahead.y = 0;
    ahead = ahead.normalized();
    const Vector3 feet = groundBelow(cam->transform().position() + ahead * 4.0f);
    auto& walker = platform::GameObject::create("Walker");
    walker.transform().setPosition(feet);
    walker.transform().setRotation(platform::Quaternion::lookRotation(cam->transform().right()));
    auto& body = walker.addComponent<platform::Renderer>();
    auto* model = static_cast<platform::Model*>(
        f.app->world().content().findAsset("person_player", *platform::Registry::instance().find("Model")));
    ASSERT_NE(model, nullptr);
    ASSERT_GE(model->findClip("walk"), 0);
    body.model = platform::Ref<platform::Model>(model);
    ASSERT_TRUE(walker.addComponent<platform::Animator>().setController("walker"));
    // Pictures at the lowest quality: no shadows, so that only the body itself changes them.
    platform::QualitySettings::setQualityLevel(0);
    f.frames(2);

    // Two moments a quarter of a second apart, each beside its twin without the walker.
    auto moment = [&](Picture& with, Picture& without) {
        holdTime(true);
        f.frames(1);
        with = f.shoot();
        body.setEnabled(false);
        without = f.shoot();
        body.setEnabled(true);
        holdTime(false);
    };
    Picture a, aWithout, b, bWithout;
    f.frames(20);
    moment(a, aWithout);
    f.frames(15);
    moment(b, bWithout);
    ASSERT_GT(a.width, 0);
    ASSERT_GT(b.width, 0);

    const ScreenBox legs = boxAround(*cam, feet, 0.05f, 0.8f, 0.6f);
    const ScreenBox whole = boxAround(*cam, feet, 0.0f, 1.9f, 0.6f);
    const int legsWidth = legs.x1 - legs.x0;
    ASSERT_GT(legsWidth, 20) << "the walker is too small on screen to tell its legs";
    const std::vector<bool> legsA = maskOf(a, aWithout, legs), legsB = maskOf(b, bWithout, legs);
    int covered = 0, changed = 0, either = 0;
    for (size_t i = 0; i < legsA.size(); ++i) {
        covered += legsA[i];
        either += legsA[i] || legsB[i];
        changed += legsA[i] != legsB[i];
    }
    // A body fills part of the box round its legs, and the legs were elsewhere a quarter of a
    // second later.
    EXPECT_GT(covered, static_cast<int>(legsA.size()) / 40);
    EXPECT_GT(changed, either / 5) << "the legs did not move between the two frames";
    // Two legs, not one capsule: at some height below the hips, in one of the two frames, a row
    // crosses the body twice with a gap between.
    bool twoLegs = false;
    for (const auto* mask : {&legsA, &legsB})
        for (int row = 0; row < legs.y1 - legs.y0 && !twoLegs; ++row)
            twoLegs = runsInRow(*mask, legsWidth, row) >= 2;
    EXPECT_TRUE(twoLegs) << "no gap between the legs: the body is not a person model";
    // The whole body is much taller on screen than wide (a person, seen side on).
    const std::vector<bool> all = maskOf(a, aWithout, whole);
    int top = -1, bottom = -1, left = 1 << 20, right = -1;
    const int wholeWidth = whole.x1 - whole.x0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (!all[i]) continue;
        const int x = static_cast<int>(i) % wholeWidth, y = static_cast<int>(i) / wholeWidth;
        if (bottom < 0) bottom = y;
        top = y;
        left = std::min(left, x);
        right = std::max(right, x);
    }
    EXPECT_GT(top - bottom, 2 * (right - left)) << "the walker's outline is not a standing person's";
}

// The player's shadow: on the ground from its feet away from the sun, beside the body, the picture
// shows darker by one factor in every channel than when the player is hidden; the lowest quality
// draws no shadows (only the body changes the picture there).
TEST_F(WindowLook, TheSunCastsTheShadowOfThePlayerBesideItsFeet) {
    WindowFixture f("Level1");
    ASSERT_EQ(f.startError, "");
    f.frames(240);
    platform::GameObject* player = platform::Runtime::current()->find("Player");
    ASSERT_NE(player, nullptr);
    platform::Camera* cam = platform::Camera::main();
    ASSERT_NE(cam, nullptr);
    holdTime(true);
    const Vector3 feet = groundBelow(player->transform().position(), player);
    // The ground where the sun throws the body's shadow: from the feet away from the sun, as far
    // as the top of the head's shadow falls (1.8 m up), with some room round it.
    const Vector3 sun = desktop::SceneRenderer::sunDirection();
    const Vector3 tip = feet + Vector3{-sun.x, 0, -sun.z} * (1.8f / sun.y);
    const Vector3 a = cam->worldToScreenPoint(feet), b = cam->worldToScreenPoint(tip);
    ASSERT_GT(a.z, 0);
    ASSERT_GT(b.z, 0);
    const int x0 = static_cast<int>(std::min(a.x, b.x)) - 60, x1 = static_cast<int>(std::max(a.x, b.x)) + 60;
    const int y0 = static_cast<int>(std::min(a.y, b.y)) - 40, y1 = static_cast<int>(std::max(a.y, b.y)) + 40;
    struct Look {
        Picture with, without;
    };
    auto take = [&](int level) {
        platform::QualitySettings::setQualityLevel(level);
        Look l{f.shoot(), {}};
        for (auto* r : renderersOf(*player)) r->setEnabled(false);
        l.without = f.shoot();
        for (auto* r : renderersOf(*player)) r->setEnabled(true);
        return l;
    };
    const Look low = take(0), medium = take(1), high = take(2);
    // What the body itself covers: all that changes at the lowest quality, which draws no shadows.
    auto changed = [&](const Look& l, int x, int y) {
        return difference(l.with.at(x, y), l.without.at(x, y)) > 0.1f;
    };
    auto shade = [&](const Look& l) {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(l.with.height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(l.with.width, x1); ++x)
                if (!changed(low, x, y) && shadePixels(l.with, l.without, x, y, x + 1, y + 1)) ++n;
        return n;
    };
    EXPECT_GT(shade(high), 150) << "no shadow beside the player's feet";
    EXPECT_GT(shade(medium), 150) << "no shadow beside the player's feet at medium quality";
    // At Low nothing but the body changes: fewer pixels than the body and its shadow at High.
    int lowChanged = 0, highChanged = 0;
    for (int y = std::max(0, y0); y < std::min(low.with.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(low.with.width, x1); ++x)
            lowChanged += changed(low, x, y), highChanged += changed(high, x, y);
    EXPECT_GT(highChanged - lowChanged, 150) << "the lowest quality draws the shadow too";
    holdTime(false);
}

// Fixture options: the settings in `file`, written back when the game ends.
std::function<void(engine::WorldOptions&, desktop::DesktopOptions&)> keptIn(const std::string& file) {
    return [file](engine::WorldOptions&, desktop::DesktopOptions& o) {
        o.settingsPath = file;
        o.saveSettings = true;
    };
}

// Pixels where two neighbours differ by a hard step (a stair step of an unsmoothed edge).
int hardSteps(const Picture& p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (difference(p.at(x, y), p.at(x + 1, y)) > 0.45f ||
                difference(p.at(x, y), p.at(x, y + 1)) > 0.45f)
                ++n;
    return n;
}

// Low, Medium and High give three different pictures of the same moment: shadows and their
// softness, the draw distance's fog, the smoothed edges; the level chosen is kept in the settings
// and the next game starts at it.
TEST_F(WindowLook, ThreeQualityLevelsGiveThreePicturesAndTheLevelIsKept) {
    testing_support::TempDir settings;
    const std::string file = settings.file("settings.yaml");
    std::vector<Picture> shots;
    {
        WindowFixture f("Level1", false, {}, keptIn(file));
        ASSERT_EQ(f.startError, "");
        f.frames(120);
        holdTime(true);
        for (int level : {0, 1, 2}) {
            platform::QualitySettings::setQualityLevel(level);
            shots.push_back(f.shoot());
            ASSERT_GT(shots.back().width, 0);
        }
        platform::QualitySettings::setQualityLevel(1);
        f.frames(1);
        holdTime(false);
    }
    // The street's part of the picture (the HUD above it is the same at every level).
    const int x0 = 300, y0 = 120, x1 = 1000, y1 = 600;
    auto differing = [&](const Picture& a, const Picture& b) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += difference(a.at(x, y), b.at(x, y)) > 0.06f;
        return static_cast<float>(n) / ((x1 - x0) * (y1 - y0));
    };
    EXPECT_GT(differing(shots[0], shots[1]), 0.01f) << "Low and Medium look the same";
    EXPECT_GT(differing(shots[1], shots[2]), 0.002f) << "Medium and High look the same";
    EXPECT_GT(differing(shots[0], shots[2]), 0.01f) << "Low and High look the same";
    // High smooths the edges: fewer hard steps between neighbouring pixels than Medium.
    EXPECT_LT(hardSteps(shots[2], x0, y0, x1, y1), hardSteps(shots[1], x0, y0, x1, y1) * 9 / 10);

    // The level chosen last (Medium) is in the settings file, and a new game starts at it.
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("quality: 1"), std::string::npos) << text;
    WindowFixture again("Level1", false, {}, keptIn(file));
    ASSERT_EQ(again.startError, "");
    again.frames(2);
    EXPECT_EQ(platform::QualitySettings::qualityLevel(), 1);
}

// A piece that stood still long enough to be drawn from merged geometry is drawn where it is
// the frame after it moves, and not where it was; hidden, it is gone at once.
TEST_F(WindowLook, AStillPieceThatMovesIsDrawnWhereItIsNow) {
    WindowFixture f("Level1");
    ASSERT_EQ(f.startError, "");
    f.frames(60);
    holdTime(true);
    platform::Camera* cam = platform::Camera::main();
    ASSERT_NE(cam, nullptr);
    const Vector3 eye = cam->transform().position(), ahead = cam->transform().forward();
    const Vector3 right = cam->transform().right(), up = cam->transform().up();
    const Vector3 here = eye + ahead * 6.0f + right * 0.9f - up * 0.6f, there = here + right * 1.6f;
    auto& piece = platform::GameObject::create("Piece");
    piece.transform().setPosition(here);
    auto& r = piece.addComponent<platform::Renderer>();
    r.size = {0.6f, 0.6f, 0.6f};
    r.color = {1, 0, 1, 1};
    f.frames(45);  // well past the frames a piece must hold still to be merged
    auto magenta = [](Color c) { return c.r > 0.3f && c.b > 0.3f && c.g < 0.15f; };
    auto shareAt = [&](const Picture& p, Vector3 w) {
        const Vector3 s = cam->worldToScreenPoint(w);
        return p.shareWhere(s.x - 6, s.y - 6, 12, 12, magenta);
    };
    const Picture still = f.shoot();
    EXPECT_GT(shareAt(still, here), 0.9f);
    EXPECT_LT(shareAt(still, there), 0.1f);
    piece.transform().setPosition(there);
    const Picture moved = f.shoot();
    EXPECT_LT(shareAt(moved, here), 0.1f) << "the piece is still drawn where it stood";
    EXPECT_GT(shareAt(moved, there), 0.9f) << "the piece is not drawn where it went";
    f.frames(45);
    r.setEnabled(false);
    const Picture hidden = f.shoot();
    EXPECT_LT(shareAt(hidden, there), 0.1f) << "a hidden piece is drawn";
    holdTime(false);
}

// The taxi's driver thrown out when the player takes the taxi: a jointed body of eleven parts
// that comes to rest on the street, drawn in the person's model as its parts lie (the model's
// head where the head part is, its legs along the leg parts), seen through a camera on it.
TEST_F(WindowLook, AThrownOutDriverComesToRestAsAJointedBodyDrawnInItsModel) {
    WindowFixture f("Level1");
    ASSERT_EQ(f.startError, "");
    f.frames(60);
    platform::GameObject* player = platform::Runtime::current()->find("Player");
    ASSERT_NE(player, nullptr);
    player->transform().setPosition({-12, 1, 7});
    f.frames(2);
    const auto enter = desktop_test::boxOf("Canvas/HUD/Controls/FootControls/EnterVehicle");
    ASSERT_GT(enter.w, 0);
    f.click(enter.x + enter.w / 2, enter.y + enter.h / 2);
    platform::GameObject* body = platform::Runtime::current()->find("DriverRagdoll");
    ASSERT_NE(body, nullptr) << "the taxi's driver was not thrown out";
    f.frames(300);
    expectAtRest(*body);

    // A camera looking down on the body, drawn over the game's own; the taxi beside it hidden, so
    // that nothing stands between.
    holdTime(true);
    platform::GameObject* taxi = platform::Runtime::current()->find("Taxi");
    ASSERT_NE(taxi, nullptr);
    for (auto* r : renderersOf(*taxi)) r->setEnabled(false);
    const Vector3 pelvis = body->transform().position();
    auto& eye = platform::GameObject::create("BodyCamera");
    eye.transform().setPosition(pelvis + Vector3{0.4f, 5.0f, -0.4f});
    eye.transform().lookAt(pelvis);
    auto& cam = eye.addComponent<platform::Camera>();
    cam.depth = 100;
    f.frames(1);
    auto* skin = body->getComponent<platform::Renderer>();
    ASSERT_NE(skin, nullptr);
    ASSERT_TRUE(skin->model);
    const auto [with, without] = shootWithAndWithout(f, *skin);
    ASSERT_GT(with.width, 0);
    // The model covers the screen points of its parts (each part's body a little off its pivot,
    // so a small box round each).
    auto covered = [&](const char* part) {
        platform::GameObject* o =
            body->transform().find(part) ? &body->transform().find(part)->gameObject() : nullptr;
        if (!o) return -1.0f;
        // The middle of the part's collider (a limb hangs below its pivot, the head sits above).
        const float along = std::string(part) == "Head"    ? 0.1f
                            : std::string(part) == "Chest" ? 0.12f
                                                           : -0.18f;
        const platform::Vector3 at = o->transform().transformPoint({0, along, 0});
        return changedAround(with, without, cam.worldToScreenPoint(at), 6).share();
    };
    for (const char* part : {"Chest", "Head", "UpperLeg.L", "LowerLeg.R", "UpperArm.R"})
        EXPECT_GT(covered(part), 0.3f) << "the model is not drawn at the " << part;
    // Away from the body the street is unchanged.
    EXPECT_LT(changedAround(with, without, cam.worldToScreenPoint(pelvis + Vector3{0, 0, 2.5f}), 5).n, 10);
    holdTime(false);
}

// The race car driven from the gas key: seen from a camera riding beside its front-left wheel,
// the wheel's hub (dark spokes on a bright disc) shows another picture a few frames later, while
// the car's side above it looks the same; the wheel object turned by what the car drove.
TEST_F(WindowLook, TheWheelsOfADrivenCarTurn) {
    WindowFixture f("Game Play 1", false, {{"level", 1}, {"Track", 1}, {"mode", 1}, {"RaceController", 1}});
    ASSERT_EQ(f.startError, "");
    f.frames(250);  // held from 0.7 s to 4 s after the start
    platform::GameObject* car = platform::Runtime::current()->find("Player");
    ASSERT_NE(car, nullptr);
    platform::Transform* wheel = car->transform().find("Wheel.FL");
    ASSERT_NE(wheel, nullptr);
    auto& eye = platform::GameObject::create("WheelCamera");
    eye.transform().setParent(&car->transform(), false);
    eye.transform().setLocalPosition({-3.2f, 0.1f, 1.426f});
    eye.transform().setLocalRotation(
        platform::Quaternion::euler(0, 90, 0));  // looking at the car's left side
    auto& cam = eye.addComponent<platform::Camera>();
    cam.depth = 100;
    cam.fieldOfView = 40;
    desktop_test::key(f, true, SDLK_w);
    f.frames(40);
    const platform::Quaternion turnedFrom = wheel->localRotation();
    const Picture a = f.shoot();
    f.frames(2);
    const Picture b = f.shoot();
    desktop_test::key(f, false, SDLK_w);
    f.frames(1);
    ASSERT_GT(a.width, 0);
    ASSERT_GT(b.width, 0);
    const platform::Quaternion turnedTo = wheel->localRotation();
    EXPECT_LT(std::abs(platform::Quaternion::dot(turnedFrom, turnedTo)), 0.9999f)
        << "the wheel object did not turn";
    // The hub: a disc of half the wheel's radius round its centre on the screen.
    const Vector3 c = cam.worldToScreenPoint(wheel->position());
    const Vector3 rim = cam.worldToScreenPoint(wheel->position() + car->transform().up() * 0.17f);
    const float r = std::abs(rim.y - c.y);
    ASSERT_GT(r, 8.0f) << "the wheel is too small on the screen";
    auto changed = [&](float cx, float cy, float radius) {
        int n = 0, all = 0;
        for (int y = static_cast<int>(cy - radius); y <= static_cast<int>(cy + radius); ++y)
            for (int x = static_cast<int>(cx - radius); x <= static_cast<int>(cx + radius); ++x) {
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius) continue;
                if (x < 0 || y < 0 || x >= a.width || y >= a.height) continue;
                ++all;
                n += difference(a.at(x, y), b.at(x, y)) > 0.15f;
            }
        return all ? static_cast<float>(n) / all : 0.0f;
    };
    EXPECT_GT(changed(c.x, c.y, r), 0.05f) << "the hub looks the same: the wheel is not drawn turning";
    // The door above the wheel rides with the camera: the same picture.
    const Vector3 door = cam.worldToScreenPoint(car->transform().transformPoint({-1.0f, 0.5f, 0.0f}));
    EXPECT_LT(changed(door.x, door.y, r * 0.6f), 0.05f);
}

// "Level3": the target shot twice by the on-screen buttons dies; the game's kill camera takes the
// view, and the jointed ragdoll comes to rest in it, drawn in the person's model where its parts lie.
TEST_F(WindowLook, TheKillCameraShowsTheJointedBodyAtRest) {
    WindowFixture f("Level3", false, {{"Mags0", 2}});
    ASSERT_EQ(f.startError, "");
    desktop_test::drawAtLowQuality(f);  // the long wait for the body to settle draws fastest
    f.frames(60);
    const auto aim = desktop_test::boxOf("Canvas/HUD/Controls/FootControls/GunControls/AimPistol/Aim");
    ASSERT_GT(aim.w, 0);
    f.click(aim.x + aim.w / 2, aim.y + aim.h / 2);
    f.frames(2);
    const auto fire = desktop_test::boxOf("Canvas/HUD/Controls/FootControls/GunControls/FirePistol");
    ASSERT_GT(fire.w, 0);
    f.click(fire.x + fire.w / 2, fire.y + fire.h / 2);
    f.frames(36);
    f.click(fire.x + fire.w / 2, fire.y + fire.h / 2);
    platform::GameObject* killCamera = platform::Runtime::current()->find("KillCamera");
    platform::GameObject* body = platform::Runtime::current()->find("DriverRagdoll");
    ASSERT_NE(killCamera, nullptr) << "no kill camera: the target did not die";
    ASSERT_NE(body, nullptr);
    // Slow motion (a tenth): 2.5 s of game time, the kill camera still on.
    f.frames(1500);
    ASSERT_TRUE(killCamera->activeInHierarchy());
    ASSERT_EQ(desktop::SceneRenderer::viewCamera(), killCamera->getComponent<platform::Camera>());
    expectAtRest(*body);
    holdTime(true);
    auto* skin = body->getComponent<platform::Renderer>();
    ASSERT_NE(skin, nullptr);
    ASSERT_TRUE(skin->model);
    const auto [with, without] = shootWithAndWithout(f, *skin);
    holdTime(false);
    ASSERT_GT(with.width, 0);
    const platform::Camera& cam = *killCamera->getComponent<platform::Camera>();
    const Vector3 s = cam.worldToScreenPoint(body->transform().position());
    ASSERT_GT(s.z, 0.0f) << "the body is behind the kill camera";
    EXPECT_GT(changedAround(with, without, s, 12).share(), 0.2f) << "the kill camera does not show the body";
}

}  // namespace
