/*
 * Runs the level race from grid to result. awake() decides whether this controller takes part and
 * books the hold and release of the vehicle; start() picks the vehicle and only then places it, so
 * the chosen one lands on the grid. From there the one-second decrement, the frame update and the
 * trigger zones drive the race, and outcome_ settles it: whichever of finish and fail comes first
 * stands. A finish unlocks at once but pays later through levelcomp(), where paid_ keeps the cash
 * to one payment. The button methods do nothing while the controller is disabled.
 */
#include "game/racing/gameplan.h"

#include "game/flow/ProgressKeys.h"
#include "game/racing/GhostCar.h"
#include "game/racing/RaceCommon.h"
#include "kits/vehicles/TrafficCar.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneManager.h"

namespace game {

using namespace platform;

void gameplan::reflect(Reflect<gameplan>& r) {
    r.field("lvlcomp", &gameplan::lvlcomp)
        .field("lvlfail", &gameplan::lvlfail)
        .field("PausePanel", &gameplan::PausePanel)
        .field("controls", &gameplan::controls)
        .field("adshow", &gameplan::adshow)
        .field("racecar", &gameplan::racecar)
        .field("playercam", &gameplan::playercam)
        .field("rb", &gameplan::rb)
        .field("cam", &gameplan::cam)
        .field("Rival1", &gameplan::Rival1)
        .field("RivalPositionTransform", &gameplan::RivalPositionTransform)
        .field("RivalTargetPosition", &gameplan::RivalTargetPosition)
        .field("PlayerPositionTransform", &gameplan::PlayerPositionTransform)
        .field("TargetPosition", &gameplan::TargetPosition)
        .field("FinishLine", &gameplan::FinishLine)
        .field("CamPositionTransform", &gameplan::CamPositionTransform)
        .field("CamTargetPosition", &gameplan::CamTargetPosition)
        .field("cash", &gameplan::cash)
        .field("timertext", &gameplan::timertext)
        .field("countGo", &gameplan::countGo)
        .field("starttime", &gameplan::starttime)
        .field("countdownText", &gameplan::countdownText)
        .op("dokin", &gameplan::dokin)
        .op("offkin", &gameplan::offkin)
        .op("reenable", &gameplan::reenable)
        .op("decrement", &gameplan::decrement)
        .op("levelfail", &gameplan::levelfail)
        .op("levelcomp", &gameplan::levelcomp)
        .op("Pause", &gameplan::Pause)
        .op("resume", &gameplan::resume)
        .op("next", &gameplan::next)
        .op("restart", &gameplan::restart)
        .op("mainmenu", &gameplan::mainmenu)
        .op("Countdown", &gameplan::Countdown)
        .statics("compBox", &gameplan::compBox, false)
        .statics("brakezone", &gameplan::brakezone, false);
}

void gameplan::awake() {
    // compBox is static and outlives the scene, so a finish in the last race would leave it true
    // and update() would not call levelfail() on a run-out clock.
    compBox = false;
    if (racing::chosenRace() != racing::RaceKind::Level) {
        // A track race runs this scene: the level race, its buttons and its rival stay out of it.
        setEnabled(false);
        if (Rival1) Rival1->setActive(false);
        return;
    }
    invoke(&gameplan::dokin, kFreezeAt);
    invoke(&gameplan::offkin, kReleaseAt);
    const int32_t level = keys::level.get();
    starttime = level == 7 || level == 8 ? 180 : 130;
}

void gameplan::start() {
    AudioListener::setVolume(1.0f);
    // A restart leaves the listener paused on its way out; the new race is heard.
    AudioListener::setPause(false);
    adshow = true;
    invoke("rotateoff", 5.0f);  // no routine of that name: only the diagnostic line follows
    // "player" 1 to 3 picks the vehicle object "Player", "Player2" or "Player3"; others keep racecar.
    const int32_t player = keys::player.get();
    if (player >= 1 && player <= 3) {
        const std::string name = player == 1 ? "Player" : "Player" + std::to_string(player);
        Time::setTimeScale(1.0f);
        if (GameObject* vehicle = find(name)) {
            vehicle->setActive(true);
            racecar = vehicle;
        } else {
            log("gameplan: no vehicle \"" + name + "\"; the race keeps its own");
        }
    }
    // Must follow the choice of vehicle above: reenable() moves whatever racecar refers to at this
    // moment.
    placeForLevel(keys::level.get());
    invokeRepeating(&gameplan::decrement, 1.0f, 1.0f);
}

void gameplan::placeForLevel(int32_t level) {
    if (level < 1 || level > kLevels) {
        log("gameplan: level " + std::to_string(level) + " has no start position");
        return;
    }
    const int i = level - 1;
    GameObject* player = racing::element(PlayerPositionTransform, i, "gameplan.PlayerPositionTransform");
    GameObject* rival = racing::element(RivalPositionTransform, i, "gameplan.RivalPositionTransform");
    GameObject* camera = racing::element(CamPositionTransform, i, "gameplan.CamPositionTransform");
    GameObject* finish = racing::element(FinishLine, i, "gameplan.FinishLine");
    // All or nothing: with one entry missing, no target is changed, no finish line comes on and
    // nobody is moved.
    if (!player || !rival || !camera || !finish) return;
    TargetPosition = player;
    RivalTargetPosition = rival;
    CamTargetPosition = camera;
    finish->setActive(true);
    reenable();
}

namespace {
// Puts the rival on the route its start position lies on, heading for the first waypoint ahead.
void joinRoute(GameObject& rival, GameObject& start) {
    auto* car = rival.getComponent<kits::TrafficCar>();
    auto* path = start.getComponentInParent<kits::TrafficPath>();
    if (!car || !path || path->count() == 0) return;
    const Vector3 at = start.transform().position();
    const Vector3 ahead = start.transform().forward();
    // With no waypoint ahead, best stays 0 and the rival heads for the route's first waypoint.
    size_t best = 0;
    float bestDistance = -1.0f;
    for (size_t i = 0; i < path->count(); ++i) {
        const Vector3 d = path->waypoint(i) - at;
        // The dot product is zero or negative for waypoints beside or behind the start, which are
        // skipped even when they are nearest. Facing +z from z = 0 with waypoints at z = -5, 10
        // and 30, the first gives -5 and is dropped, and 10 beats 30, so targetIndex becomes 1.
        if (Vector3::dot(d, ahead) <= 0.0f) continue;
        const float distance = d.magnitude();
        if (bestDistance < 0.0f || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    car->path = path;
    car->targetIndex = static_cast<int32_t>(best);
    car->finished = false;
}

void moveTo(GameObject& object, const GameObject& target) {
    object.transform().setPosition(target.transform().position());
    object.transform().setRotation(target.transform().rotation());
}
}  // namespace

// Puts vehicle, rival and camera on the chosen targets. Also when called by name, it needs
// racecar, Rival1, playercam and the three target references to be set.
void gameplan::reenable() {
    moveTo(*racecar, *TargetPosition);
    moveTo(*Rival1, *RivalTargetPosition);
    joinRoute(*Rival1, *RivalTargetPosition);
    moveTo(*playercam, *CamTargetPosition);
}

void gameplan::update() {
    // Every frame: built only when a sink or a reader takes it.
    if (platform::Log::heard())
        log("displaying the value of  player  : :   : : " + std::to_string(keys::player.get()));
    racing::showCountdown(*countGo, countdownText);
    timertext->text = clockText(starttime);
    // From 60 down to 21 the clock is blue, from 20 on red; above 60 the label keeps its own
    // colour. The smaller bound is tested first, since 20 also passes the test for 60.
    if (starttime <= 20)
        timertext->color = Color(1.0f, 0.0f, 0.0f, 1.0f);
    else if (starttime <= 60)
        timertext->color = Color(0.0f, 0.0f, 1.0f, 1.0f);
    // compBox is true from the finish on, so a clock that runs out during the delay before the
    // payment does not call for a fail.
    if (starttime <= 0 && !compBox) levelfail();
}

std::string gameplan::clockText(int32_t seconds) {
    const int32_t minutes = seconds / 60;
    // A rest below 10 gets a leading zero: 9 gives "0:09". The count must not be negative, as -5
    // would print "0:0-5"; decrement() stops at 0.
    const int32_t rest = seconds % 60;
    return std::to_string(minutes) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

void gameplan::onTriggerEnter(Collider& race) {
    if (race.compareTag("complete")) {
        if (outcome_ != Outcome::Racing) return;  // one finish per race
        // Latched before anything else, so that a second collider or a fail zone met during the
        // slow finish changes nothing. The unlock happens here, while the cash waits for
        // levelcomp().
        outcome_ = Outcome::Completed;
        racing::unlockNextLevel();
        if (auto* ghost = GhostCar::find()) ghost->finished();
        invoke(&gameplan::levelcomp, kCompleteDelay);
        Time::setTimeScale(kFinishTimeScale);
        compBox = true;
        controls->setActive(false);
    } else if (race.compareTag("Over")) {
        levelfail();
    }
}

void gameplan::dokin() {
    racing::holdVehicle(*racecar, true);
}

void gameplan::offkin() {
    // If levelcomp() is called by name before kReleaseAt, this release is still pending; without
    // the test it would free the vehicle on the complete screen.
    if (paid_) return;  // the complete screen holds the vehicle for good
    racing::holdVehicle(*racecar, false);
}

void gameplan::decrement() {
    if (starttime > 0) --starttime;
}

void gameplan::levelfail() {
    if (!enabled() || outcome_ == Outcome::Completed) return;  // a finished race is not lost
    outcome_ = Outcome::Failed;
    lvlfail->setActive(true);
    controls->setActive(false);
    Time::setTimeScale(0.0f);
    AudioListener::setVolume(0.0f);
    adshow = false;
}

void gameplan::levelcomp() {
    // Paid once per race, also when called by name; a lost race is not paid.
    if (!enabled() || outcome_ == Outcome::Failed || paid_) return;
    outcome_ = Outcome::Completed;
    paid_ = true;
    adshow = false;
    racing::holdVehicle(*racecar, true);
    lvlcomp->setActive(true);
    keys::cash.add(cash);
    AudioListener::setVolume(0.0f);
    if (auto* ghost = GhostCar::find()) ghost->paid();
}

void gameplan::Pause() {
    if (!enabled()) return;
    racing::pauseRace(*PausePanel, *controls, true);
    keys::selectionopen.set(0);
}

void gameplan::resume() {
    if (!enabled()) return;
    racing::pauseRace(*PausePanel, *controls, false);
}

void gameplan::next() {
    if (!enabled()) return;
    log("Player loading value in in NEXT function :::::::::" + std::to_string(keys::player.get()));
    Time::setTimeScale(1.0f);
    SceneManager::loadScene("MainMenu");
    keys::selectionopen.set(1);
}

void gameplan::restart() {
    if (!enabled()) return;
    SceneManager::loadScene(SceneManager::activeSceneName());
    // levelfail() stops time with a scale of 0 and a finish halves it; this sets the normal rate
    // for the new race.
    Time::setTimeScale(1.0f);
}

void gameplan::mainmenu() {
    if (!enabled()) return;
    SceneManager::loadScene("MainMenu");
}

void gameplan::Countdown() {
    startRoutine(countdown());
}

Routine gameplan::countdown() {
    // Each text stays for one second and update() puts it on the screen: begun at 0 s, the blank
    // shows from 3 s and "Go!!!" from 4 s to 5 s.
    for (const char* text : {"3", "2", "1", " ", "Go!!!"}) {
        countdownText = text;
        co_await waitSeconds(1.0f);
    }
    countdownText = "";
}

}  // namespace game
