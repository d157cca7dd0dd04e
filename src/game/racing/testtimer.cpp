/*
 * Runs the track race from countdown to reward. awake() either sets up track, finish, reward and
 * rivals for the chosen mode or, in a level race, paints the car and switches the controller off.
 * The countdown brings in the driving controls, and a separate timed call to offkin() lets the
 * rivals go. Crossing the finish opens the result panel and sets complete; while that holds,
 * update() counts the reward up and follows the player's place, until levelcomp() pays and clears
 * it. finished_ and paid_ keep the finish and the payment to one per race.
 */
#include "game/racing/testtimer.h"

#include <algorithm>
#include <cmath>

#include "game/flow/ProgressKeys.h"
#include "game/racing/CrossingLine.h"
#include "game/racing/GhostCar.h"
#include "game/racing/RaceCommon.h"
#include "kits/vehicles/TrafficCar.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"

namespace game {

using namespace platform;

void testtimer::reflect(Reflect<testtimer>& r) {
    r.field("countGo", &testtimer::countGo)
        .field("lapcountertext", &testtimer::lapcountertext)
        .field("scoreautocounter", &testtimer::scoreautocounter)
        .field("percision", &testtimer::percision)
        .field("cars", &testtimer::cars)
        .field("torphy", &testtimer::torphy)
        .field("complete", &testtimer::complete)
        .field("body", &testtimer::body)
        .field("refv", &testtimer::refv)
        .field("racecar", &testtimer::racecar)
        .field("lvlcomp", &testtimer::lvlcomp)
        .field("PausePanel", &testtimer::PausePanel)
        .field("controls", &testtimer::controls)
        .field("Track1", &testtimer::Track1)
        .field("Track2", &testtimer::Track2)
        .field("Lap", &testtimer::Lap)
        .field("Finish", &testtimer::Finish)
        .field("carbody", &testtimer::carbody)
        .field("lapcountertextobj", &testtimer::lapcountertextobj)
        .field("cash", &testtimer::cash)
        .field("precisionpoint", &testtimer::precisionpoint)
        .field("highscoreanimlenght", &testtimer::highscoreanimlenght)
        .field("t", &testtimer::t)
        .field("position", &testtimer::position)
        .field("lapcounteron", &testtimer::lapcounteron)
        .field("countdownText", &testtimer::countdownText)
        .op("offkin", &testtimer::offkin)
        .op("levelcomp", &testtimer::levelcomp)
        .op("Pause", &testtimer::Pause)
        .op("resume", &testtimer::resume)
        .op("next", &testtimer::next)
        .op("restart", &testtimer::restart)
        .op("mainmenu", &testtimer::mainmenu)
        .op("Countdown", &testtimer::Countdown);
}

void testtimer::awake() {
    if (racing::chosenRace() != racing::RaceKind::Track) {
        // A level race runs this scene; the vehicle still wears the paint chosen in the garage.
        paintBody();
        setEnabled(false);
        return;
    }
    const int32_t mode = keys::mode.get();
    setUpTrack(keys::Track.get(), mode);
    showRivals(mode, keys::level.get());
    // The race scene shows the driving controls for the level race; a track race brings them in
    // with "Go!!!".
    controls->setActive(false);
}

void testtimer::setUpTrack(int32_t track, int32_t mode) {
    if (track != 1 && track != 2) {
        log("testtimer: no set-up for track " + std::to_string(track));
        return;
    }
    // Both track values race on the second track.
    Track1->setActive(false);
    Track2->setActive(true);
    if (track == 1) {
        // With track value 1 only mode 3 hides the finish. The other modes get a reward of 600 and
        // a precision count of 700, while mode 3 keeps the values the fields already hold.
        Finish->setActive(mode != 3);
        lapcountertextobj->setActive(false);
        if (mode != 3) {
            cash = 600;
            precisionpoint = 700;
        }
        return;
    }
    // cash and precisionpoint are the end values of the count-up, and cash is also the amount
    // levelcomp() pays. A mode outside 1 to 3 leaves the scene's objects and values as they are.
    switch (mode) {
        case 3:  // free run: no finish, no laps
            Lap->setActive(false);
            Finish->setActive(false);
            lapcountertextobj->setActive(false);
            precisionpoint = 700;
            break;
        case 2:  // lap race: the finish opens after the laps
            Lap->setActive(true);
            Finish->setActive(false);
            lapcountertextobj->setActive(true);
            cash = 1000;
            precisionpoint = 1000;
            break;
        case 1:
            Lap->setActive(false);
            Finish->setActive(true);
            lapcountertextobj->setActive(false);
            cash = 500;
            precisionpoint = 800;
            break;
        default:
            break;
    }
}

void testtimer::showRivals(int32_t mode, int32_t level) {
    int32_t shown = 0;
    // A single race fields as many rivals as its level number, up to kSingleRaceRivals. Levels of
    // 0 or less, or above 10, show none, and so do modes other than 1 and 2.
    if (mode == 1)
        shown = level <= 10 ? std::clamp(level, 0, kSingleRaceRivals) : 0;
    else if (mode == 2)
        shown = kRivals;
    for (int32_t i = 0; i < shown; ++i) {
        GameObject* car = racing::element(cars, i, "testtimer.cars");
        if (!car) return;  // the rest of the grid is missing too
        car->setActive(true);
    }
}

void testtimer::start() {
    Countdown();
    invoke(&testtimer::offkin, kReleaseAt);
    AudioListener::setVolume(1.0f);
    // A restart leaves the listener paused on its way out; the new race is heard.
    AudioListener::setPause(false);
}

void testtimer::Countdown() {
    startRoutine(countdown());
}

Routine testtimer::countdown() {
    for (const char* text : {"3", "2", "1"}) {
        countdownText = text;
        co_await waitSeconds(1.0f);
    }
    // Three waits of one second put "Go!!!" and the controls 3 s after the routine begins;
    // update() brings the text to the screen.
    countdownText = "Go!!!";
    controls->setActive(true);
    co_await waitSeconds(1.0f);
    countdownText = "";
}

void testtimer::offkin() {
    // The list may be shorter than kRivals, so the smaller count bounds the loop. Cars that
    // showRivals() left hidden are released too.
    const size_t n = std::min(cars.size(), static_cast<size_t>(kRivals));
    for (size_t i = 0; i < n; ++i) {
        if (!cars[i]) continue;
        if (auto* rigid = cars[i]->getComponent<Rigidbody>()) rigid->isKinematic = false;
        // The kit's traffic cars wait switched off on the grid.
        if (auto* drive = cars[i]->getComponent<kits::TrafficCar>()) drive->setEnabled(true);
    }
}

void testtimer::update() {
    if (Input::getKeyDown(KeyCode::Escape)) Pause();
    // The count-up and the trophy run only between the finish and the payment; once levelcomp()
    // clears complete, the last values stay on the panel.
    if (complete) countUp();
    racing::showCountdown(*countGo, countdownText);
    paintBody();
    const int32_t laps = lapcounteron->lapcounter;
    lapcountertext->text = std::to_string(laps);
    if (laps >= kLaps) Finish->setActive(true);  // also when the count jumped past the last lap
    if (complete) showTrophy();
}

void testtimer::countUp() {
    // t reaches 1 after about highscoreanimlenght seconds: with a length of 2 and frames of 0.02 s
    // each step is 0.01, which takes 100 frames. A length of 0 cannot be divided by and goes to
    // the other branch.
    if (highscoreanimlenght > 0.0f)
        t = mathf::moveTowards(t, 1.0f, Time::deltaTime() / highscoreanimlenght);
    else
        t = 1.0f;  // no animation: the whole reward at once
    showCountUp();
}

void testtimer::showCountUp() {
    // t is a registered field and may start outside 0 to 1. Rounding down means the full amount
    // appears only at 1: with cash 500, t = 0.5 shows 250 and t = 0.999 shows 499.
    const float c = std::clamp(t, 0.0f, 1.0f);
    scoreautocounter->text = std::to_string(static_cast<int64_t>(std::floor(c * static_cast<float>(cash))));
    percision->text =
        std::to_string(static_cast<int64_t>(std::floor(c * static_cast<float>(precisionpoint))));
}

void testtimer::paintBody() {
    const int32_t truck = keys::truck.get();
    Material* paint = nullptr;
    // Both bounds matter: truck 4 needs five entries in body. A value outside them, or an empty
    // entry, leaves paint null and the car as it is.
    if (truck >= 0 && truck <= 4 && truck < static_cast<int32_t>(body.size())) paint = body[truck].get();
    if (!paint) {
        if (!paintLogged_)
            log("testtimer: no body paint for truck " + std::to_string(truck) + " (" +
                std::to_string(body.size()) + " paints); the scene's paint stays");
        paintLogged_ = true;
        return;
    }
    Ref<Renderer> renderer(carbody->getComponent<Renderer>());
    if (renderer->materials.empty())
        renderer->materials.push_back(paint);
    else
        renderer->materials[0] = paint;
}

void testtimer::showTrophy() {
    const int32_t p = position->positioncounter;
    if (p < 0 || p > 2) return;  // no trophy below third place
    if (p >= static_cast<int32_t>(torphy.size()) || !torphy[p]) {
        if (!trophyLogged_) log("testtimer.torphy: no trophy " + std::to_string(p));
        trophyLogged_ = true;
        return;
    }
    torphy[p]->setActive(true);
    // A rival may cross while the reward is still counting: the place then goes from 0 to 1, so
    // trophy 1 comes on and trophy 0 must go off.
    if (p >= 1 && torphy[p - 1]) torphy[p - 1]->setActive(false);
}

void testtimer::onTriggerEnter(Collider& race) {
    if (!race.compareTag("complete") || finished_) return;  // one finish per race
    // A finish line that knows the track's direction counts only a forward crossing.
    if (auto* line = race.gameObject().getComponent<CrossingLine>())
        if (!line->enters(gameObject())) return;
    finished_ = true;
    lvlcomp->setActive(true);
    complete = true;
    racing::unlockNextLevel();
    if (auto* ghost = GhostCar::find()) ghost->finished();
    invoke(&testtimer::levelcomp, kPayDelay);
    Time::setTimeScale(kFinishTimeScale);
    controls->setActive(false);
}

void testtimer::levelcomp() {
    if (!enabled() || paid_) return;  // paid once per race, also when called by name
    // When this is called by name before the line is reached, it also closes the finish, so a
    // later crossing cannot start a second count-up or unlock.
    finished_ = true;
    paid_ = true;
    racing::holdVehicle(*racecar, true);
    keys::cash.add(cash);
    // The count-up ends on the amount paid (summed frame times can fall a hair short of it).
    t = 1.0f;
    showCountUp();
    complete = false;
    AudioListener::setVolume(0.0f);
    if (auto* ghost = GhostCar::find()) ghost->paid();
}

void testtimer::Pause() {
    // Escape reaches this through update(). In a level race this controller is disabled and
    // ignores the call, and gameplan handles the pause.
    if (!enabled()) return;
    racing::pauseRace(*PausePanel, *controls, true);
}

void testtimer::resume() {
    if (!enabled()) return;
    racing::pauseRace(*PausePanel, *controls, false);
}

void testtimer::next() {
    if (!enabled()) return;
    // The finish has slowed time to kFinishTimeScale, so the normal rate is set before the menu
    // loads.
    Time::setTimeScale(1.0f);
    racing::leaveRace("MainMenu");
}

void testtimer::restart() {
    if (!enabled()) return;
    racing::leaveRace(SceneManager::activeSceneName());
    Time::setTimeScale(1.0f);
}

void testtimer::mainmenu() {
    if (!enabled()) return;
    racing::leaveRace("MainMenu");
}

}  // namespace game
