// The gearbox (both kinds, with their shift delays), the control modes, reverse, the engine speed
// and the drive torque.
#include "bike_world.h"

namespace mt::biketest {
namespace {

class Gearbox : public ProvingGround {
protected:
    // Switches to the manual box and puts it in neutral, the state in which a manual bike begins.
    // Changing the flag alone would leave the bike in reverse, as the automatic box starts there.
    void manual() {
        bike->bikeSetting.automaticGear = false;
        bike->currentGear = 0;
        bike->NeutralGear = true;
    }
    // Names the gear as a driver would. It hides the fixture's `position()`, which gives the
    // bike's place in the world.
    std::string position() const {
        if (bike->currentGear == 0) return bike->NeutralGear ? "N" : "R";
        return std::to_string(bike->currentGear);
    }
};

// Each step is an operation, the game seconds that pass before it, and the position after it.
struct Shift {
    char op;  // 'U' up, 'D' down
    // Game seconds let pass before the operation; 0 means at once, in the same frame as the step
    // before.
    float waitBefore;
    const char* after;
};

TEST_F(Gearbox, ShiftSequencesOfBothGearboxes) {
    struct Case {
        const char* name;
        bool automatic;
        std::vector<Shift> shifts;
    } cases[] = {
        {"automatic up from reverse and beyond fifth",
         true,
         {{'U', 0, "1"}, {'U', 1, "2"}, {'U', 1, "3"}, {'U', 1, "4"}, {'U', 1, "5"}, {'U', 1, "5"}}},
        {"automatic down to reverse and no further",
         true,
         {{'U', 0, "1"}, {'U', 1, "2"}, {'D', 1, "1"}, {'D', 0.12f, "R"}, {'D', 0.12f, "R"}}},
        {"manual: neutral, reverse, neutral, first",
         false,
         {{'D', 0, "R"}, {'U', 0.12f, "N"}, {'U', 1, "1"}, {'D', 1, "N"}, {'U', 0.12f, "1"}}},
        {"manual: fifth is the top",
         false,
         {{'U', 0, "1"}, {'U', 1, "2"}, {'U', 1, "3"}, {'U', 1, "4"}, {'U', 1, "5"}, {'U', 1, "5"}}},
        {"an upshift locks both kinds of change for a second",
         true,
         {{'U', 0, "1"}, {'U', 0.5f, "1"}, {'D', 0.4f, "1"}, {'U', 0.2f, "2"}}},
        {"a downshift locks for a tenth",
         true,
         {{'U', 0, "1"}, {'U', 1, "2"}, {'D', 1, "1"}, {'U', 0.05f, "1"}, {'U', 0.06f, "2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.automatic) manual();
        // Gear, neutral flag and lock are all reset, so no case depends on where the one before it
        // ended.
        bike->currentGear = 0;
        bike->NeutralGear = !c.automatic;
        bike->shiftDelay = 0;
        for (const Shift& s : c.shifts) {
            // The bike is disabled while the time passes. Otherwise the automatic rules could
            // change gear between two steps of the sequence.
            if (s.waitBefore > 0) idle(s.waitBefore);
            if (s.op == 'U')
                bike->ShiftUp();
            else
                bike->ShiftDown();
            EXPECT_EQ(position(), s.after) << s.op << " after " << s.waitBefore << " s";
        }
        idle(1.1f);
        // Undoes `manual()`, because the next case may be an automatic one and does not set the
        // flag itself.
        bike->bikeSetting.automaticGear = true;
    }
}

TEST_F(Gearbox, AShiftSetsTheSoundMixTimer) {
    bike->ShiftUp();
    // `shiftTime` is 1 after an upshift and 2 after a downshift.
    EXPECT_EQ(bike->shiftTime, 1);
    // Longer than the one-second lock of the upshift, which would otherwise make the downshift do
    // nothing.
    idle(1.05f);
    bike->ShiftDown();
    EXPECT_EQ(bike->shiftTime, 2);
    // `shiftDelay` holds the level time at which the next change is allowed, not a remaining
    // duration.
    EXPECT_NEAR(bike->shiftDelay, bike->levelTime() + 0.1f, 1e-4f);
}

TEST_F(Gearbox, ManualShiftKeysWorkOnlyWithAManualBoxUnderControl) {
    manual();
    // Starts from a state in which no key is held, so that the page up below counts as a new
    // press.
    play("proving_release");  // a first frame of no keys
    frames(1);
    std::string error;
    auto pageUp = InputScript::parse(R"({"events": [{"t": 0, "key": "page up", "down": true}]})", error);
    ASSERT_TRUE(pageUp) << error;
    world.service<InputService>()->play(*pageUp);
    frames(2);
    EXPECT_EQ(position(), "1");

    bike->bikeSetting.automaticGear = true;
    bike->currentGear = 1;
    idle(1.1f);
    auto pageUpAgain = InputScript::parse(R"({"events": [{"t": 0, "key": "page up", "down": false},
                                                         {"t": 0.05, "key": "page up", "down": true}]})", error);
    world.service<InputService>()->play(*pageUpAgain);
    bike->setEnabled(false);  // keep the automatic box's own rules out of it
    frames(1);
    bike->setEnabled(true);
    bike->manualShiftKeys();
    EXPECT_EQ(bike->currentGear, 1);
}

// The stored values 1, 2 and 3 select simple, touch and tilt. With no stored value, or one outside
// that range such as 0 or 7, the mode stays as it was.
TEST_F(Gearbox, ControlModePreference) {
    struct Case {
        std::optional<int> stored;
        ControlMode before, after;
    } cases[] = {
        {std::nullopt, ControlMode::simple, ControlMode::simple},
        {7, ControlMode::touch, ControlMode::touch},
        {0, ControlMode::tilt, ControlMode::tilt},
        {1, ControlMode::tilt, ControlMode::simple},
        {2, ControlMode::simple, ControlMode::touch},
        {3, ControlMode::simple, ControlMode::tilt},
    };
    for (const Case& c : cases) {
        // Without this, the value of the case before would still be stored when a case wants none.
        Prefs::deleteKey(prefkey::controlMode);
        if (c.stored) Prefs::setInt(prefkey::controlMode, *c.stored);
        bike->controlMode = c.before;
        bike->refreshControlMode();
        EXPECT_EQ(bike->controlMode, c.after) << (c.stored ? *c.stored : -1);
    }
    bike->SelectControl(2);
    EXPECT_EQ(bike->controlMode, ControlMode::touch);
    // 4 is outside the range, so the touch mode chosen before stays.
    bike->SelectControl(4);
    EXPECT_EQ(bike->controlMode, ControlMode::touch);
}

// One `readInput` per mode, with values that differ between the on-screen controls and the
// keyboard, so that a mode reading the wrong source is noticed.
TEST_F(Gearbox, InputModes) {
    bike->accelFwd = 0;
    bike->accelBack = -1;
    bike->steerAmount = 1;
    bike->brake = true;
    bike->shift = true;
    bike->controlMode = ControlMode::touch;
    bike->readInput();
    EXPECT_EQ(bike->accel, -1);
    // The steering is smoothed: a single call with `steerAmount` at 1 brings `steer` only to 0.07.
    EXPECT_FLOAT_EQ(bike->steer, 0.07f);
    EXPECT_TRUE(bike->brake);  // the on-screen controls' own values stay
    EXPECT_TRUE(bike->shift);

    bike->accelFwd = 0.5f;
    bike->controlMode = ControlMode::tilt;
    bike->steer = 0;
    bike->readInput();
    // `accelBack` is still -1 here. Forward throttle wins over back; the two are not added, which
    // would give -0.5.
    EXPECT_EQ(bike->accel, 0.5f);
    EXPECT_EQ(bike->steer, 0);  // the device lies flat


    bike->controlMode = ControlMode::simple;
    // The keyboard mode writes `brake` and `shift` itself, so the true values left from the touch
    // mode are replaced.
    bike->readInput();  // no keys held
    EXPECT_EQ(bike->accel, 0);
    EXPECT_FALSE(bike->brake);
    EXPECT_FALSE(bike->shift);

    // Without active control the steering is cleared outright, not eased back from 0.5, and the
    // brake is released even in touch mode.
    bike->activeControl = false;
    bike->steer = 0.5f;
    bike->controlMode = ControlMode::touch;
    bike->brake = true;
    bike->readInput();
    EXPECT_EQ(bike->steer, 0);
    EXPECT_FALSE(bike->brake);
}

// The rules are tried in order, and the first whose gear and throttle fit ends the search even if
// its speed condition fails. Forward held in reverse at speed 6 with 4500 rpm therefore does not
// go on to the high-revs rule.
TEST_F(Gearbox, AutomaticRules) {
    struct Case {
        const char* name;
        int gear;
        float accel, speed, rpm;
        bool brake;
        int after;
    } cases[] = {
        {"standing in first with back held: into reverse", 1, -1, 0.5f, 0, false, 0},
        {"rolling in first with back held: no change, later rules not tried", 1, -1, 3, 1000, false, 1},
        {"forward in reverse below 5: into first", 0, 1, 3, 0, false, 1},
        {"forward in reverse at 6: no change, later rules not tried", 0, 1, 6, 4500, false, 0},
        {"high revs under throttle above 10: up", 2, 1, 20, 4100, false, 3},
        {"high revs with the handbrake: no change", 2, 1, 20, 4100, true, 2},
        {"high revs at speed 9: no change", 2, 1, 9, 4100, false, 2},
        {"high revs without throttle: no change", 2, 0, 20, 4100, false, 2},
        {"low revs from third: down", 3, 0, 20, 1400, false, 2},
        {"low revs in first: stays", 1, 0, 5, 1000, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bike->currentGear = c.gear;
        bike->accel = c.accel;
        bike->speed = c.speed;
        bike->motorRPM = c.rpm;
        bike->brake = c.brake;
        // Clears the lock set by the change in the case before, which would block this one.
        bike->shiftDelay = 0;
        bike->automaticGearbox();
        EXPECT_EQ(bike->currentGear, c.after);
    }
    // The same situation as the first case, where the automatic box went into reverse. With a
    // manual box the rules must leave the gear alone.
    bike->bikeSetting.automaticGear = false;
    bike->currentGear = 1;
    bike->accel = -1;
    bike->speed = 0.5f;
    bike->automaticGearbox();
    EXPECT_EQ(bike->currentGear, 1);
}

// In reverse the meaning of the throttle is turned round. Once the bike is nearly standing with
// back held, `Backward` is set and the sign of `accel` is flipped before the drive code uses it.
TEST_F(Gearbox, ReverseThrottle) {
    bike->currentGear = 0;
    bike->speed = 0.5f;
    bike->accel = -1;
    bike->reverseThrottle();
    EXPECT_TRUE(bike->Backward);
    EXPECT_EQ(bike->accel, 1);  // back drives the bike backwards

    // The reverse ratio is -10, so the flip applies below a speed of 100: at 99 the sign changes,
    // at 100 it does not.
    bike->speed = 99;  // still below -10 x the reverse ratio
    bike->accel = 1;
    bike->reverseThrottle();
    EXPECT_EQ(bike->accel, -1);  // and forward brakes it
    bike->speed = 100;
    bike->accel = 1;
    bike->reverseThrottle();
    EXPECT_EQ(bike->accel, 1);

    // A forward gear ends the reversed state and leaves the throttle as given.
    bike->currentGear = 1;
    bike->speed = 5;
    bike->reverseThrottle();
    EXPECT_FALSE(bike->Backward);
    EXPECT_EQ(bike->accel, 1);
    // In reverse but not yet stopped there: the throttle is left alone.
    bike->currentGear = 0;
    bike->accel = -1;
    // The speed is still 5 from above, too fast to begin reversing, so `Backward` stays false.
    bike->reverseThrottle();
    EXPECT_FALSE(bike->Backward);
    EXPECT_EQ(bike->accel, -1);
}

// Each call keeps nine tenths of the old target and adds a tenth of 5500 times the throttle: 900 +
// 550 = 1450, then 1305 - 275 = 1030.
TEST_F(Gearbox, ThrottleTarget) {
    bike->wantedRPM = 1000;
    bike->accel = 1;
    bike->throttleTarget();
    EXPECT_FLOAT_EQ(bike->wantedRPM, 1450);
    bike->accel = -0.5f;
    bike->throttleTarget();
    EXPECT_FLOAT_EQ(bike->wantedRPM, 1030);
}

// The engine speed follows the driven wheel's sample; in neutral the sample is 2 x idle x throttle,
// which lets a test choose it.
TEST_F(Gearbox, EngineSpeedCapAndEfficiencyBand) {
    // The new speed is 0.95 of the old plus 0.05 of the sample's size times the ratio, 9 in first.
    // Starting at 5231.579 with full throttle gives 4970 + 630 = 5600, which is cut to 5200. The
    // next case reaches 5445 and is not cut, so 5200 is the value fallen back to and not a plain
    // upper limit. The efficiency is picked by the whole part of the speed divided by 250.
    struct Case {
        float before;
        float accel;
        int gear;  // the ratio index used for the engine speed
        float after;
        float efficiency;
    } cases[] = {
        {0, 0, 1, 0, 0.6f},                                 // band 0
        {1000, 0, 1, 950, 0.75f},                          // 950 / 250 = 3.8: band 3
        {5231.579f, 1, 1, 5200, 0.1f},                     // would reach 5600: cut to 5200 (band 20)
        {5400, 0.5f, 1, 0.95f * 5400 + 0.05f * 700 * 9, 0.05f},  // 5445: band 21, the last
        {1000, -1, 1, 0.95f * 1000 + 0.05f * 1400 * 9, 0.9f},    // the sample's sign does not matter: 1580, band 6
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        bike->NeutralGear = true;
        bike->brake = false;
        bike->accel = c.accel;
        bike->currentGear = c.gear;
        bike->curTorque = 120;
        bike->Wheelie = 0;
        // Takes the wheel sample that the engine speed below is computed from, so neutral and
        // throttle have to be set before it.
        inStep([&] { bike->wheelPass(); });
        bike->curTorque = 120;  // the pass's boost stage set it; keep the case's own
        // Set after the wheel pass, so that the blend starts from exactly this speed.
        bike->motorRPM = c.before;
        bike->engineSpeedAndTorque();
        EXPECT_NEAR(bike->motorRPM, c.after, 0.05f);
        // The torque is `curTorque` times ratio times efficiency; the first case gives 120 x 9 x
        // 0.6 = 648.
        EXPECT_NEAR(bike->driveTorque(), 120 * 9 * c.efficiency, 1e-3f);
    }
}

TEST_F(Gearbox, ReverseDrivesBackwardsUpToItsLimit) {
    bike->currentGear = 0;
    bike->NeutralGear = false;
    bike->Backward = true;
    bike->accel = 1;  // back held, already reversed
    bike->brake = false;
    // The target that one call of `throttleTarget` reaches from 0 at full throttle.
    bike->wantedRPM = 550;
    bike->motorRPM = 0;
    bike->curTorque = 120;
    WheelCollider& rear = wheel(1);
    rear.motorTorque = 0;
    struct Case {
        float speed;
        bool drives;
    } cases[] = {{0.5f, true}, {30, true}, {59.9f, true}, {60, false}, {80, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        // Both torques are cleared first, so what is read afterwards was written by this case.
        rear.motorTorque = 0;
        rear.brakeTorque = 0;
        bike->speed = c.speed;
        bike->engineSpeedAndTorque();
        bike->driveAndSteer();
        if (c.drives) {
            // The ratio of -10 makes the torque negative: -10 x 120 x 0.6 = -720. From a speed of
            // 60 on there is no drive, and a brake torque of 2000 holds the bike at the limit.
            EXPECT_NEAR(rear.motorTorque, -10 * 120 * 0.6f, 1e-3f);
            EXPECT_EQ(rear.brakeTorque, 0);
        } else {
            EXPECT_EQ(rear.motorTorque, 0);
            EXPECT_EQ(rear.brakeTorque, 2000);
        }
        // Back to 0 so that the next case again falls into the lowest efficiency band, whose 0.6
        // is part of the expected torque.
        bike->motorRPM = 0;
    }
}

TEST_F(Gearbox, MotorTorqueBuildsUpUnderSteadyThrottleAndStopsWhereItMust) {
    WheelCollider& rear = wheel(1);
    // Sets the whole state for one drive pass and runs it. The wheel's `motorTorque` is left alone
    // on purpose, since the build-up carries on from its last value; callers set their own
    // starting torque.
    auto drive = [&](int gear, float speed, float accel, bool brake, bool neutral, float wanted) {
        bike->currentGear = gear;
        bike->speed = speed;
        bike->accel = accel;
        bike->brake = brake;
        bike->NeutralGear = neutral;
        bike->wantedRPM = wanted;
        bike->curTorque = 120;
        // Held at 0 before each pass, so the efficiency and with it T stay the same over many
        // calls.
        bike->motorRPM = 0;
        bike->engineSpeedAndTorque();
        rear.brakeTorque = 0;
        bike->driveAndSteer();
    };
    rear.motorTorque = 0;
    for (int i = 0; i < 200; ++i) drive(1, 10, 1, false, false, 5500);
    // T is 120 x 9 x 0.6 = 648, so the torque settles at 6480. After 200 passes the rest is within
    // the tolerance.
    EXPECT_NEAR(rear.motorTorque, 10 * 120 * 9 * 0.6f, 1.0f);  // the build-up tends to ten times T

    struct Case {
        const char* name;
        int gear;
        float speed, accel;
        bool brake, neutral;
        float wanted;
        // Reaching the top speed is the one case that also brakes. The handbrake row expects 0
        // because `driveAndSteer` only cuts the drive there.
        float brakeTorque;
    } stops[] = {
        {"handbrake", 1, 10, 1, true, false, 5500, 0},
        {"no throttle", 1, 10, 0, false, false, 5500, 0},
        {"neutral", 1, 10, 1, false, true, 5500, 0},
        {"top speed reached", 5, 220, 1, false, false, 5500, 2000},
    };
    for (const Case& c : stops) {
        SCOPED_TRACE(c.name);
        // Starts with torque on the wheel, so the zero below shows a cut and not a wheel that was
        // never driven.
        rear.motorTorque = 5000;
        drive(c.gear, c.speed, c.accel, c.brake, c.neutral, c.wanted);
        EXPECT_EQ(rear.motorTorque, 0);
        EXPECT_EQ(rear.brakeTorque, c.brakeTorque);
    }
    EXPECT_EQ(wheel(0).motorTorque, 0);  // the front wheel is never driven

    // A wheel spinning faster than the throttle's ceiling gets no torque.
    moveBikeTo({0, 20, 0});
    // The wheel hangs free 20 units up and spins up under its own torque. The bike is disabled so
    // that its steps do not overwrite that torque meanwhile.
    bike->setEnabled(false);
    rear.brakeTorque = 0;
    rear.motorTorque = 2000;
    seconds(0.2f);
    bike->setEnabled(true);
    // The case needs a wheel well above the ceiling of 20 used next; otherwise a zero torque could
    // have another cause.
    ASSERT_GT(rear.rpm(), 50);
    drive(1, 10, 1, false, false, 20);
    EXPECT_EQ(rear.motorTorque, 0);
    // The torque is 0 from the call before, so a positive value comes from this pass: the size of
    // -5500 is compared with the wheel's speed, not the signed value.
    drive(1, 10, 1, false, false, -5500);  // the ceiling counts by its size
    EXPECT_GT(rear.motorTorque, 0);
}

}  // namespace
}  // namespace mt::biketest
