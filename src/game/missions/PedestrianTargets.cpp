/*
 * Drives people who walk a route, flee when shot and leave a ragdoll when they die, along with the
 * barrels, waypoints and zones of the same missions. UpdatingPoints pauses a walker and then calls
 * its UpdatePosition, while DecreaseHealth and a car contact both lead to a death. The mission's
 * rules choose what a death leaves and whether it moves the map on, opens the finish or starts a
 * chase. The barrels work together through one static counter. Deaths and barrel hits are each
 * guarded by a flag, so repeated events have no second effect.
 */
#include "game/missions/PedestrianTargets.h"

#include <limits>

#include "game/common/MissionRules.h"
#include "game/common/Shooters.h"
#include "game/flow/gamplaymanager.h"
#include "game/missions/CutScene.h"
#include "game/missions/LastKillTarget.h"
#include "game/missions/MissionHelpers.h"
#include "game/missions/VehicleMissions.h"
#include "kits/effects/Effect.h"
#include "kits/people/RagdollPose.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"

namespace game {

using namespace platform;

namespace {
// These offsets are added along the world's axes and do not turn with the person: a target at (10,
// 0, 5) gets its camera at (12, 4, 9).
const Vector3 kKillCameraOffset{2.0f, 4.0f, 4.0f};
const Vector3 kMoneyOffset{0.0f, 1.0f, 0.0f};
const Vector3 kBlastCameraOffset{0.0f, 10.0f, 0.0f};
}  // namespace

// ---- MovingOnTerrain ----

void MovingOnTerrain::reflect(Reflect<MovingOnTerrain>& r) {
    // The conditions on these needs follow the branches in DecreaseHealth, dieAsTarget and
    // onCollisionEnter that use the fields. When a branch changes, its requirement has to follow.
    r.field("movingPoints", &MovingOnTerrain::movingPoints)
        .field("counter", &MovingOnTerrain::counter)
        .field("gameObjectRagd", &MovingOnTerrain::gameObjectRagd)
        .field("anim", &MovingOnTerrain::anim)
        .field("healthCounter", &MovingOnTerrain::healthCounter)
        .field("runPoint", &MovingOnTerrain::runPoint)
        .field("runPoint2", &MovingOnTerrain::runPoint2)
        .field("standing", &MovingOnTerrain::standing)
        .field("levelClearPoint", &MovingOnTerrain::levelClearPoint)
        .field("previousPoint", &MovingOnTerrain::previousPoint)
        .field("nextPoint", &MovingOnTerrain::nextPoint)
        .field("animatedCamera", &MovingOnTerrain::animatedCamera)
        .field("mainCamera", &MovingOnTerrain::mainCamera)
        .field("gun", &MovingOnTerrain::gun)
        .field("money", &MovingOnTerrain::money)
        .field("setActiveCar", &MovingOnTerrain::setActiveCar)
        .op("DecreaseHealth", &MovingOnTerrain::DecreaseHealth)
        .op("UpdatePosition", &MovingOnTerrain::UpdatePosition)
        .op("runningPoint", &MovingOnTerrain::runningPoint)
        .needsField("gameObjectRagd", "a death leaves its ragdoll")
        .needsTagged("MainCamera", "", "a target's death switches the follow camera off",
                     {.notIn = scenesWhereNot(&MissionRules::targetKillCamera), .ownTags = {"Target"}})
        .needsField("animatedCamera", "a target's death shows the kill camera",
                    {.notIn = scenesWhereNot(&MissionRules::targetKillCamera), .ownTags = {"Target"}})
        .needsTagged("Player", "LastKillTarget", "the kill camera switches the HUD off on the player",
                     {.notIn = scenesWhereNot(&MissionRules::targetKillCamera), .ownTags = {"Target"}})
        .needsField("gun", "a person run over (and a shot target that drops it) leaves it",
                    {.onlyIn = scenesWhere({&MissionRules::carKillsPerson})})
        .needsField("money", "the target leaves its cash",
                    {.onlyIn = scenesWhere({&MissionRules::targetDropsMoney}), .ownTags = {"Target"}})
        .needsField("levelClearPoint", "the target's death opens the pick-up point",
                    {.onlyIn = scenesWhere({&MissionRules::targetOpensFinish}), .ownTags = {"Target"}})
        .needsField("setActiveCar", "the target's death sends the car off",
                    {.onlyIn = scenesWhere({&MissionRules::targetStartsChase}), .ownTags = {"Target"}})
        .needsTagged("Player", "UpdateMapPoints", "the target's death moves the map on",
                     {.onlyIn = scenesWhere({&MissionRules::targetStartsChase, &MissionRules::policeCars})})
        .needsField("movingPoints", "a walker turns to its first waypoint at the start",
                    {.unless = "standing"})
        .needsField("runPoint", "a shot person turns to it before the bullet counts",
                    {.notIn = scenesWhereNot(&MissionRules::shotPersonRuns)})
        .needsField("runPoint2",
                    "a run point turns the runner to it before it counts the arrival (and the escape)",
                    {.ownTags = {"Target", "Human"}, .sceneHolds = "RunPoint"})
        .needsField("previousPoint", "a target's death moves the map on",
                    {.notIn = scenesWhereNot(&MissionRules::targetKillCamera), .ownTags = {"Target"}})
        .needsField("nextPoint", "a target's death moves the map on",
                    {.notIn = scenesWhereNot(&MissionRules::targetKillCamera), .ownTags = {"Target"}});
}

// Sets the rotation in a single step and leaves the position alone.
void MovingOnTerrain::faceTo(const Ref<GameObject>& point) {
    // Forward at the point, the world's up as reference: the person tilts toward a higher point.
    transform().lookAt(point->transform().position(), Vector3::up());
}

void MovingOnTerrain::start() {
    counter = 0;
    // This and the Animator below replace what the scene stored. The camera is looked up now and
    // kept for the kill camera step in dieAsTarget.
    mainCamera = findWithTag("MainCamera");
    anim = getComponent<Animator>();
    // A standing person returns before the route is read, so it may have no waypoints.
    if (standing) {
        anim->setBool("Walk", false);
        return;
    }
    anim->setBool("Walk", true);
    // An empty route means no turn.
    if (!movingPoints.empty()) faceTo(movingPoints[0]);
}

void MovingOnTerrain::UpdatePosition() {
    if (movingPoints.empty()) return;
    const auto last = static_cast<int32_t>(movingPoints.size()) - 1;
    // The route is a loop: with three points the counter goes 0, 1, 2, 0, and with one point it
    // stays at 0. The empty case has to leave earlier, since last would be -1 and index 0 would
    // not exist.
    counter = counter >= last ? 0 : counter + 1;
    faceTo(movingPoints[static_cast<size_t>(counter)]);
}

void MovingOnTerrain::runningPoint() {
    // Only the heading changes; the animation state set by a shot carries on.
    faceTo(runPoint2);
}

void MovingOnTerrain::DecreaseHealth() {
    // Shots that arrive after the fatal one are dropped, so one death leaves one ragdoll.
    if (dying_) return;
    if (missionRules().shotPersonRuns) {
        // The turn comes before the health is taken, even for a fatal shot. The death steps read
        // the rotation afterwards, so the ragdoll is placed facing runPoint.
        faceTo(runPoint);
        anim->setBool("Walk", false);
        anim->setBool("Run", true);
    }
    // A hit that the person survives raises this as well, and nothing in this class lowers it.
    shootersFire = true;
    healthCounter -= kBulletDamage;
    // Exactly zero is dead: a person whose health equals two shots' damage falls on the second.
    if (healthCounter > 0) return;
    dying_ = true;
    if (compareTag("Target"))
        dieAsTarget();
    else
        leaveRagdollAndGo();
}

void MovingOnTerrain::leaveRagdollAndGo() {
    // The ragdoll is posed from this object, so that has to happen before the object is given up.
    kits::poseRagdollLike(instantiate(gameObjectRagd, transform().position(), transform().rotation()),
                          gameObject());
    destroy(gameObject());
}

void MovingOnTerrain::dieAsTarget() {
    // Place and facing are read once, so that the drops, the ragdoll and the camera all start from
    // the same values.
    const Vector3 at = transform().position();
    const Quaternion facing = transform().rotation();
    const MissionRules& rules = missionRules();
    // This short way skips the markers, the kill camera, the finish point and the map steps, even
    // where their rules are set.
    if (rules.targetLeavesOnlyRagdoll) {
        if (rules.targetDropsGun) instantiate(gun, at, facing);
        if (rules.targetDropsMoney) instantiate(money, at + kMoneyOffset, facing);
        leaveRagdollAndGo();
        return;
    }
    // Without the kill camera the person's own markers stay; the map advances below.
    if (rules.targetKillCamera) {
        previousPoint->setActive(false);
        nextPoint->setActive(true);
        mainCamera->setActive(false);
    }
    // The finish point depends on its own rule, so it can open with or without the kill camera.
    if (rules.targetOpensFinish) levelClearPoint->setActive(true);
    // The ragdoll is made before the camera, which needs it as the thing to look at.
    GameObject& ragdoll = instantiate(gameObjectRagd, at, facing);
    kits::poseRagdollLike(ragdoll, gameObject());
    if (rules.targetKillCamera) {
        GameObject& camera = instantiate(animatedCamera, at + kKillCameraOffset, facing);
        // This replaces the facing the camera was created with; only its position comes from the
        // offset.
        camera.transform().lookAt(ragdoll.transform().position());
        Ref<GameObject> player = findWithTag("Player");
        // The player's component switches off the follow camera it refers to and hides both of its
        // panel groups. They stay so until ActivateMainCamera is called.
        player->requireComponent<LastKillTarget>().DeactivateMainCamera();
    }
    // The chase takes precedence: a mission with both rules set starts the car and does not take
    // the police branch.
    if (rules.targetStartsChase) {
        setActiveCar->setActive(true);
        UpdateMapPoints& map = mapPointsOnPlayer();
        map.UpdatePointsOnMap();
        map.Level5ActiveCar();
    } else if (rules.policeCars) {
        UpdateMapPoints& map = mapPointsOnPlayer();
        map.UpdatePointsOnMap();
        map.Level6ActivePoliceCars();
    }
    destroy(gameObject());
}

void MovingOnTerrain::onCollisionEnter(const Collision& collision) {
    // The flag is shared with DecreaseHealth, so a person already shot dead cannot be run over as
    // well, nor the other way round.
    if (dying_ || !touchedBy(collision, "Vehicle")) return;
    const MissionRules& rules = missionRules();
    // Elsewhere a car does not hurt the person.
    if (!rules.carKillsPerson) return;
    dying_ = true;
    shootersFire = true;
    // The gun is left by anyone run over, whatever targetDropsGun says; that rule applies to shot
    // targets.
    instantiate(gun, transform().position(), transform().rotation());
    // A target run over goes this way too and not through dieAsTarget, so it brings no kill
    // camera, cash or finish point.
    leaveRagdollAndGo();
    // This works on the player's map and not on this object, so it can follow the destruction. It
    // applies to anyone run over, not just a target.
    if (rules.policeCars) {
        UpdateMapPoints& map = mapPointsOnPlayer();
        map.UpdatePointsOnMap();
        map.Level6ActivePoliceCars();
    }
}

// ---- UpdatingPoints ----

void UpdatingPoints::reflect(Reflect<UpdatingPoints>& r) {
    r.field("objectSend", &UpdatingPoints::objectSend)
        .op("StartWalkingAgain", &UpdatingPoints::StartWalkingAgain);
}

void UpdatingPoints::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Human2")) return;
    GameObject& walker = other.gameObject();
    // objectSend holds just the latest arrival, which is not enough when pauses overlap; the queue
    // remembers the others.
    objectSend = &walker;
    waiting_.emplace_back(&walker);
    // Each entry adds one walker and one timed call with the same pause, so the calls fall due in
    // the order of the queue. If A enters at 0 s and B at 1 s, the first call takes A and the
    // second B.
    invoke(&UpdatingPoints::StartWalkingAgain, kPause);
    setAnimatorBool(objectSend, "Walk", false);
}

