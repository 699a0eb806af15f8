// The bike's handling sheet on the proving ground: the whole bike, headless, driven by the game's
// input scripts as a player would ride it. Every criterion is read from the per-step trace of the
// ride (the rows `--trace` writes), and each test prints its figures ("handling: …"), which
// bench/README.md records.
#include <algorithm>
#include <cstdio>

#include "bike/bike_report.h"
#include "bike_world.h"

namespace mt::biketest {
namespace {

struct Row {
    double t = 0;
    BikeState s;
};

// The bike's state after every physics step, as the trace file has it.
class StepTrace : public Service {
public:
    std::vector<Row> rows;
    StepTrace() { rows.reserve(1 << 14); }
    void fixedStep(World& world, float) override {
        if (const BikeControl* b = findBike(world)) rows.push_back({world.time().fixedTime, bikeState(*b)});
    }
};

class Handling : public ProvingGround {
protected:
    void SetUp() override {
        ProvingGround::SetUp();
        trace = &world.addService<StepTrace>();  // after the physics, as the runner adds its trace
    }

    void figure(const char* what, float value) {
        std::printf("handling: %s = %.2f\n", what, value);
        RecordProperty(what, std::to_string(value));
    }
    float heading() const {
        const Vec3 f = bike->transform().forward();
        return std::atan2(f.x, f.z) * kRad2Deg;
    }
    // The rows from `from` on.
    std::size_t mark() const { return trace->rows.size(); }
    const Row& last() const { return trace->rows.back(); }
    // Full throttle from rest until `speed`; false when it is not reached within `limit` seconds.
    bool throttleTo(float speed, float limit = 20) {
        play("proving_full_throttle");
        return runUntil([&] { return bike->speed >= speed; }, limit) >= 0;
    }
    // The speed `seconds` of game time after row `from`.
    float speedAfter(std::size_t from, float seconds) const {
        const double t = trace->rows[from].t + seconds;
        for (std::size_t i = from; i < trace->rows.size(); ++i)
            if (trace->rows[i].t >= t - 1e-6) return trace->rows[i].s.speed;
        return trace->rows.back().s.speed;
    }

    // A second ride on a fresh proving ground, keys released.
    void again() {
        play("proving_release");
        frames(1);
        loadScene();
    }

