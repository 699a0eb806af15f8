// Steering from the device's tilt that a player can trust: the sideways acceleration (x, in g)
// passes a first-order low-pass filter with a cut-off of 1.5 Hz, so hand tremor and engine
// buzz (tens of hertz) are damped twentyfold and more while a deliberate tilt settles within
// about a third of a second; the neutral is the filtered reading at the last calibration (the
// way the phone was held when the player pressed 开始); a dead zone of 0.05 g around it reads as
// straight ahead; beyond it the tilt is scaled by the sensitivity (0.25 … 4, 1 by default) and
// clamped to the −1 … 1 the bike's steering expects.
#pragma once

namespace mt {

class TiltFilter {
public:
    static constexpr float kCutoffHz = 1.5f;
    static constexpr float kDeadZone = 0.05f;
    static constexpr float kMinSensitivity = 0.25f;
    static constexpr float kMaxSensitivity = 4.0f;

    // One sample of the sideways acceleration taken `dt` seconds after the last one. The first
    // sample starts the filter at its value.
    void update(float x, float dt);
    // The current (filtered) reading becomes straight ahead.
    void calibrate() { neutral_ = filtered_; }
    // The steering the tilt asks for, −1 … 1, at the given sensitivity (out of range: clamped).
    float steer(float sensitivity = 1.0f) const;

    float filtered() const { return filtered_; }
    float neutral() const { return neutral_; }

private:
    float filtered_ = 0;
    float neutral_ = 0;
    bool started_ = false;
};

}  // namespace mt
