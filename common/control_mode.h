// How the player steers the bike; stored as an integer under the "ControlMode" preference.
#pragma once

namespace mt {

enum class ControlMode : int {
    simple = 1,  // keyboard axes
    touch = 2,   // on-screen handle controls
    tilt = 3,    // device tilt
};

}  // namespace mt
