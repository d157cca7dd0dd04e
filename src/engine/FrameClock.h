#pragma once
// FrameClock: a world's time. Each frame advances it by the real time that passed (capped at the
// maximum frame time, scaled by the time scale); the physics steps of the frame come from an
// accumulator of game time, at the fixed step, while deltaTime reads the fixed step.
#include <algorithm>
#include <vector>

#include "platform/core/Time.h"

namespace engine {

class FrameClock {
  public:
    const platform::TimeState& state() const { return time_; }
    // Frame step 2: `dt` seconds of real time passed (finite and not negative).
    void advance(float dt);
    // Runs `step` once for every fixed step due in this frame (none while the time scale is 0).
    template <class F>
    void fixedSteps(F&& step) {
        if (time_.timeScale <= 0.0f || time_.fixedDeltaTime <= 0.0f) return;
        accumulator_ = std::min(accumulator_ + time_.deltaTime, static_cast<double>(time_.maximumDeltaTime));
        const float frameDelta = time_.deltaTime;
        // A small tolerance keeps 0.02 s frames from skipping steps through rounding.
        while (accumulator_ + 1e-7 >= time_.fixedDeltaTime) {
            accumulator_ -= time_.fixedDeltaTime;
            time_.inFixedStep = true;
            time_.deltaTime = time_.fixedDeltaTime;
            step();
            ++time_.physicsSteps;
            time_.inFixedStep = false;
            time_.deltaTime = frameDelta;
        }
        if (accumulator_ < 0.0) accumulator_ = 0.0;
    }
    // Refused with one log line when not finite or below 0.
    void setTimeScale(float scale);
    // Refused with one log line when not finite or not above 0.
    void setFixedDeltaTime(float seconds);

    // The whole clock (time, the fixed-step accumulator, the recent frame times): a recording keeps
    // it where it starts and its replay puts it back.
    struct Saved {
        platform::TimeState time;
        double accumulator = 0.0;
        std::vector<float> recentDeltas;
    };
    Saved save() const { return {time_, accumulator_, recentDeltas_}; }
    void restore(const Saved& s) {
        time_ = s.time;
        accumulator_ = s.accumulator;
        recentDeltas_ = s.recentDeltas;
    }

  private:
    platform::TimeState time_;
    double accumulator_ = 0.0;
    std::vector<float> recentDeltas_;
};

}  // namespace engine
