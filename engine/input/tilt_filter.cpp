/*
 * Smooths tilt samples and turns their offset from the neutral into steering.
 */
#include "engine/input/tilt_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mt {

void TiltFilter::update(float x, float dt) {
    // A NaN let in here would stay in the running value for good.
    if (!std::isfinite(x)) return;
    if (!started_) {
        filtered_ = x;
        started_ = true;
        return;
    }
    if (!(dt > 0)) return;
    // At 60 samples a second, rc is about 0.106 s and each sample closes about 14 % of the gap.
    const float rc = 1.0f / (2.0f * std::numbers::pi_v<float> * kCutoffHz);
    filtered_ += (x - filtered_) * (dt / (rc + dt));
}

float TiltFilter::steer(float sensitivity) const {
    if (!std::isfinite(sensitivity)) sensitivity = 1;
    sensitivity = std::clamp(sensitivity, kMinSensitivity, kMaxSensitivity);
    const float d = filtered_ - neutral_;
    const float beyond = std::max(0.0f, std::fabs(d) - kDeadZone);
    return std::clamp(std::copysign(beyond * sensitivity, d), -1.0f, 1.0f);
}

}  // namespace mt
