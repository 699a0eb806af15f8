// The tunnel piece of the track builder: walls and a roof over a stretch of ground, lamps along
// the walls, and the darkening stretch inside. Internal to the track builder.
#pragma once

#include <optional>

#include "engine/core/component.h"
#include "game/level_track.h"
#include "game/level_track_parts.h"

namespace track {

// A seated rider's head is below 2 m; the roof leaves room above it.
inline constexpr float kMinClearance = 2.5f;

// The first value of a tunnel's darkness that cannot work, as "dark.<field>".
std::optional<mt::ConfigError> darkFault(const TrackDark& dark);

// Builds the tunnel on the ground slab `base` of a piece `width` wide; the slab is `thickness`
// deep with its top at the track's level.
void tunnelOver(const Parts& parts, mt::GameObject& base, const TrackPiece& p, float width, float thickness);

}  // namespace track
