/*
 * Converts touch phases to names and back, accepting "cancelled" as a second spelling when
 * reading.
 */
#include "engine/input/touch.h"

#include <array>

namespace mt {

namespace {
// Indexed by the enum's value, so the order must match TouchPhase.
constexpr std::array<std::string_view, 5> kPhaseNames = {"began", "moved", "stationary", "ended", "canceled"};
}

std::string_view touchPhaseName(TouchPhase p) { return kPhaseNames[static_cast<std::size_t>(p)]; }

std::optional<TouchPhase> touchPhaseFromName(std::string_view name) {
    for (std::size_t i = 0; i < kPhaseNames.size(); ++i)
        if (kPhaseNames[i] == name) return static_cast<TouchPhase>(i);
    if (name == "cancelled") return TouchPhase::Canceled;
    return std::nullopt;
}

}  // namespace mt
