/*
 * Grip over |slip| comes in pieces: a parabola up to the extremum, a smoothstep down to the
 * asymptote, then flat.
 */
#include "engine/physics/wheel_friction_curve.h"

#include <algorithm>
#include <cmath>

namespace mt {

float WheelFrictionCurve::evaluate(float slip) const {
    const float s = std::fabs(slip);
    const float es = std::max(extremumSlip, 1e-6f);
    float v;
    if (s <= es) {
        const float u = s / es;
        // With the default curve, slip 0.5 gives u = 0.5 and a coefficient of 0.75.
        v = extremumValue * (2 * u - u * u);
    } else if (asymptoteSlip <= es) {
        // Taken first, so that the division below never meets a zero span.
        v = extremumValue;
    } else if (s >= asymptoteSlip) {
        v = asymptoteValue;
    } else {
        const float t = (s - es) / (asymptoteSlip - es);
        v = extremumValue + (asymptoteValue - extremumValue) * t * t * (3 - 2 * t);
    }
    return v * stiffness;
}

float WheelFrictionCurve::peak() const {
    const float tail = asymptoteSlip > extremumSlip ? asymptoteValue : extremumValue;
    return std::max({extremumValue, tail, 0.0f}) * stiffness;
}

}  // namespace mt
