// How much grip a tyre gives at a given slip.
//
// The curve maps |slip| (m/s) to a friction coefficient: from 0 it rises along a parabola to the
// extremum point (extremumSlip, extremumValue), where its tangent is flat, then eases (smoothstep)
// to the asymptote point (asymptoteSlip, asymptoteValue) and stays flat beyond it. The result is
// multiplied by `stiffness`. The parabola starts with slope 2·extremumValue/extremumSlip, so even
// a tiny slip meets some grip. A curve whose asymptote slip is not beyond its extremum slip is
// flat at the extremum value from the extremum on.
#pragma once

namespace mt {

struct WheelFrictionCurve {
    float extremumSlip = 1.0f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;

    // The coefficient at this slip, stiffness included.
    float evaluate(float slip) const;
    // The largest coefficient anywhere on the curve, stiffness included.
    float peak() const;
};

}  // namespace mt
