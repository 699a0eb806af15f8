/*
 * Answers static time queries from the clock of the current world, looked up afresh on each call.
 * Without a current world the queries return the values of a default TimeState, such as a fixed
 * step of 0.02, and setting the scale does nothing.
 */
#include "engine/core/time.h"

#include "engine/core/world.h"

namespace mt {

namespace {
const TimeState& now() {
    static const TimeState none;
    World* w = World::current();
    return w ? w->time() : none;
}
}  // namespace

float Time::deltaTime() {
    const TimeState& t = now();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() { return now().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return now().fixedDeltaTime; }
float Time::time() {
    const TimeState& t = now();
    return static_cast<float>(t.inFixedStep ? t.fixedTime : t.time);
}
float Time::unscaledTime() { return static_cast<float>(now().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(now().realTime); }
float Time::timeScale() { return now().timeScale; }
// Negative scales become 0, so game time can stop but not run backwards.
void Time::setTimeScale(float s) {
    if (World* w = World::current()) w->time().timeScale = s < 0 ? 0 : s;
}
long long Time::frameCount() { return now().frameCount; }

}  // namespace mt
