/*
 * Runs a countdown from LevelTime to its last second, then reports the loss to GameManager.
 * OneTime is the latch for the run: start() sets it, and a decided run or the loss clears it,
 * after which the time no longer falls.
 */
#include "game/racing/Timer.h"

#include <algorithm>
#include <cmath>

#include "game/flow/GameManager.h"
#include "game/racing/RaceCommon.h"
#include "platform/core/Time.h"

namespace game {

using namespace platform;

void Timer::reflect(Reflect<Timer>& r) {
    r.field("LevelTime", &Timer::LevelTime)
        .field("timer", &Timer::timer)
        .field("OneTime", &Timer::OneTime)
        .field("myText", &Timer::myText)
        .field("min", &Timer::min)
        .field("sec", &Timer::sec)
        .op("StartTimer", &Timer::StartTimer)
        .statics("start", &Timer::start_, false);
}

std::string Timer::clockText(float seconds) {
    const float shown = std::max(0.0f, seconds);
    const auto minutes = static_cast<int64_t>(std::floor(shown / 60.0f));
    const auto rest = static_cast<int64_t>(std::floor(std::fmod(shown, 60.0f)));
    return racing::twoDigits(minutes) + ":" + racing::twoDigits(rest);
}

void Timer::start() {
    start_ = true;
    min = sec = 0.0f;
    OneTime = true;
    timer = LevelTime;
    myText = getComponent<Text>();
}

void Timer::update() {
    min = timer / 60.0f;
    sec = std::fmod(timer, 60.0f);
    myText->text = clockText(timer);
    if (!OneTime) return;
    if (GameManager::runDecided()) {
        OneTime = false;  // the clock stands still on a decided run
        return;
    }
    if (start_) timer = std::max(0.0f, timer - Time::deltaTime());
    // A step from 1.01 to 0.99 loses here. The label drops fractions and was written before the
    // step, so it reads "00:01" until the next frame shows "00:00".
    if (timer <= 1.0f) {
        GameManager::lose("clock");
        OneTime = false;
    }
}

void Timer::StartTimer() {
    start_ = true;
}

}  // namespace game
