// The phone-side services the game uses: vibration, the screen-sleep timeout and quitting.
// Headless runs keep the state only; the live backend of the presentation layer reads it.
#pragma once

#include "engine/core/service.h"

namespace mt {

// Screen-sleep timeout values: seconds of inactivity, or one of these.
struct SleepTimeout {
    static constexpr int never = -1;          // the screen stays on
    static constexpr int systemSetting = -2;  // whatever the device is set to
};

class DeviceState : public Service {
public:
    void vibrate() { ++vibrations_; }
    // Vibrations requested since the world started.
    int vibrationCount() const { return vibrations_; }

    void setSleepTimeout(int timeout) { sleepTimeout_ = timeout; }
    int sleepTimeout() const { return sleepTimeout_; }

    // The game asked to end; whoever runs the world stops after the current frame.
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

private:
    int vibrations_ = 0;
    int sleepTimeout_ = SleepTimeout::systemSetting;
    bool quitRequested_ = false;
};

// Static facade over the current world's device. Without one, calls do nothing.
struct Device {
    static void vibrate();
    static int vibrationCount();
    static void setSleepTimeout(int timeout);
    static int sleepTimeout();
    static void quit();
    static bool quitRequested();
    static DeviceState* state();
};

}  // namespace mt
