// The on-foot controller: movement from its input, the follow camera driven through the registry,
// damage and ragdoll messages, footsteps and action spots.
#include <gtest/gtest.h>

#include "kits/people/OnFootController.h"
#include "platform/core/Time.h"
#include "support/FrameInput.h"
#include "support/TestWorld.h"

using namespace platform;
using kits::OnFootController;
using testing_support::InputWorld;
using testing_support::TestWorld;

namespace {

// A follow camera as the game will make one: the three operations the controller drives.
struct OfTestCamera : Behaviour {
    // One entry per call, in call order, so the size of a list tells how often the controller
    // asked and its contents tell with what.
    std::vector<std::pair<std::string, bool>> states;
    std::vector<Vector2> looks;
    std::vector<float> zooms;
    void ChangeState(const std::string& name, bool hasSmooth) { states.emplace_back(name, hasSmooth); }
    void RotateCamera(float x, float y) { looks.push_back({x, y}); }
    void Zoom(float v) { zooms.push_back(v); }
    static void reflect(Reflect<OfTestCamera>& r) {
        // These strings are the names the calls arrive by; the C++ method names play no part, so
        // renaming one here breaks the link without a compile error.
        r.op("ChangeState", &OfTestCamera::ChangeState)
            .op("RotateCamera", &OfTestCamera::RotateCamera)
            .op("Zoom", &OfTestCamera::Zoom);
    }
};

// A camera whose state change takes the name alone, and a look operation of another shape.
struct OfNameCamera : Behaviour {
    std::vector<std::string> names;
    int rotations = 0;
    void ChangeState(const std::string& n) { names.push_back(n); }
    // One float cannot take the x and y of a look, so this operation is to be skipped; the counter
    // proves it was not called with half of the value.
    void RotateCamera(float) { ++rotations; }
    static void reflect(Reflect<OfNameCamera>& r) {
        r.op("ChangeState", &OfNameCamera::ChangeState).op("RotateCamera", &OfNameCamera::RotateCamera);
    }
};

// An action spot as the game's designers fill one in.
struct OfActionSpot : Behaviour {
    // The controller knows nothing of this type and reads these fields by the names given in
    // reflect, so the names must match what it looks for.
    bool autoAction = false;
    std::string message;
    Ref<GameObject> target;
    static void reflect(Reflect<OfActionSpot>& r) {
        r.field("autoAction", &OfActionSpot::autoAction)
            .field("message", &OfActionSpot::message)
            .field("target", &OfActionSpot::target);
    }
};

// Receives the forwarded footsteps.
struct OfStepPlayer : Behaviour {
    // Both kinds of step share one list, with a "mesh:" prefix on the second, so that their order
    // can be checked as well as their number.
    std::vector<std::string> steps;
    void StepOnTerrain() { steps.push_back("terrain"); }
    void StepOnMesh(const std::string& s) { steps.push_back("mesh:" + s); }
    static void reflect(Reflect<OfStepPlayer>& r) {
        r.op("StepOnTerrain", &OfStepPlayer::StepOnTerrain).op("StepOnMesh", &OfStepPlayer::StepOnMesh);
    }
};

// What a ragdoll part's relay sends.
struct OfHitRecord {
    // Travels as the argument of a message and is read back by type later; it is not attached to
    // an object, so it is not registered as a component.
    float impactForce = 0.0f;
    static void reflect(Reflect<OfHitRecord>& r) { r.field("impactForce", &OfHitRecord::impactForce); }
};

// Must run before a scene text that names one of these types is loaded. Tests call it again in the
// same process, at times once per case, so registering a name repeatedly has to be harmless.
void registerTypes() {
    auto& r = Registry::instance();
    r.component<OfTestCamera>("OfTestCamera");
    r.component<OfNameCamera>("OfNameCamera");
    r.component<OfActionSpot>("OfActionSpot");
    r.component<OfStepPlayer>("OfStepPlayer");
}

// Both pointers are borrowed from objects in the TestWorld given to rig(), so a Rig must not be
// used after that world is gone.
struct Rig {
    OnFootController* player = nullptr;
    OfTestCamera* camera = nullptr;
};

// The camera is pitched down by 20 degrees in every rig. Movement has to drop that pitch:
// otherwise a forward walk would gain height or cover less than its full distance on the ground.
Rig rig(TestWorld& w, float cameraYaw = 0.0f) {
    registerTypes();
    GameObject& cam = w.object("FollowCamera");
    cam.transform().setEulerAngles({20, cameraYaw, 0});
    Rig r;
    r.camera = &cam.addComponent<OfTestCamera>();
    GameObject& p = w.object("Player");
    r.player = &p.addComponent<OnFootController>();
    r.player->camera = &cam;
    return r;
}

// Counts lines, not occurrences: the comparison adds 0 or 1, so a line that holds the text twice
// still counts once.
int linesWith(const TestWorld& w, const std::string& part) {
    int n = 0;
    for (const auto& l : w.log()) n += l.find(part) != std::string::npos;
    return n;
}

}  // namespace