void UpdatingPoints::StartWalkingAgain() {
    // Each resume walks on the walker whose pause it ends (the last one when called by name).
    Ref<GameObject> walker = objectSend;
    // The entry is removed even when its walker is gone, which keeps the later calls matched to
    // their walkers.
    if (!waiting_.empty()) {
        walker = waiting_.front();
        waiting_.pop_front();
    }
    if (!walker) return;  // shot while it waited
    setAnimatorBool(walker, "Walk", true);
    // A walker without this component just resumes its animation; the others also turn to their
    // next waypoint.
    if (auto* person = walker->getComponent<MovingOnTerrain>()) person->UpdatePosition();
}

// ---- Level12Manager ----

void Level12Manager::reflect(Reflect<Level12Manager>& r) {
    r.field("previousPoint", &Level12Manager::previousPoint)
        .field("nextPoint", &Level12Manager::nextPoint)
        .field("levelClearPoint", &Level12Manager::levelClearPoint)
        .op("level12UpdatePoint", &Level12Manager::level12UpdatePoint)
        .needsField("previousPoint", "the special cash moves the map on")
        .needsField("nextPoint", "the special cash moves the map on")
        .needsField("levelClearPoint", "the special cash opens the finish");
}

void Level12Manager::level12UpdatePoint() {
    // There is no latch because a repeated call sets the same three states again.
    previousPoint->setActive(false);
    nextPoint->setActive(true);
    levelClearPoint->setActive(true);
}

