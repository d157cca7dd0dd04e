/*
 * Adds each frame's time to a counter that start sets to zero, and writes it to the label as
 * minutes and seconds.
 */
#include "game/racing/setTimerText.h"

#include <cmath>

#include "game/racing/RaceCommon.h"
#include "platform/core/Time.h"

namespace game {

using namespace platform;

void setTimerText::reflect(Reflect<setTimerText>& r) {
    r.field("myText", &setTimerText::myText)
        .field("timer", &setTimerText::timer)
        .field("minutes", &setTimerText::minutes)
        .field("seconds", &setTimerText::seconds);
}

void setTimerText::start() {
    myText = getComponent<Text>();
    timer = 0.0f;
}

void setTimerText::update() {
    timer += Time::deltaTime();
    // Both parts come from the same total: 125.9 gives 2 minutes and 5.9 seconds, floored to
    // 02:05.
    minutes = std::floor(timer / 60.0f);
    seconds = std::fmod(timer, 60.0f);
    myText->text = racing::twoDigits(static_cast<int64_t>(minutes)) + ":" +
                   racing::twoDigits(static_cast<int64_t>(std::floor(seconds)));
}

}  // namespace game
