/*
 * Evaluates a curve through time-sorted keys by cubic Hermite interpolation, holding the end
 * values outside them; the makers build two-key curves, and addKey keeps the order evaluate
 * searches by.
 */
#include "engine/ui/easing_curve.h"

#include <algorithm>

namespace mt {

EasingCurve EasingCurve::linear(float t0, float v0, float t1, float v1) {
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return EasingCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

EasingCurve EasingCurve::easeInOut(float t0, float v0, float t1, float v1) {
    return EasingCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

float EasingCurve::evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // t lies strictly between the end times here, so next has a key before it.
    auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Tangents are slopes per time unit, so dt scales them to the segment.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

int EasingCurve::addKey(const Keyframe& k) {
    // A key with an existing time goes after it.
    auto at = std::upper_bound(keys.begin(), keys.end(), k.time, [](float x, const Keyframe& e) { return x < e.time; });
    return static_cast<int>(keys.insert(at, k) - keys.begin());
}

}  // namespace mt