// ---- DestroyingBuilding ----

void DestroyingBuilding::reflect(Reflect<DestroyingBuilding>& r) {
    r.field("blast", &DestroyingBuilding::blast)
        .field("buildingHealthImage", &DestroyingBuilding::buildingHealthImage)
        .field("oneTime", &DestroyingBuilding::oneTime)
        .field("canvas1", &DestroyingBuilding::canvas1)
        .field("canvas2", &DestroyingBuilding::canvas2)
        .field("animatedCamera", &DestroyingBuilding::animatedCamera)
        .field("mainCamera", &DestroyingBuilding::mainCamera)
        .field("player", &DestroyingBuilding::player)
        .field("thisArrow", &DestroyingBuilding::thisArrow)
        .field("buildingDestroyed", &DestroyingBuilding::buildingDestroyed)
        .field("buildingActive", &DestroyingBuilding::buildingActive)
        .op("DestroyBarrels", &DestroyingBuilding::DestroyBarrels)
        .statics("counter", &DestroyingBuilding::counter, 0)
        .needsTagged("Player", "UpdateMapPoints", "the last barrel moves the map on and places the camera")
        .needsField("mainCamera", "the last barrel switches the follow camera off")
        .needsField("animatedCamera", "the last barrel shows the crash camera")
        .needsField("blast", "a hit barrel shows its blast")
        .needsField("thisArrow", "a hit barrel hides its marker")
        .needsField("buildingHealthImage", "it is hidden at the start")
        .needsField("buildingDestroyed", "it is hidden at the start")
        .needsField("canvas1", "the last barrel hides the HUD")
        .needsField("canvas2", "the last barrel hides the HUD")
        .needsField("buildingActive", "the last barrel blows it up");
}

