// The stages of the bike's physics step that are not gearbox work: boost, brakes and rear slip,
// the airborne branch, steering, brake lights, ground effects, crash colliders, engine sound.
#include "bike/skidmarks.h"
#include "bike_world.h"

namespace mt::biketest {
namespace {

class Step : public ProvingGround {
protected:
    // One wheel pass as a physics step would run it, on the state the test prepared.
    void pass() {
        inStep([&] { bike->wheelPass(); });
    }
    // The effect object of a wheel, made with the level.
    ParticleSystem* effect(int i) const {
        GameObject* o = bike->Particle[i].get();
        return o ? o->getComponent<ParticleSystem>() : nullptr;
    }
    AudioSource* effectSound(int i) const {
        GameObject* o = bike->Particle[i].get();
        return o ? o->getComponent<AudioSource>() : nullptr;
    }
    void settle() { seconds(1); }
};

TEST_F(Step, BoostIsGrantedOnlyInSecondOrAboveAboveSpeed50) {
    struct Case {
        int gear;
        float speed;
        bool granted;
    } cases[] = {{1, 60, false}, {2, 50, false}, {2, 50.5f, true}, {5, 120, true}, {0, 60, false}};
    for (const Case& c : cases) {
        bike->shift = true;
        bike->shifmotor = true;
        bike->powerShift = 100;
        bike->currentGear = c.gear;
        bike->speed = c.speed;
        pass();
        EXPECT_EQ(bike->shifting, c.granted) << c.gear << " at " << c.speed;
        EXPECT_EQ(bike->curTorque, c.granted ? 150 : 120);
        EXPECT_EQ(bike->bikeSounds.nitro->isPlaying(), c.granted);
        bike->bikeSounds.nitro->stop();
    }
}

TEST_F(Step, BoostDrainsAt20PerSecondLocksWhenEmptyAndRefillsAt10) {
    bike->shift = true;
    bike->shifmotor = true;
    bike->currentGear = 2;
    bike->speed = 60;
    bike->powerShift = 100;
    for (int i = 0; i < 50; ++i) pass();  // one second of steps
    EXPECT_NEAR(bike->powerShift, 80, 1e-3f);
    EXPECT_GT(bike->bikeParticles.shiftParticle1->emissionRate, 40);
    EXPECT_GT(bike->bikeSounds.nitro->volume, 0.9f);

    int steps = 0;
    while (bike->shifmotor && steps < 1000) {
        pass();
        ++steps;
    }
    EXPECT_EQ(bike->powerShift, 0);
    EXPECT_NEAR(steps, 200, 1);  // four more seconds empty it; the lock comes with the next request
    EXPECT_EQ(bike->curTorque, 120);  // an empty reserve gives no extra torque

    // Locked: still held, but no boost until the reserve passes 20 again.
    pass();
    EXPECT_FALSE(bike->shifting);
    EXPECT_NEAR(bike->powerShift, 0.2f, 1e-4f);  // refilling at 10 per second, twice a step
    for (int i = 0; i < 98; ++i) pass();
    EXPECT_NEAR(bike->powerShift, 19.8f, 1e-3f);
    EXPECT_FALSE(bike->shifmotor);
    pass();
    pass();
    EXPECT_TRUE(bike->shifmotor);  // past 20
    pass();
    EXPECT_TRUE(bike->shifting);
}

TEST_F(Step, BoostReleasedFadesTheSoundAndFlames) {
    bike->shift = true;
    bike->shifmotor = true;
    bike->currentGear = 3;
    bike->speed = 70;
    for (int i = 0; i < 25; ++i) pass();
    bike->shift = false;
    for (int i = 0; i < 50; ++i) pass();
    EXPECT_FALSE(bike->shifting);
    EXPECT_EQ(bike->bikeSounds.nitro->volume, 0);
    EXPECT_FALSE(bike->bikeSounds.nitro->isPlaying());
    EXPECT_LT(bike->bikeParticles.shiftParticle2->emissionRate, 0.01f);
}

TEST_F(Step, BrakingBranches) {
    settle();
    struct Case {
        const char* name;
        float accel;
        bool brake;
        float frontBrake, rearBrake;  // -1: left as it was
        bool wantedCleared;
    } cases[] = {
        {"coasting", 0, false, 3000, 3000, false},
        {"throttle", 1, false, 0, 0, false},
        {"back held", -1, false, 8000, 8000, true},
        {"handbrake with throttle", 1, true, -1, 8000, true},
        {"handbrake alone", 0, true, -1, 8000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wheel(0).brakeTorque = 123;
        wheel(1).brakeTorque = 123;
        bike->accel = c.accel;
        bike->brake = c.brake;
        bike->wantedRPM = 4000;
        bike->speed = 20;
        pass();
        EXPECT_EQ(wheel(0).brakeTorque, c.frontBrake < 0 ? 123 : c.frontBrake);
        EXPECT_EQ(wheel(1).brakeTorque, c.rearBrake);
        EXPECT_EQ(bike->wantedRPM, c.wantedCleared ? 0 : 4000);
    }
}

TEST_F(Step, BrakingHoldsTheVisualWheelSpin) {
    bike->wheels[1].rotation = 40;
    bike->accel = 0;
    bike->brake = false;
    pass();
    const float saved = bike->w_rotate;
    bike->accel = -1;
    bike->wheels[1].rotation = 200;
    pass();
    EXPECT_EQ(bike->w_rotate, saved);
}

TEST_F(Step, HandbrakeWithThrottleLoosensTheRearAndReleaseRestoresIt) {
    settle();
    bike->slip = 1;
    bike->brake = true;
    bike->accel = 1;
    bike->speed = 20;
    float before = bike->slip;
    for (int i = 0; i < 100; ++i) {
        pass();
        ASSERT_GT(bike->slip, before);  // climbs every step towards slipBrake
        before = bike->slip;
    }
    EXPECT_NEAR(bike->slip, 3 - 2 * std::pow(0.99f, 100), 1e-3f);
    EXPECT_NEAR(wheel(1).forwardFriction.stiffness, 1 / bike->slip, 1e-5f);
    EXPECT_NEAR(wheel(1).sidewaysFriction.stiffness, 1 / bike->slip, 1e-5f);
    EXPECT_EQ(wheel(0).forwardFriction.stiffness, 1);

    bike->brake = false;
    const float held = bike->slip;
    pass();  // released: both wheels lerp it back by 0.02
    const float once = held + (1 - held) * 0.02f;
    EXPECT_NEAR(bike->slip, once + (1 - once) * 0.02f, 1e-5f);
}

TEST_F(Step, BrakingSlipReturnsSlowlyWhileMovingAndQuicklyAtRest) {
    struct Case {
        float speed, rate;
    } cases[] = {{20, 0.002f}, {0.5f, 0.02f}};
    for (const Case& c : cases) {
        bike->slip = 3;
        bike->accel = -1;
        bike->brake = false;
        bike->speed = c.speed;
        pass();
        const float once = 3 + (1 - 3) * c.rate;
        EXPECT_NEAR(bike->slip, once + (1 - once) * c.rate, 1e-5f) << c.speed;
    }
}

TEST_F(Step, TheRearGripIsHighWhileTheSlipFactorStartsFromZero) {
    EXPECT_EQ(bike->slip, 0);
    frames(2);
    EXPECT_GT(wheel(1).forwardFriction.stiffness, 10);
    seconds(3);
    EXPECT_NEAR(wheel(1).forwardFriction.stiffness, 1, 0.01f);
}

TEST_F(Step, BothWheelsInTheAirGetTheExtraForceTwiceAndHangExtended) {
    moveBikeTo({0, 30, 0});
    frames(3);
    ASSERT_FALSE(wheel(0).isGrounded());
    ASSERT_FALSE(wheel(1).isGrounded());
    EXPECT_FALSE(bike->grounded);
    EXPECT_EQ(body->centerOfMass, Vec3(0, 0.2f, 0));
    EXPECT_EQ(body->angularDrag, 1);
    for (auto& w : bike->wheels) EXPECT_NEAR(w.axle->localPosition().y, w.startPos.y - 0.2f, 1e-5f);

    // One more step: gravity plus 2 x 10000 N downwards.
    const float vy = body->velocity().y;
    world.frame(0.02f);
    const float expected = -(9.81f + 20000 / body->mass) * 0.02f;
    EXPECT_NEAR(body->velocity().y - vy * (1 - body->drag * 0.02f), expected, 0.02f);
}

TEST_F(Step, OnTheGroundTheBodyRidesWithTheRollFrozenAndDrag10) {
    settle();
    EXPECT_TRUE(bike->grounded);
    EXPECT_EQ(body->constraints, RigidbodyConstraints::FreezeRotationZ);
    EXPECT_EQ(body->centerOfMass, bike->bikeSetting.shiftCentre);
    EXPECT_EQ(body->angularDrag, 10);
    // The axles follow the suspension within their travel.
    for (auto& w : bike->wheels) {
        EXPECT_GE(w.axle->localPosition().y, w.startPos.y - 0.2f);
        EXPECT_LE(w.axle->localPosition().y, w.startPos.y + 0.2f);
        EXPECT_NEAR(w.wheel->position().y, 0.3f, 0.02f);  // the visual wheel sits on the ground
    }
}

TEST_F(Step, AWheelieTakesTheFrontWheelOffTheGroundForTheEffectsAndTheAxle) {
    settle();
    bike->speed = 20;
    bike->accel = 1;
    pass();
    ASSERT_TRUE(wheel(0).isGrounded());
    bike->Wheelie = 10;
    pass();
    EXPECT_NEAR(bike->wheels[0].axle->localPosition().y, bike->wheels[0].startPos.y - 0.2f, 1e-5f);
    ASSERT_NE(effect(0), nullptr);
    EXPECT_FALSE(effect(0)->emissionEnabled);
    EXPECT_TRUE(bike->grounded);  // the rear wheel is handled last and still touches
    EXPECT_NE(body->centerOfMass, Vec3(0, 0.2f, 0));  // not in the air: the rear touches
}

TEST_F(Step, SteeringLimitShrinksWithSpeed) {
    struct Case {
        float speed, angle;
    } cases[] = {{0, 30}, {29, 30}, {30, 30}, {60, 15}, {220, 30 / (220.0f / 30)}, {2000, 1}};
    bike->steer = 1;
    for (const Case& c : cases) {
        bike->speed = c.speed;
        bike->driveAndSteer();
        EXPECT_NEAR(wheel(0).steerAngle, c.angle, 1e-4f) << c.speed;
        EXPECT_EQ(wheel(1).steerAngle, 0);
    }
    bike->steer = -0.5f;
    bike->speed = 60;
    bike->driveAndSteer();
    EXPECT_NEAR(wheel(0).steerAngle, -7.5f, 1e-4f);
}

TEST_F(Step, BrakeLightsBrightenWhileStandingOrBraking) {
    auto lights = [&] {
        float sum = 0;
        for (auto& l : bike->bikeLights.brakeLights) sum += l->intensity;
        return sum / bike->bikeLights.brakeLights.size();
    };
    ASSERT_EQ(bike->bikeLights.brakeLights.size(), 2u);
    seconds(2);  // standing still, no input
    EXPECT_GT(lights(), 7.9f);
    EXPECT_EQ(wheel(0).brakeTorque, 3000);
    EXPECT_EQ(wheel(1).brakeTorque, 3000);

    bike->accel = 1;
    bike->speed = 30;
    for (int i = 0; i < 100; ++i) bike->updateBrakeLights();
    EXPECT_LT(lights(), 0.01f);
    bike->accel = -1;
    bike->updateBrakeLights();
    EXPECT_NEAR(lights(), 0.8f, 0.01f);
}

TEST_F(Step, RollingDustOnASurfaceWithTheDustFlag) {
    moveBikeTo({20, 0.98f, 20});  // the sand field
    // Made with the level and quiet until a wheel touches: riding makes no objects.
    GameObject* premade = bike->Particle[1].get();
    ASSERT_NE(premade, nullptr);
    EXPECT_FALSE(effect(1)->emissionEnabled);
    settle();
    bike->accel = 1;
    bike->brake = false;
    bike->speed = 10;
    pass();
    ASSERT_NE(effect(1), nullptr);
    EXPECT_EQ(bike->Particle[1].get(), premade);
    EXPECT_EQ(bike->Particle[1]->name(), "WheelParticle");
    EXPECT_EQ(bike->Particle[1]->transform().parent(), &bike->transform());
    EXPECT_TRUE(bike->Particle[1]->activeSelf());
    EXPECT_TRUE(effect(1)->emissionEnabled);
    EXPECT_EQ(effectSound(1)->volume, 0.5f);
    EXPECT_TRUE(effectSound(1)->isPlaying());
    EXPECT_EQ(effectSound(1)->clip.name, "dust");
    EXPECT_EQ(effect(1)->startColor, bike->bikeSetting.hitGround[1].brakeColor);
    EXPECT_EQ(bike->Particle[2].get(), nullptr);
    EXPECT_EQ(bike->Particle[3].get(), nullptr);

    GameObject* made = bike->Particle[1].get();
    bike->speed = 4;
    pass();
    EXPECT_EQ(bike->Particle[1].get(), made);  // made once, reused
    EXPECT_FALSE(effect(1)->emissionEnabled);
    EXPECT_NEAR(effectSound(1)->volume, 0.5f * (1 - 10 * 0.02f), 1e-5f);
}

TEST_F(Step, SkiddingOnTheStreetShowsOnTheRearAndLeavesTheFrontAlone) {
    settle();
    bike->accel = 1;
    bike->brake = false;
    bike->speed = 10;
    pass();  // both effects exist now, off: the street raises no dust
    ASSERT_NE(effect(0), nullptr);
    ASSERT_NE(effect(1), nullptr);
    EXPECT_FALSE(effect(1)->emissionEnabled);

    bike->brake = true;
    bike->accel = 0.5f;
    bike->speed = 20;
    effectSound(0)->volume = 0.25f;
    pass();
    EXPECT_TRUE(effect(1)->emissionEnabled);
    EXPECT_NEAR(effectSound(1)->volume, 20.0f / 60, 1e-5f);
    EXPECT_EQ(effectSound(1)->clip.name, "skid");
    EXPECT_TRUE(effectSound(1)->isPlaying());
    EXPECT_FALSE(effect(0)->emissionEnabled);  // the front, with throttle, keeps what it had
    EXPECT_EQ(effectSound(0)->volume, 0.25f);
}

TEST_F(Step, TheSkidMarkEmitterOnAWheelFollowsItsContact) {
    Component* front = wheel(0).gameObject().addComponent<WheelSkidmarks>();
    Component* rear = wheel(1).gameObject().addComponent<WheelSkidmarks>();
    ASSERT_TRUE(front && rear);
    front->setEnabled(false);
    rear->setEnabled(false);
    settle();
    EXPECT_TRUE(front->enabled());
    EXPECT_TRUE(rear->enabled());
    bike->Wheelie = 10;  // the front counts as off the ground in a wheelie
    pass();
    EXPECT_FALSE(front->enabled());
    EXPECT_TRUE(rear->enabled());
    bike->Wheelie = 0;
    moveBikeTo({0, 30, 0});
    frames(3);
    EXPECT_FALSE(front->enabled());
    EXPECT_FALSE(rear->enabled());
}

TEST_F(Step, ASidewaysSlideWithoutBrakeSkidsTheRearOnly) {
    settle();
    bike->accel = 1;
    bike->speed = 10;
    pass();  // both effects made
    effectSound(0)->volume = 0.25f;
    // One step of the body sliding to its side: the tyres report the slide as sideways slip.
    bike->setEnabled(false);
    body->setVelocity({1.2f, 0, 0});
    world.frame(0.02f);
    bike->setEnabled(true);
    WheelHit hit;
    ASSERT_TRUE(wheel(1).getGroundHit(hit));
    ASSERT_GT(std::fabs(hit.sidewaysSlip), 0.6f);
    bike->brake = false;
    bike->accel = 0.5f;
    bike->speed = 20;
    pass();
    EXPECT_TRUE(effect(1)->emissionEnabled);
    EXPECT_NEAR(effectSound(1)->volume, 20.0f / 60, 1e-5f);
    EXPECT_EQ(effectSound(1)->clip.name, "skid");
    EXPECT_EQ(effectSound(0)->volume, 0.25f);  // the front, with throttle, keeps its effect
}

TEST_F(Step, NoGroundEffectTemplateNoEffects) {
    // A level without the template: the ones made with the level are not there either.
    bike->bikeParticles.brakeParticlePrefab = nullptr;
    for (auto& p : bike->Particle) p = nullptr;
    settle();
    bike->accel = 1;
    bike->speed = 10;
    pass();
    EXPECT_EQ(bike->Particle[0].get(), nullptr);
    EXPECT_TRUE(bike->grounded);
}

TEST_F(Step, ACrashSwapsThePhysicsWheelsForTheWheelCollidersAndFreesTheBody) {
    settle();
    auto* plainFront = bike->wheels[0].wheel->getComponent<Collider>();
    ASSERT_NE(plainFront, nullptr);
    EXPECT_FALSE(plainFront->enabled());
    bike->crash = true;
    frames(3);
    EXPECT_FALSE(wheel(0).enabled());
    EXPECT_FALSE(wheel(1).enabled());
    EXPECT_TRUE(plainFront->enabled());
    EXPECT_EQ(body->constraints, RigidbodyConstraints::None);
    // Disabled physics wheels touch nothing, so the airborne branch moves the centre of mass on.
    EXPECT_EQ(body->centerOfMass, Vec3(0, 0.2f, 0));
    EXPECT_EQ(bike->bikeSetting.MainBody->localRotation(), identityQuat());
    EXPECT_EQ(bike->Wheelie, 0);

    bike->crash = false;
    frames(3);
    EXPECT_TRUE(wheel(0).enabled());
    EXPECT_FALSE(plainFront->enabled());
    EXPECT_EQ(body->constraints, RigidbodyConstraints::FreezeRotationZ);
}

TEST_F(Step, EngineSoundMix) {
    AudioSource& low = *bike->bikeSounds.LowEngine;
    AudioSource& high = *bike->bikeSounds.HighEngine;
    struct Case {
        float rpm;
        float pitch;
    } pitches[] = {{0, 1}, {700, 1.2f}, {4000, 2.2f}, {2350, 1.7f}, {40000, 10}};
    for (const Case& c : pitches) {
        bike->motorRPM = c.rpm;
        bike->engineSound();
        EXPECT_NEAR(bike->Pitch, c.pitch, 1e-4f) << c.rpm;
    }

    // Pulling in gear: high layer up, low layer down, both at the pitch.
    bike->currentGear = 2;
    bike->accel = 1;
    bike->shiftTime = 0;
    bike->motorRPM = 3000;
    low.volume = 0.3f;
    high.volume = 0;
    bike->engineSound();
    EXPECT_NEAR(low.volume, 0.24f, 1e-5f);
    EXPECT_NEAR(high.volume, 0.06f, 1e-5f);
    EXPECT_EQ(high.pitch, bike->Pitch);
    EXPECT_EQ(low.pitch, bike->Pitch);
    EXPECT_EQ(bike->PitchDelay, bike->Pitch);

    // Just after a shift: the low layer takes over.
    bike->shiftTime = 1;
    bike->engineSound();
    EXPECT_NEAR(bike->shiftTime, 0.9f, 1e-6f);
    EXPECT_NEAR(low.volume, 0.24f + (0.3f - 0.24f) * 0.1f, 1e-5f);

    // Reverse: both fade, the pitch stays.
    const float pitchBefore = high.pitch;
    bike->currentGear = 0;
    bike->motorRPM = 4000;
    bike->engineSound();
    EXPECT_EQ(high.pitch, pitchBefore);

    // Sound off: the volumes stay, the pitches still follow.
    Prefs::setString(prefkey::soundStatus, prefkey::off);
    bike->currentGear = 3;
    bike->shiftTime = 0;
    low.volume = 0.2f;
    high.volume = 0.1f;
    bike->motorRPM = 2000;
    bike->engineSound();
    EXPECT_EQ(low.volume, 0.2f);
    EXPECT_EQ(high.volume, 0.1f);
    EXPECT_EQ(high.pitch, bike->Pitch);
    const float idle = bike->bikeSounds.IdleEngine->volume;
    seconds(1);
    EXPECT_EQ(bike->bikeSounds.IdleEngine->volume, idle);
}

}  // namespace
}  // namespace mt::biketest
