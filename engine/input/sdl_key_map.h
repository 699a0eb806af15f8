// SDL's keycodes as the game's keys.
#pragma once

#include <cstdint>

#include "engine/input/key.h"

namespace mt {

// Key::None for keys the game has no name for. The phone's back key (AC_BACK) is Escape.
Key keyFromSdlKeycode(std::int32_t keycode);

}  // namespace mt