void DestroyingBuilding::start() {
    // The count is static and shared by the barrels, so each start step sets it back to zero; they
    // all have to start before the first one is hit.
    counter = 0;
    oneTime = true;
    player = findWithTag("Player");
    buildingHealthImage->setActive(false);
    blast->setActive(false);
    buildingDestroyed->setActive(false);
}

void DestroyingBuilding::DestroyBarrels() {
    // A barrel counts once however often it is hit, so the total is of different barrels and not
    // of hits.
    if (!oneTime) return;
    oneTime = false;
    // A crash camera that watches the barrels finds the one that has blown.
    gameObject().setTag("Remove");
    ++counter;
    blast->setActive(true);
    thisArrow->setActive(false);
    // The earlier barrels stop here with their own blast and marker; what follows belongs to the
    // one that completes the count.
    if (counter < kBarrels) return;
    mainCamera->setActive(false);
    mapPointsOnPlayer().UpdatePointsOnMap();
    hidePanelGroup(canvas2);
    hidePanelGroup(canvas1);
    // The camera is placed 10 units straight above the player and takes over the player's
    // rotation.
    instantiate(animatedCamera, player->transform().position() + kBlastCameraOffset,
                player->transform().rotation());
    // The effect sits on another object, so it does not depend on this barrel, which the next
    // update removes.
    buildingActive->requireComponent<kits::Effect>().play();
}

