/*
 * Checks that the static Device calls reach the DeviceState service of the current world, and do
 * nothing or answer with defaults while there is none.
 */
#include "engine/platform/device.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"

using namespace mt;

TEST(Device, FacadeDrivesTheCurrentWorldsDevice) {
    Device::vibrate();  // no world: nothing happens
    EXPECT_EQ(Device::vibrationCount(), 0);
    EXPECT_FALSE(Device::quitRequested());

    World w;
    auto& device = w.addService<DeviceState>();
    CurrentWorld current(w);
    EXPECT_EQ(Device::sleepTimeout(), SleepTimeout::systemSetting);
    Device::setSleepTimeout(SleepTimeout::never);
    Device::vibrate();
    Device::vibrate();
    // Two, not three: the call made before the world existed was not saved up for it.
    EXPECT_EQ(device.vibrationCount(), 2);
    EXPECT_EQ(device.sleepTimeout(), SleepTimeout::never);
    EXPECT_FALSE(device.quitRequested());
    Device::quit();
    EXPECT_TRUE(Device::quitRequested());
}