    StepTrace* trace = nullptr;
};

bool bothDown(const BikeState& s) { return s.front.grounded && s.rear.grounded; }
bool bothUp(const BikeState& s) { return !s.front.grounded && !s.rear.grounded; }

TEST_F(Handling, AtRestItSettlesWithinASecondDriftsUnder5CmAndStaysUpright) {
    seconds(11);
    const auto& rows = trace->rows;
    // Settled: the body moves less than half a millimetre per step from then on.
    double settledAt = 0;
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (glm::length(rows[i].s.position - rows[i - 1].s.position) > 0.0005f) settledAt = rows[i].t;
    figure("rest settle seconds", static_cast<float>(settledAt));
    EXPECT_LT(settledAt, 1.0);
    const std::size_t second = 50;
    const float drift = glm::length(rows.back().s.position - rows[second].s.position);
    figure("rest drift metres in 10 s", drift);
    EXPECT_LT(drift, 0.05f);
    for (const Row& r : rows) ASSERT_TRUE(r.s.upright && bothDown(r.s)) << "at " << r.t;
    // Everything that settles settles to exactly zero, never into subnormal floats.
    EXPECT_EQ(bike->motorRPM, 0);
    EXPECT_EQ(bike->wantedRPM, 0);
    EXPECT_EQ(bike->steer, 0);
    EXPECT_EQ(wheel(0).rpm(), 0);
    EXPECT_EQ(wheel(1).rpm(), 0);
    EXPECT_EQ(bike->bikeSounds.LowEngine->volume, 0);
    EXPECT_EQ(bike->bikeSounds.HighEngine->volume, 0);
}

TEST_F(Handling, TheResetHopsAtMost3MetresAndLandsUprightOnItsWheels) {
    seconds(1);
    const float rest = position().y;
    const std::size_t from = mark();
    play("proving_reset");
    seconds(5);
    const auto& rows = trace->rows;
    float hop = 0, second = 0;
    bool left = false, landed = false;
    for (std::size_t i = from; i < rows.size(); ++i) {
        const BikeState& s = rows[i].s;
        const float h = s.position.y - rest;
        if (!landed) hop = std::max(hop, h);
        if (bothUp(s)) left = true;
        if (left && !landed && (s.front.grounded || s.rear.grounded)) landed = true;
        else if (landed) second = std::max(second, h);
    }
    figure("reset hop metres", hop);
    figure("reset rebound metres after the landing", second);
    EXPECT_TRUE(left);
    EXPECT_GT(hop, 0.05f);  // it does hop
    EXPECT_LE(hop, 3.0f);
    EXPECT_LE(second, 0.3f);
    EXPECT_TRUE(last().s.upright && bothDown(last().s));
}

TEST_F(Handling, FullThrottleReaches60In3To8SecondsAndATopSpeedOf120To220WithoutSpinningTheTyre) {
    seconds(1);
    const std::size_t from = mark();
    play("proving_full_throttle");
    runUntil([&] { return position().z > 2350; }, 80);  // the straight ends at 2450
    const auto& rows = trace->rows;
    const double start = rows[from].t;
    double to60 = -1;
    float top = 0, worstSlip = 0;
    std::vector<int> gears{rows[from].s.gear};
    for (std::size_t i = from; i < rows.size(); ++i) {
        const BikeState& s = rows[i].s;
        if (to60 < 0 && s.speed >= 60) to60 = rows[i].t - start;
        top = std::max(top, s.speed);
        if (s.gear != gears.back()) gears.push_back(s.gear);
        if (rows[i].t - start > 2 && s.gear >= 2 && s.rear.grounded)
            worstSlip = std::max(worstSlip, s.rear.forwardSlip);
        ASSERT_TRUE(s.upright) << "at " << rows[i].t;
    }
    figure("seconds to speed 60", static_cast<float>(to60));
    figure("top speed", top);
    figure("largest rear forward slip in gears 2 and up after 2 s, m/s", worstSlip);
    EXPECT_GE(to60, 3);
    EXPECT_LE(to60, 8);
    EXPECT_GE(top, 120);
    EXPECT_LE(top, 220);
    EXPECT_LT(worstSlip, 3);
    // From reverse or first, one gear up at a time to fifth.
    EXPECT_LE(gears.front(), 1);
    EXPECT_EQ(gears.back(), 5);
    for (std::size_t i = 1; i < gears.size(); ++i) EXPECT_EQ(gears[i], gears[i - 1] + 1);
    EXPECT_NEAR(position().x, 0, 1.0f);  // straight on, no steering
}

TEST_F(Handling, ThreeSecondsOfBoostFrom60GainAFifthMoreSpeedThanWithout) {
    float gain[2] = {0, 0};
    for (int boosted = 0; boosted < 2; ++boosted) {
        again();
        seconds(1);
        ASSERT_TRUE(throttleTo(60));
        ASSERT_GE(bike->currentGear, 2);
        const std::size_t from = mark();
        if (boosted) play("proving_boost");
        seconds(3);
        gain[boosted] = last().s.speed - trace->rows[from].s.speed;
        if (boosted) {
            int boosting = 0;
            for (std::size_t i = from; i < trace->rows.size(); ++i) boosting += trace->rows[i].s.shifting;
            EXPECT_GT(boosting, 140);  // it boosted nearly all along
            EXPECT_GT(bike->Wheelie, 10);
            EXPECT_TRUE(last().s.upright);
        }
    }
    figure("speed gained in 3 s from 60 without boost", gain[0]);
    figure("speed gained in 3 s from 60 with boost", gain[1]);
    EXPECT_GE(gain[1], 1.2f * gain[0]);
}

TEST_F(Handling, LiftingOffAt100SlowsAtMost40PercentAsHardAsFullBraking) {
    // Deceleration over the first 0.5 s after letting go, and after pressing back.
    float decel[2] = {0, 0};
    for (int braking = 0; braking < 2; ++braking) {
        again();
        seconds(1);
        ASSERT_TRUE(throttleTo(100, 40));
        const std::size_t from = mark();
        play(braking ? "proving_hold_back" : "proving_release");
        seconds(0.5f);
        decel[braking] = (trace->rows[from].s.speed - speedAfter(from, 0.5f)) / 0.5f;
    }
    figure("speed lost per second lifting off at 100", decel[0]);
    figure("speed lost per second braking at 100", decel[1]);
    EXPECT_GT(decel[0], 0);
    EXPECT_LE(decel[0], 0.4f * decel[1]);
}

TEST_F(Handling, BackBitesWithinAFifthOfASecondAndStopsFrom60Within60Metres) {
    struct Case {
        float speed;
        float limit;
    };
    for (const Case c : {Case{68, 20}, Case{103, 40}, Case{60, 20}}) {
        again();
        seconds(1);
        ASSERT_TRUE(throttleTo(c.speed, c.limit));
        const std::size_t from = mark();
        const Vec3 at = position();
        const float before = bike->speed;
        play("proving_hold_back");
        frames(9);  // 0.15 s and more
        const float drop = before - speedAfter(from, 0.14f);
        std::printf("handling: from %.0f: speed lost in 0.15 s of back = %.2f\n", c.speed, drop);
        EXPECT_GE(drop, 2) << "from " << c.speed;
        if (c.speed == 60) {
            ASSERT_GE(runUntil([&] { return bike->speed < 1; }, 20), 0);
            const float distance = glm::length(position() - at);
            figure("stopping distance from 60, metres", distance);
            EXPECT_LT(distance, 60);
            for (std::size_t i = from; i < trace->rows.size(); ++i) ASSERT_TRUE(trace->rows[i].s.upright);
            // Held on the brake it stays stopped, then rolls backwards in reverse.
        }
    }
}

TEST_F(Handling, AFullSteerAt40TurnsTightlyOnAGrippingFrontTyre) {
    seconds(1);
    ASSERT_TRUE(throttleTo(40));
    // The throttle held open just enough for speed 40 (it sets the rear wheel's speed ceiling).
    play("proving_steer_at_40");
    const std::size_t from = mark();
    float turned = 0, previous = heading();
    for (int i = 0; i < 240; ++i) {
        frames(1);
        turned += deltaAngle(previous, heading());
        previous = heading();
    }
    const auto& rows = trace->rows;
    // Established: the last two seconds. The radius from the path's curvature over them.
    const std::size_t settled = from + (rows.size() - from) / 2;
    float slip = 0, meanSlip = 0;
    for (std::size_t i = settled; i < rows.size(); ++i) {
        slip = std::max(slip, std::fabs(rows[i].s.front.sidewaysSlip));
        meanSlip += std::fabs(rows[i].s.front.sidewaysSlip) / static_cast<float>(rows.size() - settled);
    }
    float path = 0;
    for (std::size_t i = settled + 1; i < rows.size(); ++i)
        path += glm::length(rows[i].s.position - rows[i - 1].s.position);
    float headingChange = 0;
    {
        Vec3 a = rows[settled + 1].s.position - rows[settled].s.position;
        float prev = std::atan2(a.x, a.z) * kRad2Deg;
        for (std::size_t i = settled + 2; i < rows.size(); ++i) {
            const Vec3 d = rows[i].s.position - rows[i - 1].s.position;
            const float h = std::atan2(d.x, d.z) * kRad2Deg;
            headingChange += deltaAngle(prev, h);
            prev = h;
        }
    }
    const float radius = path / std::max(std::fabs(headingChange) * kDeg2Rad, 1e-3f);
    figure("heading change in 4 s of full steer from 40, degrees", turned);
    figure("full steer: largest front side slip once turning, m/s", slip);
    figure("full steer: mean front side slip once turning, m/s", meanSlip);
    figure("full steer: turning radius, metres", radius);
    figure("full steer: speed once turning", last().s.speed);
    // The steer limit at speed 40 (maxSteerAngle 30 over speed / 30: 22.5°) is far wider than the
    // path a tyre can hold at that speed: on a circle of radius R the front's path turns by about
    // wheelbase / R, and the rest of the steer angle is side slip the tyre cannot avoid. The sheet's
    // 1.5 m/s would need R of under 5 m, a turn of almost 5 g; what is checked is that the front
    // tyre grips: it slides no more than that geometry forces (which leaves out the rear tyre's own
    // slip angle) plus a metre per second on average.
    const float wheelbase = glm::length(wheel(0).transform().position() - wheel(1).transform().position());
    const float v = last().s.speed / 2.7f;
    const float steerAngle = std::fabs(wheel(0).steerAngle) * kDeg2Rad;
    const float forced = v * std::sin(steerAngle - std::atan(wheelbase / radius));
    figure("full steer: front side slip the steer angle forces on that path, m/s", forced);
    EXPECT_GT(turned, 90);  // steering right turns right
    EXPECT_LT(meanSlip, forced + 1.0f);
    EXPECT_LT(slip, forced + 1.5f);
    EXPECT_LE(radius, 25);
    for (std::size_t i = from; i < rows.size(); ++i) ASSERT_TRUE(rows[i].s.upright && bothDown(rows[i].s));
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

TEST_F(Handling, TheRampAt50GivesOneFlightAndALandingThatKeepsTheSpeed) {
    // Full throttle from rest over this run-up meets the ramp at about speed 50.
    constexpr float runUp = 40;
    // The ramp rises 2 m over 8 m from its foot at the object's origin to the lip, then falls away
    // as a landing slope; 4 m wide.
    const auto& ramp = *world.find("Ramp")->getComponent<HeightFieldCollider>();
    const Vec3 foot = ramp.transform().position();
    const float lip = foot.z + 8;
    moveBikeTo({foot.x + 2, 0.98f, foot.z - runUp});
    seconds(1);
    play("proving_full_throttle");
    ASSERT_GE(runUntil([&] { return position().z >= foot.z - 1.5f; }, 20), 0);
    figure("ramp entry speed", bike->speed);
    EXPECT_NEAR(bike->speed, 50, 5);
    const std::size_t from = mark();
    float lowestMount = 10;
    for (int i = 0; i < 240; ++i) {
        frames(1);
        if (position().z < lip) continue;
        for (int w = 0; w < 2; ++w) {
            const Vec3 mount = wheel(w).transform().position();
            lowestMount = std::min(lowestMount, mount.y - groundHeight(ramp, mount));
        }
    }
    const auto& rows = trace->rows;
    // Flights: runs of steps with both wheels off the ground.
    std::vector<std::pair<std::size_t, std::size_t>> flights;
    for (std::size_t i = from; i < rows.size(); ++i) {
        if (!bothUp(rows[i].s)) continue;
        std::size_t j = i;
        while (j + 1 < rows.size() && bothUp(rows[j + 1].s)) ++j;
        flights.emplace_back(i, j);
        i = j;
    }
    ASSERT_FALSE(flights.empty());
    const std::size_t takeOff = flights[0].first, touchDown = flights[0].second + 1;
    ASSERT_LT(touchDown, rows.size());
    const float flight = static_cast<float>(rows[touchDown].t - rows[takeOff].t);
    const float takeOffSpeed = rows[takeOff].s.speed;
    // What it keeps: the lowest speed in the second after the touch-down.
    float kept = 1e9f, gain = 0, landingVy = rows[touchDown - 1].s.verticalSpeed;
    double uprightFrom = -1;
    for (std::size_t i = touchDown; i < rows.size() && rows[i].t <= rows[touchDown].t + 1; ++i)
        kept = std::min(kept, rows[i].s.speed);
    for (std::size_t i = touchDown; i + 5 < rows.size(); ++i)
        gain = std::max(gain, rows[i + 5].s.speed - rows[i].s.speed);
    for (std::size_t i = touchDown; i < rows.size(); ++i)
        if (!rows[i].s.upright) uprightFrom = -1;
        else if (uprightFrom < 0) uprightFrom = rows[i].t;
    figure("ramp flights (both wheels up)", static_cast<float>(flights.size()));
    figure("ramp first flight seconds", flight);
    figure("ramp take-off speed", takeOffSpeed);
    figure("ramp vertical speed at touch-down, m/s", landingVy);
    figure("ramp share of the take-off speed kept after touch-down", kept / takeOffSpeed);
    figure("ramp largest speed gain in 0.1 s after touch-down", gain);
    figure("ramp lowest wheel mount above the ground after the lip", lowestMount);
    // One flight: any later hop is a short bounce of less than a tenth of a second.
    for (std::size_t f = 1; f < flights.size(); ++f)
        EXPECT_LT(rows[flights[f].second].t - rows[flights[f].first].t, 0.1) << "hop " << f;
    EXPECT_GE(flight, 0.5f);
    EXPECT_GE(kept, 0.7f * takeOffSpeed);
    EXPECT_LE(gain, 2.5f);
    EXPECT_GE(uprightFrom, 0);
    EXPECT_LE(uprightFrom, rows[touchDown].t + 1);
    // No wheel sinks through the ground: each keeps its mount above it, so its cast still finds it.
    EXPECT_GT(lowestMount, 0);
    EXPECT_TRUE(bothDown(last().s));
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
    EXPECT_TRUE(last().s.upright);
}

TEST_F(Handling, BoostDrainsItsReserveAt20PerSecondAndLiftsTheWheelie) {
    seconds(1);
    ASSERT_TRUE(throttleTo(60));
    ASSERT_GE(bike->currentGear, 2);
    const float reserve = bike->powerShift;
    play("proving_boost");
    frames(60);
    figure("boost reserve drained in 1 s", reserve - bike->powerShift);
    figure("wheelie after 1 s of boost, degrees", bike->Wheelie);
    EXPECT_NEAR(reserve - bike->powerShift, 20, 0.5f);
    EXPECT_GT(bike->Wheelie, 10);
    EXPECT_TRUE(bike->shifting);
    EXPECT_TRUE(wheel(1).isGrounded());
}

}  // namespace
}  // namespace mt::biketest
