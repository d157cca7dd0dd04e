/*
 * Moves a world's time on by one frame and guards its two settings; advance has to run before the
 * frame's fixedSteps, which adds the deltaTime left here to its accumulator.
 */
#include "engine/FrameClock.h"

#include <cmath>
#include <string>

#include "platform/core/Log.h"

namespace engine {

void FrameClock::advance(float dt) {
    // With a maximum of 0.1, a dt of 0.5 counts as 0.1; at time scale 0.5 deltaTime is then 0.05.
    time_.unscaledDeltaTime = std::min(dt, time_.maximumDeltaTime);
    time_.deltaTime = time_.unscaledDeltaTime * time_.timeScale;
    recentDeltas_.push_back(time_.deltaTime);
    // The window is eight frames, so smoothDeltaTime is a mean of at most eight.
    if (recentDeltas_.size() > 8) recentDeltas_.erase(recentDeltas_.begin());
    float sum = 0.0f;
    for (float d : recentDeltas_) sum += d;
    time_.smoothDeltaTime = sum / static_cast<float>(recentDeltas_.size());
    time_.time += time_.deltaTime;
    time_.unscaledTime += time_.unscaledDeltaTime;
    ++time_.frameCount;
}

void FrameClock::setTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0.0f) {
        platform::log("timeScale: refused " + std::to_string(scale) + " (must be 0 or more)");
        return;
    }
    time_.timeScale = scale;
}

void FrameClock::setFixedDeltaTime(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0f) {
        platform::log("fixedDeltaTime: refused " + std::to_string(seconds) + " (must be above 0)");
        return;
    }
    time_.fixedDeltaTime = seconds;
}

}  // namespace engine
