// Game time, unscaled time and real time of the current world.
#pragma once

namespace mt {

struct TimeState {
    double time = 0;            // scaled game time since start
    double unscaledTime = 0;
    double realTime = 0;        // real seconds since start (the frame clock in headless runs)
    double fixedTime = 0;
    float deltaTime = 0;        // scaled, clamped to maxDeltaTime
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float maxDeltaTime = 0.333f;
    float timeScale = 1;
    long long frameCount = 0;
    bool inFixedStep = false;
};

// Static facade over the current world's clock.
struct Time {
    static float deltaTime();  // the fixed step inside fixed updates
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float time();  // the fixed time inside fixed updates
    static float unscaledTime();
    static float realtimeSinceStartup();
    static float timeScale();
    static void setTimeScale(float s);
    static long long frameCount();
};

}  // namespace mt
