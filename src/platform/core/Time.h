#pragma once
// Frame time as game code reads it. All values are owned by the running world.
#include <cstdint>

namespace platform {

struct TimeState {
    double time = 0.0;          // game time, seconds, advanced by deltaTime
    double unscaledTime = 0.0;  // advanced by unscaledDeltaTime
    float deltaTime = 0.0f;     // unscaledDeltaTime x timeScale; fixedDeltaTime inside physics steps
    float unscaledDeltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;  // moving average of deltaTime over the last frames
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
    uint64_t frameCount = 0;
    uint64_t physicsSteps = 0;  // physics steps run so far
    bool inFixedStep = false;
};

class Time {
  public:
    static float time();
    static float unscaledTime();
    static float deltaTime();
    static float unscaledDeltaTime();
    static float smoothDeltaTime();
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float seconds);
    static float timeScale();
    static void setTimeScale(float scale);
    static uint64_t frameCount();
};

}  // namespace platform
