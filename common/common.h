// common — game-wide constants shared by the game's components.
#pragma once

#include "common/control_mode.h"  // ControlMode: simple, touch, tilt
#include "common/pref_keys.h"     // prefkey::…: the preference keys, levelKey(n)
#include "common/scene_names.h"   // scenename::…: scene names and list positions