// The barrels hold no references to each other, so each one watches the shared count for itself.
void DestroyingBuilding::update() {
    // After the third blast every barrel clears itself away.
    if (counter >= kBarrels) destroy(gameObject());
}

// ---- TriggeringPlayer ----

void TriggeringPlayer::reflect(Reflect<TriggeringPlayer>& r) {
    r.field("pointObjects", &TriggeringPlayer::pointObjects)
        .field("player", &TriggeringPlayer::player)
        .field("counter", &TriggeringPlayer::counter)
        .field("startMoving", &TriggeringPlayer::startMoving)
        .field("VehicleDisplay", &TriggeringPlayer::VehicleDisplay)
        .op("PositionCalled", &TriggeringPlayer::PositionCalled)
        .needsField("VehicleDisplay", "the zone shows its control")
        .needsField("pointObjects", "its control moves the player to one of them");
}

void TriggeringPlayer::start() {
    player = findWithTag("Player");
}

void TriggeringPlayer::onTriggerEnter(Collider& other) {
    // Entering just shows the control; the move begins when PositionCalled is run.
    if (other.compareTag("Player")) VehicleDisplay->setActive(true);
}

void TriggeringPlayer::onTriggerExit(Collider& other) {
    if (other.compareTag("Player")) VehicleDisplay->setActive(false);
}

void TriggeringPlayer::PositionCalled() {
    // The nearest point is the one the player is taken to.
    const Vector3 from = player->transform().position();
    // Starting from infinity lets the first usable point win, and the strict comparison keeps the
    // lower index on a tie: distances 5, 3, 3 choose index 1.
    float best = std::numeric_limits<float>::infinity();
    int32_t chosen = -1;
    for (size_t i = 0; i < pointObjects.size(); ++i) {
        // Empty entries are passed over but still take up an index, so the chosen number can be
        // used on pointObjects directly.
        if (!pointObjects[i]) continue;
        const float d = Vector3::distance(from, pointObjects[i]->transform().position());
        if (d < best) {
            best = d;
            chosen = static_cast<int32_t>(i);
        }
    }
    // With no usable point, a move already under way keeps its goal.
    if (chosen < 0) return;
    counter = chosen;
    startMoving = true;
}

void TriggeringPlayer::update() {
    if (!startMoving) return;
    if (!player) {
        startMoving = false;  // the player is gone: nothing left to move
        return;
    }
    // From where the player is, 3 units and 250 degrees a second, until the point is reached.
    Transform& moved = player->transform();
    // The goal is read again on each update, so a point that moves is followed.
    const Transform& goal = pointObjects.at(static_cast<size_t>(counter))->transform();
    const float dt = Time::deltaTime();
    // At a frame time of 0.02 s this is a step of 0.06 units and, below, 5 degrees: 3 units take
    // 50 such frames and a quarter turn 18.
    moved.setPosition(Vector3::moveTowards(moved.position(), goal.position(), kMoveSpeed * dt));
    moved.setRotation(Quaternion::rotateTowards(moved.rotation(), goal.rotation(), kTurnSpeed * dt));
    // The last step lands on the goal itself, so the positions can be compared directly, while the
    // rotation gets a small tolerance. Both have to be reached: a player who arrives early goes on
    // turning in place.
    if (moved.position() == goal.position() && Quaternion::angle(moved.rotation(), goal.rotation()) < 0.01f)
        startMoving = false;
}

}  // namespace game
