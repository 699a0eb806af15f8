// Easing curves: keyframes with in and out tangents, evaluated at any time.
//
// Between two keys the curve is the cubic Hermite spline through their values with the out
// tangent of the first and the in tangent of the second (slopes in value per unit of time).
// Before the first key and after the last the curve holds that key's value.
#pragma once

#include <vector>

namespace mt {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class EasingCurve {
public:
    std::vector<Keyframe> keys;  // in time order

    EasingCurve() = default;
    explicit EasingCurve(std::vector<Keyframe> k) : keys(std::move(k)) {}

    // A straight line from (t0, v0) to (t1, v1).
    static EasingCurve linear(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);
    // Slow at both ends, flat tangents at both keys.
    static EasingCurve easeInOut(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);

    // 0 for a curve without keys.
    float evaluate(float time) const;
    // Inserts in time order; returns the key's index.
    int addKey(const Keyframe& k);
};

}  // namespace mt
