/*
 * Forwards each static call to the device state of whichever world is current, looked up afresh
 * every time, so no pointer outlives its world. Without a state, queries answer as an untouched
 * device would: no vibrations, system timeout, no quit.
 */
#include "engine/platform/device.h"

#include "engine/core/world.h"

namespace mt {

DeviceState* Device::state() {
    World* w = World::current();
    return w ? w->service<DeviceState>() : nullptr;
}

void Device::vibrate() {
    if (DeviceState* d = state()) d->vibrate();
}
int Device::vibrationCount() {
    DeviceState* d = state();
    return d ? d->vibrationCount() : 0;
}
void Device::setSleepTimeout(int timeout) {
    if (DeviceState* d = state()) d->setSleepTimeout(timeout);
}
int Device::sleepTimeout() {
    DeviceState* d = state();
    return d ? d->sleepTimeout() : SleepTimeout::systemSetting;
}
void Device::quit() {
    if (DeviceState* d = state()) d->requestQuit();
}
bool Device::quitRequested() {
    DeviceState* d = state();
    return d && d->quitRequested();
}

}  // namespace mt
