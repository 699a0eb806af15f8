// Tilt steering a player can trust: tremor on a steady tilt barely moves the bike's steering, the
// way the phone is held at calibration reads as straight ahead, small tilts are no steering, big
// ones are clamped, and the sensitivity scales what lies between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/input/tilt_filter.h"
#include "engine/math/math.h"

using mt::TiltFilter;

namespace {

constexpr float kStep = 0.02f;  // the physics step

// The bike's steering in tilt mode: it follows the tilt by at most 0.1 per step.
struct Steering {
    TiltFilter tilt;
    float steer = 0;
    void step(float x, float sensitivity = 1) {
        tilt.update(x, kStep);
        steer = mt::moveTowards(steer, tilt.steer(sensitivity), 0.1f);
    }
};

}  // namespace

TEST(TiltFilter, TremorOnASteadyTiltMovesTheSteeringByLessThanAFiftieth) {
    // A 20 Hz tremor of 0.2 g, in whichever phase it meets the physics steps.
    for (float phase : {0.0f, 0.25f, 0.5f}) {
        SCOPED_TRACE(phase);
        Steering s;
        for (int i = 0; i < 100; ++i) s.step(0.3f);  // held at 0.3 g for 2 s
        const float settled = s.steer;
        EXPECT_NEAR(settled, 0.25f, 0.01f);
        float lo = settled, hi = settled;
        for (int i = 0; i < 250; ++i) {
            s.step(0.3f + 0.2f * std::sin(2 * std::numbers::pi_v<float> * (20 * i * kStep + phase)));
            lo = std::min(lo, s.steer);
            hi = std::max(hi, s.steer);
        }
        EXPECT_LT(hi - settled, 0.05f);
        EXPECT_LT(settled - lo, 0.05f);
    }
}

TEST(TiltFilter, CalibrationMakesTheHeldAngleStraightAhead) {
    Steering s;
    for (int i = 0; i < 150; ++i) s.step(0.45f);  // a phone held tilted at 0.45 g
    ASSERT_GT(s.steer, 0.3f);
    s.tilt.calibrate();
    for (int i = 0; i < 50; ++i) s.step(0.45f);
    EXPECT_EQ(s.steer, 0.0f);
    // Tilting on from there steers by the difference, either way.
    for (int i = 0; i < 150; ++i) s.step(0.75f);
    EXPECT_NEAR(s.steer, 0.25f, 0.01f);
    for (int i = 0; i < 150; ++i) s.step(0.15f);
    EXPECT_NEAR(s.steer, -0.25f, 0.01f);
}

TEST(TiltFilter, DeadZoneClampAndSensitivity) {
    const struct {
        float tilt, sensitivity, steer;
    } cases[] = {
        {0.04f, 1, 0},     {-0.04f, 1, 0},     // inside the dead zone
        {0.55f, 1, 0.5f},  {-0.55f, 1, -0.5f},  // beyond it, less the zone
        {0.55f, 2, 1},     {0.30f, 2, 0.5f},    // more sensitive
        {0.55f, 0.5f, 0.25f},                   // less sensitive
        {3.0f, 1, 1},      {-3.0f, 1, -1},      // clamped to what the bike expects
        {0.30f, 100, 1},   {0.30f, 0, 0.0625f}, // sensitivity clamped to 0.25 … 4
        {0.30f, NAN, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tilt " << c.tilt << " sensitivity " << c.sensitivity);
        TiltFilter f;
        f.update(c.tilt, kStep);
        EXPECT_NEAR(f.steer(c.sensitivity), c.steer, 1e-5f);
    }
}

TEST(TiltFilter, ANonFiniteReadingIsIgnored) {
    TiltFilter f;
    f.update(0.3f, kStep);
    f.update(NAN, kStep);
    f.update(INFINITY, kStep);
    EXPECT_FLOAT_EQ(f.filtered(), 0.3f);
}
