// engine/platform — what the game needs of the machine it runs on.
#pragma once

#include "engine/platform/device.h"       // DeviceState, Device: vibration, screen sleep, quit
#include "engine/platform/prefs_store.h"  // PrefsStore, Prefs: the persistent preferences
#include "engine/platform/user_paths.h"   // userDataDir, defaultPrefsPath
