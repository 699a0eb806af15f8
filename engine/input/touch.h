// One finger on the screen (the mouse is touch 0). Positions are screen pixels, see screen.h.
#pragma once

#include <optional>
#include <string_view>

#include "engine/math/math.h"

namespace mt {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0, 0};
    Vec2 deltaPosition{0, 0};  // since the previous frame
};

// "began", "moved", "stationary", "ended", "canceled".
std::string_view touchPhaseName(TouchPhase p);
std::optional<TouchPhase> touchPhaseFromName(std::string_view name);

}  // namespace mt
