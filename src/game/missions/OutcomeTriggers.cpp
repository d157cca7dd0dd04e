/*
 * Turns zone entries, contacts and tag counts into a mission's result or its next stage. Wins set
 * the LevelCleared flag on GameManager, while losses go through its lose or watchFails with a
 * reason string. Where an event can repeat, a latch such as oneTime or struck_ lets its result
 * through once, and start arms the oneTime latches. Delayed steps run as timed calls on the
 * component itself, so its object has to stay alive until they have run.
 */
#include "game/missions/OutcomeTriggers.h"

#include <algorithm>

#include "game/common/MissionRules.h"
#include "game/common/SoundEffects.h"
#include "game/flow/GameManager.h"
#include "game/missions/CallingPhone.h"
#include "game/missions/CutScene.h"
#include "game/missions/MissionHelpers.h"
#include "game/missions/PedestrianTargets.h"
#include "kits/people/RagdollPose.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"

namespace game {

using namespace platform;

// ---- LevelClear ----

void LevelClear::reflect(Reflect<LevelClear>& r) {
    r.field("parkingImage", &LevelClear::parkingImage)
        .field("parkingCount", &LevelClear::parkingCount)
        .field("boss", &LevelClear::boss)
        .field("oneTime", &LevelClear::oneTime)
        .field("girlFriendSound", &LevelClear::girlFriendSound)
        .needsField("boss", "the player on foot makes the boss stand, then clears the mission",
                    {.onlyIn = scenesWhere({&MissionRules::finishMakesBossStand})})
        .needsField("parkingImage", "a car fills its gauge before it clears the mission");
}

void LevelClear::start() {
    parkingCount = 0.0f;
    oneTime = true;
}

void LevelClear::onTriggerStay(Collider& other) {
    if (other.compareTag("Player")) {
        // This sits outside the latch, so the boss is told to stand on each stay call, while the
        // win below is given once.
        if (missionRules().finishMakesBossStand) setAnimatorBool(boss, "Stand", true);
        if (oneTime) {
            oneTime = false;
            GameManager::LevelCleared = true;
        }
        // The player on foot never touches the parking gauge.
        return;
    }
    if (!isOrBelongsTo(other, "Vehicle")) return;
    // A linear step toward 1.2 by the smoothed frame time, which is kept within 0..1.
    const float t = std::clamp(Time::smoothDeltaTime(), 0.0f, 1.0f);
    // Each step covers a share t of the gap still left. With t = 0.02 the count goes 0, 0.024,
    // 0.0475 and passes 0.9 on the 69th call. Aiming above the threshold matters: an aim of 0.9
    // would only be approached ever more slowly. As t is at most 1, the count does not overshoot
    // the aim. Leaving the zone does not lower it.
    parkingCount = parkingCount + (kParkingAim - parkingCount) * t;
    setFill(parkingImage, parkingCount);
    // The gauge keeps filling after the win; only the sound and the flag are held to one time.
    if (parkingCount >= kParked && oneTime) {
        oneTime = false;
        if (missionRules().parkingPlaysSound) playOnOwnSource(*this, girlFriendSound);
        GameManager::LevelCleared = true;
    }
}

// ---- ActiveLevel ----

void ActiveLevel::reflect(Reflect<ActiveLevel>& r) {
    r.field("activeLevelClear", &ActiveLevel::activeLevelClear)
        .field("policeCount", &ActiveLevel::policeCount)
        .field("oneTime", &ActiveLevel::oneTime)
        .needsField("activeLevelClear", "the last target's end opens it");
}

void ActiveLevel::start() {
    policeCount = static_cast<int32_t>(countWithTag("Target"));
    oneTime = true;
}

void ActiveLevel::update() {
    // The tags are counted afresh on each update, so a target that appears before the count
    // reaches zero still has to go. A scene without targets at the first update reveals the zone
    // at once.
    policeCount = static_cast<int32_t>(countWithTag("Target"));
    if (policeCount != 0 || !oneTime) return;
    oneTime = false;
    activeLevelClear->setActive(true);
    destroy(gameObject());
}

// ---- HalfLevelClear ----

void HalfLevelClear::reflect(Reflect<HalfLevelClear>& r) {
    r.field("nextObject", &HalfLevelClear::nextObject)
        .field("phoneCall", &HalfLevelClear::phoneCall)
        .field("oneTime", &HalfLevelClear::oneTime)
        .field("updateMissionText", &HalfLevelClear::updateMissionText)
        .field("enterText", &HalfLevelClear::enterText)
        .field("pauseMissionText", &HalfLevelClear::pauseMissionText)
        .op("PhoneCall", &HalfLevelClear::PhoneCall)
        .op("EnemyMap", &HalfLevelClear::EnemyMap)
        .needsField("phoneCall", "the checkpoint rings the second call on it")
        .needsField("nextObject", "the checkpoint opens the next stage");
}

void HalfLevelClear::start() {
    oneTime = true;
}

void HalfLevelClear::onTriggerEnter(Collider& other) {
    // The latch is tested first and spent on the first vehicle, so a second collider of the same
    // car cannot queue another call.
    if (!oneTime || !isOrBelongsTo(other, "Vehicle")) return;
    oneTime = false;
    // Mesh and capsule are switched off instead of the object, which still has to run the timed
    // PhoneCall.
    hideOwnMesh(*this);
    disableOwnCapsule(*this);
    invoke(&HalfLevelClear::PhoneCall, kCallDelay);
}

void HalfLevelClear::PhoneCall() {
    // The phone object is made active before its component is asked to ring.
    phoneCall->setActive(true);
    nextObject->setActive(true);
    phoneCall->requireComponent<CallingPhone>().CallingPhone2();
}

void HalfLevelClear::EnemyMap() {
    nextObject->setActive(true);
    // Both labels take the same string, so they agree after this step.
    updateMissionText->text = enterText;
    pauseMissionText->text = enterText;
}

// ---- MissionPoints ----

void MissionPoints::reflect(Reflect<MissionPoints>& r) {
    r.field("halfLevelClear", &MissionPoints::halfLevelClear)
        .field("checkPoint", &MissionPoints::checkPoint)
        .field("activePoints", &MissionPoints::activePoints)
        .op("ActiveHalfLevelClear", &MissionPoints::ActiveHalfLevelClear)
        .op("ActivatePoints", &MissionPoints::ActivatePoints)
        .needsField("checkPoint", "the checkpoint's marker is hidden at the start and shown with it")
        .needsField("halfLevelClear", "it opens the checkpoint");
}

void MissionPoints::start() {
    // Without its marker the checkpoint is never armed.
    checkPoint->setActive(false);
    activePoints = true;
}

void MissionPoints::ActiveHalfLevelClear() {
    // After one reveal further calls do nothing until ActivatePoints arms the latch again; that
    // call by itself shows nothing.
    if (!activePoints) return;
    activePoints = false;
    checkPoint->setActive(true);
    halfLevelClear->setActive(true);
}

void MissionPoints::ActivatePoints() {
    activePoints = true;
}

// ---- RunPoint ----

void RunPoint::reflect(Reflect<RunPoint>& r) {
    r.field("counterRun", &RunPoint::counterRun).statics("counter", &RunPoint::counter, 0);
}

void RunPoint::start() {
    // The count is shared by the run points, so they all have to start before the first arrival
    // for it to hold.
    counter = 0;
}

void RunPoint::onTriggerEnter(Collider& other) {
    const bool target = other.compareTag("Target");
    if (!target && !other.compareTag("Human")) return;
    // Only a scripted runner counts; it runs on toward its second run point.
    auto* runner = other.gameObject().getComponentInParent<MovingOnTerrain>();
    // The runner may sit on a parent of the touching collider. Without one the arrival is neither
    // turned nor counted.
    if (!runner) return;
    runner->runningPoint();
    // Humans and targets share the count. With counterRun 3, two humans and then a target make an
    // escape; if a human comes third there is none, and a target arriving fourth brings none
    // either.
    ++counter;
    // The same count, not "at least": a target that arrives here earlier never escapes here.
    if (target && counter == counterRun) GameManager::watchFails("escaped");
}

// ---- LevelFailChase ----

void LevelFailChase::reflect(Reflect<LevelFailChase>&) {}

void LevelFailChase::onTriggerEnter(Collider& other) {
    // The tag is read from the touching collider itself, not from its body, so that collider has
    // to carry it.
    if (!other.compareTag("OpponentCar")) return;
    if (missionRules().chaseArrivalWins)
        GameManager::LevelCleared = true;
    else
        GameManager::watchFails("carEscaped");  // the pursued car got away
}

// ---- Kil1stLevel, KillGirlFriend ----

void Kil1stLevel::reflect(Reflect<Kil1stLevel>& r) {
    r.field("ragd", &Kil1stLevel::ragd)
        .needsField("ragd", "the person run over leaves it before the mission is lost");
}

void Kil1stLevel::onCollisionEnter(const Collision& collision) {
    // One run-over can bring several contacts; the flag keeps it to one ragdoll and one loss.
    if (struck_ || !touchedBy(collision, "Vehicle")) return;
    struck_ = true;
    // The position, pose and name are still read after this call, so the code relies on destroy
    // taking effect later.
    destroy(gameObject());
    kits::poseRagdollLike(instantiate(ragd, transform().position(), transform().rotation()), gameObject());
    GameManager::lose("runOver:" + gameObject().name());
}

void KillGirlFriend::reflect(Reflect<KillGirlFriend>& r) {
    r.field("ragdObject", &KillGirlFriend::ragdObject)
        .needsField("ragdObject", "the person run over leaves it before the mission is lost");
}

void KillGirlFriend::onCollisionEnter(const Collision& collision) {
    if (struck_ || !touchedBy(collision, "Vehicle")) return;
    struck_ = true;
    kits::poseRagdollLike(instantiate(ragdObject, transform().position(), transform().rotation()),
                          gameObject());
    // The reason carries the object's name after a colon: an object named Guard gives
    // "runOver:Guard".
    GameManager::lose("runOver:" + gameObject().name());
    destroy(gameObject());
}

// ---- MissionObjective ----

void MissionObjective::reflect(Reflect<MissionObjective>& r) {
    r.field("anim", &MissionObjective::anim)
        .field("infoButton", &MissionObjective::infoButton)
        .op("StartMissionObjective", &MissionObjective::StartMissionObjective)
        .op("EndMissionObjective", &MissionObjective::EndMissionObjective)
        .needsField("infoButton", "the objective panel hides and shows its button");
}

void MissionObjective::start() {
    // This replaces whatever the scene stored in anim, so the Animator has to sit on this same
    // object.
    anim = getComponent<Animator>();
}

void MissionObjective::StartMissionObjective() {
    // One bool drives both directions, and the button is always set to its opposite by this pair
    // of methods.
    anim->setBool("StartMission", true);
    infoButton->setActive(false);
}

void MissionObjective::EndMissionObjective() {
    anim->setBool("StartMission", false);
    infoButton->setActive(true);
}

}  // namespace game
