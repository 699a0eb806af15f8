// The ranges in which the physics values a scene sets keep the simulation sound. Beyond them
// Bullet's arithmetic overflows and a body turns into NaN within a step, so a scene asking for
// more is refused when it loads, naming the field.
#pragma once

#include <optional>
#include <sstream>
#include <string>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace mt::physics_limits {

constexpr float kMinMass = 1e-3f;  // kilograms: a pebble
constexpr float kMaxMass = 1e6f;   // a loaded train wagon
constexpr float kMaxLength = 1e4f;  // metres, for sizes, radii and offsets: ten kilometres
constexpr float kMaxRate = 1e4f;    // drags, angular speeds

inline std::string shown(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// The first value outside lo … hi (NaN included), as a ConfigError for `field`.
inline std::optional<ConfigError> range(const char* field, float v, float lo, float hi) {
    if (v >= lo && v <= hi) return std::nullopt;
    return ConfigError{field, "must be from " + shown(lo) + " to " + shown(hi) + ", not " + shown(v)};
}
inline std::optional<ConfigError> range(const char* field, const Vec3& v, float lo, float hi) {
    for (int i = 0; i < 3; ++i)
        if (auto e = range(field, v[i], lo, hi)) return e;
    return std::nullopt;
}

}  // namespace mt::physics_limits
