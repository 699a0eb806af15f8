// The bike's handling sheet on the proving ground: the whole bike, headless, driven by the game's
// input scripts. Each test prints its figure ("handling: …"), which bench/README.md records.
#include <cstdio>

#include "bike_world.h"

namespace mt::biketest {
namespace {

class Handling : public ProvingGround {
protected:
    void figure(const char* what, float value) {
        std::printf("handling: %s = %.2f\n", what, value);
        RecordProperty(what, std::to_string(value));
    }
    float upDot() const { return glm::dot(bike->transform().up(), Vec3(0, 1, 0)); }
    float heading() const {
        const Vec3 f = bike->transform().forward();
        return std::atan2(f.x, f.z) * kRad2Deg;
    }
    // Full throttle from rest until `speed`; false when it is not reached within `limit` seconds.
    bool throttleTo(float speed, float limit = 20) {
        play("proving_full_throttle");
        return runUntil([&] { return bike->speed >= speed; }, limit) >= 0;
    }
};

TEST_F(Handling, AtRestItSettlesWithinASecondAndStaysPut) {
    // Settled: the body moves less than a millimetre per frame from then on.
    float settledAt = 0;
    Vec3 last = position();
    for (int i = 0; i < 60; ++i) {
        frames(1);
        if (glm::length(position() - last) > 0.001f) settledAt = world.time().time;
        last = position();
    }
    figure("rest settle seconds", settledAt);
    EXPECT_LT(settledAt, 1.0f);
    const Vec3 start = position();
    seconds(10);
    const float drift = glm::length(position() - start);
    figure("rest drift metres in 10 s", drift);
    EXPECT_LT(drift, 0.05f);
    EXPECT_TRUE(upright());
    EXPECT_TRUE(wheel(0).isGrounded() && wheel(1).isGrounded());
}

TEST_F(Handling, FullThrottleReaches60In3To10SecondsShiftingUp) {
    seconds(1);
    play("proving_full_throttle");
    std::vector<int> gears{bike->currentGear};
    const float t = runUntil(
        [&] {
            if (bike->currentGear != gears.back()) gears.push_back(bike->currentGear);
            return bike->speed >= 60;
        },
        20);
    figure("seconds to speed 60", t);
    EXPECT_GE(t, 3);
    EXPECT_LE(t, 10);
    // Reverse at rest, then one gear up at a time.
    ASSERT_GE(gears.size(), 4u);
    for (std::size_t i = 0; i < gears.size(); ++i) EXPECT_EQ(gears[i], static_cast<int>(i));
    EXPECT_TRUE(upright());
}

TEST_F(Handling, TopSpeedOnTheStraight) {
    seconds(1);
    play("proving_full_throttle");
    float top = 0;
    runUntil(
        [&] {
            top = std::max(top, bike->speed);
            return position().z > 2350;  // the straight ends at 2450
        },
        60);
    figure("top speed", top);
    EXPECT_GE(top, 120);
    EXPECT_LE(top, 220);
    EXPECT_EQ(bike->currentGear, 5);
    EXPECT_NEAR(position().x, 0, 1.0f);  // straight on, no steering
    EXPECT_TRUE(upright());
}

TEST_F(Handling, HoldingBackFrom60StopsWithin60Metres) {
    seconds(1);
    ASSERT_TRUE(throttleTo(60));
    play("proving_hold_back");
    const Vec3 from = position();
    const float t = runUntil([&] { return bike->speed < 1; }, 20);
    ASSERT_GE(t, 0);
    const float distance = glm::length(position() - from);
    figure("stopping distance from 60, metres", distance);
    figure("stopping time from 60, seconds", t);
    EXPECT_LT(distance, 60);
    EXPECT_TRUE(upright());
}

TEST_F(Handling, AFullSteerAt40TurnsWithoutFalling) {
    seconds(1);
    ASSERT_TRUE(throttleTo(40));
    const float start = heading();
    play("proving_full_steer");
    float turned = 0, lowest = 1, previous = start;
    for (int i = 0; i < 180; ++i) {
        frames(1);
        turned += deltaAngle(previous, heading());
        previous = heading();
        lowest = std::min(lowest, upDot());
    }
    figure("heading change in 3 s of full steer from 40, degrees", turned);
    figure("lowest up-axis cosine while turning", lowest);
    EXPECT_GT(turned, 90);  // steering right turns right
    EXPECT_GT(lowest, std::cos(45 * kDeg2Rad));
    EXPECT_TRUE(wheel(0).isGrounded() && wheel(1).isGrounded());
    EXPECT_LT(bike->MotorRotation, -10);  // and leans into the curve
}

// The ground's height under a point: the ramp's height field where it lies, else the flat ground.
float groundHeight(const HeightFieldCollider& ramp, const Vec3& p) {
    const Vec3 local = p - ramp.transform().position();
    if (local.x < 0 || local.x > ramp.size.x || local.z < 0 || local.z > ramp.size.z) return 0;
    const float row = local.z / ramp.size.z * static_cast<float>(ramp.samplesZ - 1);
    const int r = std::min(static_cast<int>(row), ramp.samplesZ - 2);
    const float f = row - static_cast<float>(r);
    const float h0 = ramp.heights[r * ramp.samplesX], h1 = ramp.heights[(r + 1) * ramp.samplesX];
    return (h0 + (h1 - h0) * f) * ramp.size.y;
}

TEST_F(Handling, TheRampAt50GivesAirAndALandingOnTheWheels) {
    // The ramp rises 2 m over 8 m from its foot at the object's origin to the lip, then falls away
    // over 16 m as a landing slope; 4 m wide.
    const auto& ramp = *world.find("Ramp")->getComponent<HeightFieldCollider>();
    const Vec3 foot = ramp.transform().position();
    const float lip = foot.z + 8;
    moveBikeTo({foot.x + 2, 0.98f, foot.z - 65});
    seconds(1);
    play("proving_full_throttle");
    ASSERT_GE(runUntil([&] { return position().z >= foot.z - 1.5f; }, 20), 0);
    const float entry = bike->speed;
    figure("ramp entry speed", entry);
    EXPECT_NEAR(entry, 50, 5);

    float air = 0, longest = 0, lowestMount = 10, lowestWheel = 10;
    bool landed = false;
    for (int i = 0; i < 180; ++i) {
        frames(1);
        const bool flying = !wheel(0).isGrounded() && !wheel(1).isGrounded();
        if (flying) {
            air += kFrame;
            longest = std::max(longest, air);
        } else if (longest > 0) {
            landed = true;
        }
        if (position().z < lip) continue;
        for (int w = 0; w < 2; ++w) {
            const Vec3 mount = wheel(w).transform().position();
            lowestMount = std::min(lowestMount, mount.y - groundHeight(ramp, mount));
            const Vec3 visual = bike->wheels[w].wheel->position();
            lowestWheel = std::min(lowestWheel, visual.y - groundHeight(ramp, visual));
        }
    }
    figure("ramp seconds with both wheels in the air", longest);
    figure("ramp lowest wheel mount above the ground after the lip", lowestMount);
    figure("ramp lowest visual wheel centre above the ground after the lip", lowestWheel);
    EXPECT_GT(longest, 0.3f);
    EXPECT_TRUE(landed);
    // No wheel sinks through the ground: each keeps its mount above it, so its cast still finds
    // the ground, and both wheels stand on it afterwards.
    EXPECT_GT(lowestMount, 0);
    EXPECT_TRUE(wheel(0).isGrounded() && wheel(1).isGrounded());
    EXPECT_TRUE(upright());
    for (auto& w : bike->wheels) EXPECT_NEAR(w.wheel->position().y, 0.3f, 0.05f);
}

TEST_F(Handling, BackHeldAtStandstillRollsBackwards) {
    seconds(1);
    play("proving_hold_back");
    const Vec3 from = position();
    seconds(3);
    const float back = from.z - position().z;
    figure("metres backwards in 3 s of back held", back);
    EXPECT_GT(back, 1);
    EXPECT_EQ(bike->currentGear, 0);
    EXPECT_TRUE(bike->Backward);
    EXPECT_LE(bike->speed, 60);  // the backward limit
    EXPECT_TRUE(upright());
}

TEST_F(Handling, BoostAt60LiftsTheWheelieAndDrainsAt20PerSecond) {
    seconds(1);
    ASSERT_TRUE(throttleTo(60));
    ASSERT_GE(bike->currentGear, 2);
    const float reserve = bike->powerShift;
    play("proving_boost");
    float wheelie = 0;
    frames(60);
    wheelie = bike->Wheelie;
    const float drained = reserve - bike->powerShift;
    figure("boost reserve drained in 1 s", drained);
    figure("wheelie after 1 s of boost, degrees", wheelie);
    EXPECT_NEAR(drained, 20, 0.5f);
    EXPECT_GT(wheelie, 10);
    EXPECT_TRUE(bike->shifting);
    EXPECT_TRUE(upright());
    EXPECT_TRUE(wheel(1).isGrounded());
}

}  // namespace
}  // namespace mt::biketest