// Sixty frames make one second of game time, so the expected position is also the velocity: 2
// walking, 5 running, 1 crouching. "crouch back" sets both flags and expects 1, which fixes that
// crouching wins over running.
TEST(OnFootController, MovesFromItsInputRelativeToTheCameraAndFacesItsWay) {
    struct Case {
        const char* name;
        float yaw;  // of the camera
        Vector2 axes;
        bool run, crouch;
        Vector3 after1s;
        Vector3 facing;
    };
    // Walking speed 2 shared by two axes is 2 / 1.414 = 1.414 on each. Without the clamp the input
    // (1, 1) would give 2 on each axis, about 2.83 along the diagonal.
    const float d = 2.0f / std::sqrt(2.0f);
    const Case cases[] = {
        {"walk forward", 0, {0, 1}, false, false, {0, 0, 2}, {0, 0, 1}},
        {"run right", 0, {1, 0}, true, false, {5, 0, 0}, {1, 0, 0}},
        {"crouch back", 0, {0, -1}, true, true, {0, 0, -1}, {0, 0, -1}},
        {"diagonal clamped to 1", 0, {1, 1}, false, false, {d, 0, d}, {0.70711f, 0, 0.70711f}},
        {"camera turned right", 90, {0, 1}, false, false, {2, 0, 0}, {1, 0, 0}},
        {"camera turned round", 180, {1, 0}, false, false, {-2, 0, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Rig r = rig(w, c.yaw);
        // The axes go in once and must hold for all sixty frames; input is a state that stays
        // until changed, not an impulse for one frame.
        r.player->sendMessage("Move", c.axes);
        r.player->SetRun(c.run);
        r.player->SetCrouch(c.crouch);
        w.frames(60);
        EXPECT_TRUE(approxEqual(r.player->transform().position(), c.after1s, 1e-3f))
            << r.player->transform().position();
        EXPECT_TRUE(approxEqual(r.player->transform().forward(), c.facing, 1e-4f))
            << r.player->transform().forward();
    }
}

TEST(OnFootController, AimingFacesTheCameraAndNoInputStandsStill) {
    TestWorld w;
    Rig r = rig(w, 90);
    r.player->aiming = true;
    r.player->horizontal = 1;  // strafes to the camera's right (-z) while facing its way (+x)
    // Thirty frames are half a second, so walking speed 2 covers 1 unit. With the camera at yaw 90
    // its right is -z, hence the expected (0, 0, -1).
    w.frames(30);
    EXPECT_TRUE(approxEqual(r.player->transform().position(), Vector3{0, 0, -1}, 1e-3f))
        << r.player->transform().position();
    EXPECT_TRUE(approxEqual(r.player->transform().forward(), Vector3{1, 0, 0}, 1e-4f));
    r.player->aiming = false;
    r.player->horizontal = 0;
    const Vector3 held = r.player->transform().position();
    const Quaternion facing = r.player->transform().rotation();
    w.frames(30);
    // Compared exactly, without a tolerance: with no input and no aim the controller must leave
    // the transform alone, since even a rewrite of a nearly equal rotation would show as drift.
    EXPECT_EQ(r.player->transform().position(), held);
    EXPECT_EQ(r.player->transform().rotation(), facing);
}

// The four cases are the full table of crouching and aiming. Nothing changes during the three
// frames, yet three calls of each kind are expected, so the camera is asked again even when the
// answer is the same.
TEST(OnFootController, AsksTheCameraForItsStateLookAndZoomEveryFrame) {
    struct Case {
        bool crouch, aim;
        const char* state;
    };
    const Case cases[] = {
        {false, false, "Default"}, {false, true, "Aim"}, {true, false, "Crouch"}, {true, true, "CrouchAim"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        TestWorld w;
        Rig r = rig(w);
        r.player->crouching = c.crouch;
        r.player->aiming = c.aim;
        // Look and zoom are set once and reach the camera unscaled on each of the three frames, so
        // the controller neither consumes them nor multiplies them by the frame time.
        r.player->sendMessage("Look", Vector2{0.5f, -0.25f});
        r.player->SetZoom(0.1f);
        w.frames(3);
        ASSERT_EQ(r.camera->states.size(), 3u);
        // The second value is the smoothing flag, which the controller passes as true for every
        // state.
        for (const auto& s : r.camera->states) EXPECT_EQ(s, (std::pair<std::string, bool>{c.state, true}));
        EXPECT_EQ(r.camera->looks, (std::vector<Vector2>(3, Vector2{0.5f, -0.25f})));
        EXPECT_EQ(r.camera->zooms, (std::vector<float>(3, 0.1f)));
        EXPECT_EQ(r.player->cameraState, c.state);
    }
}

TEST(OnFootController, AdaptsToANameOnlyCameraAndReportsAnUnusableOperationOnce) {
    TestWorld w;
    registerTypes();
    GameObject& cam = w.object("Cam");
    auto& named = cam.addComponent<OfNameCamera>();
    auto& player = w.object("Player").addComponent<OnFootController>();
    player.camera = &cam;
    player.aiming = true;
    w.frames(4);
    // The camera's ChangeState has one parameter, so the controller has to leave out the smoothing
    // flag it would otherwise send, and still make the call on all four frames.
    EXPECT_EQ(named.names, (std::vector<std::string>(4, "Aim")));
    EXPECT_EQ(named.rotations, 0);
    // Four frames tried the look but one line is logged, so the controller must remember that it
    // has reported this operation; otherwise the log would grow with every frame.
    EXPECT_EQ(linesWith(w, "camera operation RotateCamera takes float, skipped"), 1);
    // Without a camera nothing is asked and nothing fails.
    player.camera.reset();
    w.frames(2);
    EXPECT_EQ(named.names.size(), 4u);
    // The single line is the one about RotateCamera. This camera has no Zoom at all, so a missing
    // operation passes in silence while one of the wrong shape is reported.
    EXPECT_EQ(w.log().size(), 1u);
}

TEST(OnFootController, TakeDamageLowersHealthAndKillsIntoRagdollAtZero) {
    TestWorld w;
    Rig r = rig(w);
    GameObject& p = r.player->gameObject();
    // Health starts at 100: 100 - 30 - 45 leaves 25, and the next hit of 40 would give -15 but is
    // held at 0. The amounts are sent by message, as other objects would send them.
    p.sendMessage("TakeDamage", 30);
    p.sendMessage("TakeDamage", 45);
    EXPECT_EQ(r.player->health, 25);
    EXPECT_FALSE(r.player->dead);
    EXPECT_FALSE(r.player->ragdollActive);
    p.sendMessage("TakeDamage", 40);
    EXPECT_EQ(r.player->health, 0);
    EXPECT_TRUE(r.player->dead);
    EXPECT_TRUE(r.player->ragdollActive);
    // Dead: no movement, for good; the camera is still driven.
    r.player->vertical = 1;
    // Five seconds is longer than a living character's default ragdoll time of 3, so a ragdoll
    // still active here shows that death cancels the recovery.
    w.seconds(5.0f);
    EXPECT_EQ(r.player->transform().position(), Vector3::zero());
    EXPECT_TRUE(r.player->ragdollActive);
    EXPECT_FALSE(r.camera->states.empty());
    // A hit on the dead must not push health below 0 or start the death again.
    p.sendMessage("TakeDamage", 10);
    EXPECT_EQ(r.player->health, 0);
}

TEST(OnFootController, ARagdollOfTheLivingEndsAfterItsTimeOfGameTime) {
    TestWorld w;
    Rig r = rig(w);
    r.player->ragdollTime = 1.0f;
    // At half speed w.seconds() still counts unscaled time, so a ragdoll of 1 s game time takes 2
    // s here: after 1.9 s it has run 0.95 s, after 2.1 s it has run 1.05 s and is over.
    Time::setTimeScale(0.5f);
    // Set before the ragdoll begins and never cleared, so the walk must be held back meanwhile and
    // resume by itself afterwards.
    r.player->vertical = 1;
    r.player->gameObject().sendMessage("ActivateRagdoll");
    w.seconds(1.9f);  // 0.95 s of game time
    EXPECT_TRUE(r.player->ragdollActive);
    EXPECT_EQ(r.player->transform().position(), Vector3::zero());
    w.seconds(0.2f);
    EXPECT_FALSE(r.player->ragdollActive);
    w.seconds(1.0f);
    // One more second is half a second of game time, about 1 unit at walking speed; the bound of
    // 0.5 leaves room for the frame on which the ragdoll ends.
    EXPECT_GT(r.player->transform().position().z, 0.5f);
    // Ragdoll contacts are counted with what the relay sent.
    r.player->gameObject().sendMessage("OnRagdollCollisionEnter", OfHitRecord{4.5f});
    EXPECT_EQ(r.player->ragdollHits, 1);
    // The record is kept in a generic value, and to<> yields something only when the type asked
    // for fits, so it is tested before use.
    auto hit = r.player->lastRagdollCollision().to<OfHitRecord>();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->impactForce, 4.5f);
    // The message guards the empty case itself, because front() on an empty log is undefined.
    EXPECT_EQ(w.log().size(), 0u) << (w.log().empty() ? "" : w.log().front());
}

TEST(OnFootController, CountsFootstepsAndForwardsThemToTheFootstepPlayer) {
    TestWorld w;
    Rig r = rig(w);
    auto& steps = w.object("Steps").addComponent<OfStepPlayer>();
    GameObject& p = r.player->gameObject();
    // No footstep player is set yet, so this step is counted and its surface kept but goes
    // nowhere. That is why the count reaches 3 while the player receives 2.
    p.sendMessage("StepOnMesh", std::string("Asphalt_01"));
    EXPECT_EQ(r.player->lastStepSurface, "Asphalt_01");
    r.player->footstepPlayer = &steps.gameObject();
    p.sendMessage("StepOnTerrain");
    p.sendMessage("StepOnMesh", std::string("Grass"));
    EXPECT_EQ(r.player->footsteps, 3);
    EXPECT_EQ(steps.steps, (std::vector<std::string>{"terrain", "mesh:Grass"}));
    // A body in ragdoll makes no footsteps.
    r.player->ActivateRagdoll();
    p.sendMessage("StepOnTerrain");
    EXPECT_EQ(r.player->footsteps, 3);
    EXPECT_EQ(steps.steps.size(), 2u);
    // The last counted step was on a mesh. The ignored terrain step must leave this flag alone
    // too, not just the counter.
    EXPECT_FALSE(r.player->lastStepOnTerrain);
}

TEST(OnFootController, ReadsActionSpotsByFieldNameAndStartsTheirActions) {
    TestWorld w;
    Rig r = rig(w);
    GameObject& seat = w.object("Seat");
    // Turned away from the player's starting rotation, so the check after the action can tell a
    // real alignment from no change.
    seat.transform().setEulerAngles({0, -90, 0});
    GameObject& door = w.object("Door");
    auto& doorSpot = door.addComponent<OfActionSpot>();
    doorSpot.message = "OpenDoor";
    doorSpot.target = &seat;
    GameObject& ladder = w.object("Ladder");
    auto& ladderSpot = ladder.addComponent<OfActionSpot>();
    ladderSpot.autoAction = true;
    GameObject& bare = w.object("Bare");

    r.player->enterActionSpot(bare);  // nothing to read
    EXPECT_FALSE(r.player->actionSpot);
    // With autoAction false, entering stores the spot and its prompt but starts nothing; the
    // action waits for the button.
    r.player->enterActionSpot(door);
    EXPECT_TRUE(r.player->actionWaiting);
    EXPECT_EQ(r.player->actionPrompt, "OpenDoor");
    EXPECT_EQ(r.player->actionsStarted, 0);
    // Starting the action uses up the waiting state: the flag and the prompt are cleared, and the
    // character takes the rotation of the spot's target.
    r.player->gameObject().sendMessage("Action");
    EXPECT_EQ(r.player->actionsStarted, 1);
    EXPECT_FALSE(r.player->actionWaiting);
    EXPECT_EQ(r.player->actionPrompt, "");
    EXPECT_TRUE(approxEqual(r.player->transform().rotation(), seat.transform().rotation()));
    // Leaving drops a waiting action; the button then does nothing.
    r.player->enterActionSpot(door);
    r.player->exitActionSpot(door);
    // Still 1 afterwards, so leaving must clear the waiting flag, or a press far from the door
    // would open it.
    r.player->Action();
    EXPECT_EQ(r.player->actionsStarted, 1);
    // An automatic action starts on entry, without a target the rotation stays.
    const Quaternion before = r.player->transform().rotation();
    // The count goes from 1 to 2 with no button press.
    r.player->enterActionSpot(ladder);
    EXPECT_EQ(r.player->actionsStarted, 2);
    EXPECT_EQ(r.player->transform().rotation(), before);
}

TEST(OnFootController, ReadsTheKeyboardWhenAskedTo) {
    registerTypes();
    InputWorld w;
    auto& player = GameObject::create("Player").addComponent<OnFootController>();
    player.readKeyboard = true;
    InputState walk;
    // No camera is set, so the axes are the world's. W and D give (1, 1), clamped to length 1; 2
    // units/s for half a second is 1 unit, or 0.707 on each axis.
    walk.keysHeld = {KeyCode::W, KeyCode::D};
    InputState run;
    run.keysHeld = {KeyCode::LeftArrow, KeyCode::LeftShift};
    for (int i = 0; i < 30; ++i) w.input->queue.push_back(walk);
    for (int i = 0; i < 30; ++i) w.input->queue.push_back(run);
    // Index 30 is the first frame of the second batch. A key goes down on one frame only;
    // repeating it would toggle the crouch back off.
    w.input->queue[30].keysDown = {KeyCode::C};  // crouch toggles on, which beats running
    w.frames(30);
    const float d = 1.0f / std::sqrt(2.0f);
    EXPECT_TRUE(approxEqual(player.transform().position(), Vector3{d, 0, d}, 1e-3f))
        << player.transform().position();
    w.frames(30);
    EXPECT_TRUE(player.crouching);
    // The flag follows the held key even while crouching wins on speed: the 30 frames cover 0.5 to
    // the left at speed 1, where running would cover 2.5.
    EXPECT_TRUE(player.running);
    EXPECT_TRUE(approxEqual(player.transform().position(), Vector3{d - 0.5f, 0, d}, 1e-3f))
        << player.transform().position();
    // The queue gives one state per frame and is used up after 60, so this frame reads as no keys
    // held and must zero the axes instead of keeping the last ones.
    w.frames(1);  // keys released
    EXPECT_EQ(player.horizontal, 0.0f);
    EXPECT_FALSE(player.running);
}

TEST(OnFootController, DrivesASimulatedBodyAndMeetsActionSpotsThroughTheirTriggers) {
    registerTypes();
    TestWorld w;
    w.loadYaml(R"(scene: Yard
objects:
  - name: Ground
    components: [TerrainCollider: {}]
  - name: Player
    position: [0, 1, 0]
    components:
      - Rigidbody: {constraints: FreezeRotation}
      - CapsuleCollider: {radius: 0.3, height: 1.8}
      - OnFootController: {walkSpeed: 2}
  - name: Door
    position: [0, 1, 3]
    components:
      - BoxCollider: {size: [1, 2, 1], isTrigger: true}
      - OfActionSpot: {message: OpenDoor}
)");
    auto* player = find("Player")->getComponent<OnFootController>();
    player->vertical = 1;
    w.seconds(1.0f);
    EXPECT_NEAR(player->transform().position().z, 2.0f, 0.1f);
    // At z = 2 the capsule's front is at 2.3, still short of the door volume, which spans 2.5 to
    // 3.5. After 0.6 s more the player is near 3.2, well inside.
    EXPECT_FALSE(player->actionWaiting);
    w.seconds(0.6f);  // into the door's volume
    EXPECT_TRUE(player->actionWaiting);
    EXPECT_EQ(player->actionPrompt, "OpenDoor");
    EXPECT_EQ(player->actionSpot.get(), find("Door"));
    w.seconds(1.5f);  // through and out again
    EXPECT_GT(player->transform().position().z, 4.5f);
    // The trigger's exit alone clears the waiting action here; the test never calls exitActionSpot
    // itself.
    EXPECT_FALSE(player->actionWaiting);
    // In ragdoll the body's own walk stops.
    player->ActivateRagdoll();
    // The body may still carry speed when the ragdoll starts, so it gets half a second to settle
    // before the position is taken for comparison.
    w.seconds(0.5f);
    const float z = player->transform().position().z;
    w.seconds(0.5f);
    EXPECT_NEAR(player->transform().position().z, z, 0.05f);
}

TEST(OnFootController, JumpsFromTheGroundOnlyWithASimulatedBody) {
    registerTypes();
    TestWorld w;
    w.loadYaml(R"(scene: Yard
objects:
  - name: Ground
    components: [TerrainCollider: {}]
  - name: Player
    position: [0, 1, 0]
    components:
      - Rigidbody: {constraints: FreezeRotation}
      - CapsuleCollider: {radius: 0.3, height: 2}
      - OnFootController: {jumpSpeed: 5}
  - name: Statue
    position: [5, 1, 0]
    components:
      - CapsuleCollider: {radius: 0.3, height: 2}
      - OnFootController: {}
)");
    auto* player = find("Player")->getComponent<OnFootController>();
    // The ground is found through physics, so the body needs some frames of contact before it
    // counts as grounded and may jump.
    w.seconds(0.5f);
    EXPECT_TRUE(player->grounded);
    // Measured once settled, not assumed from the scene, since the resting height depends on how
    // the solver holds the capsule.
    const float standing = player->transform().position().y;
    player->Jump();
    EXPECT_EQ(player->jumps, 1);
    w.seconds(0.1f);
    EXPECT_FALSE(player->grounded);
    player->Jump();  // in the air: no second jump
    EXPECT_EQ(player->jumps, 1);
    w.seconds(0.4f);  // near the top: 5 x 0.5 - 4.9 x 0.25, about 1.3 up
    EXPECT_GT(player->transform().position().y, standing + 1.0f);
    // A jump at 5 lasts 2 x 5 / 9.8, about 1.02 s. This brings the time since take-off to 1.5 s,
    // so the body has landed and had time to come to rest.
    w.seconds(1.0f);
    EXPECT_TRUE(player->grounded);
    EXPECT_NEAR(player->transform().position().y, standing, 0.05f);
    // Without a simulated body there is nothing to jump with.
    auto* statue = find("Statue")->getComponent<OnFootController>();
    statue->Jump();
    // The statue has a collider but no Rigidbody; the jump must be refused and not counted.
    EXPECT_EQ(statue->jumps, 0);
}
