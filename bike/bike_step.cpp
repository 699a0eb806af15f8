// One physics step of the bike, stage by stage.
#include <cmath>

#include "bike/bike_control.h"
#include "bike/skidmarks.h"
#include "common/pref_keys.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/platform/prefs_store.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/scene/instantiate.h"

namespace mt {

namespace {

// Scales the body's velocity into the `speed` that the stages below compare with: a velocity of 10
// reads as 27.
constexpr float kSpeedFactor = 2.7f;
constexpr float kCoastBrake = 3000;
constexpr float kOverSpeedBrake = 2000;
constexpr float kMaxEngineRPM = 5500;
constexpr float kEngineRPMAfterCut = 5200;
const Vec3 kAirCentre{0, 0.2f, 0};
const Vec3 kAirForce{0, -10000, 0};

// Values that ease towards a target reach it once they are this close, instead of decaying for
// ever into subnormal floats.
float settle(float v, float target, float eps) { return std::fabs(v - target) < eps ? target : v; }
constexpr float kRPMEps = 0.01f, kLevelEps = 1e-4f;

bool soundOn() { return Prefs::getString(prefkey::soundStatus) == prefkey::on; }

void setEmission(ParticleSystem& p, bool on) { p.emissionEnabled = on; }

// The skid-mark emitter that may sit on a physics wheel's object, found by its class.
void switchSkidmarks(WheelCollider& c, bool on) {
    if (auto* skid = c.gameObject().getComponent<WheelSkidmarks>()) skid->setEnabled(on);
}

}  // namespace

void BikeControl::reserveParticles(ParticleSystem& p) {
    p.emit(p.maxParticles);
    p.clear();
}

// The order carries data forward. The gearbox and the wheels compare with the measured speed,
// reverseThrottle may flip the accel that readInput set, and a braking wheel zeroes the wantedRPM
// from throttleTarget. wheelPass leaves the wheel samples and curTorque for engineSpeedAndTorque,
// whose driveTorque_ then goes to the wheels in driveAndSteer.
void BikeControl::fixedUpdate() {
    if (!ready_) return;
    // The mode a tap chose between two steps steers the very next one.
    refreshControlMode();
    measureSpeed();
    setUpBody();
    readInput();
    updateBrakeLights();
    automaticGearbox();
    reverseThrottle();
    throttleTarget();
    wheelPass();
    engineSpeedAndTorque();
    driveAndSteer();
    engineSound();
    // The pose acts on the physics (the roll hold turns the body, the wheelie lifts the front
    // wheel off the ground test, the rider rides on the main body), so it runs with the step.
    poseBody();
}

void BikeControl::measureSpeed() { speed = glm::length(myRigidbody->velocity()) * kSpeedFactor; }

// Both branches set the centre of mass again each step, because wheelStage moves it to kAirCentre
// while the bike is in the air.
void BikeControl::setUpBody() {
    Rigidbody& body = *myRigidbody;
    if (crash) {
        body.constraints = RigidbodyConstraints::None;
        body.setCenterOfMass({0, 0, 0});
    } else {
        body.constraints = RigidbodyConstraints::FreezeRotationZ;
        body.setCenterOfMass(bikeSetting.shiftCentre);
    }
}

// Steering moves a fixed amount per step, with no time factor: 0 to 1 takes 10 steps at 0.1 and 15
// at 0.07. Tilt and touch leave brake and shift as they stand.
void BikeControl::readInput() {
    if (!activeControl) {
        accel = 0;
        steer = 0;
        shift = false;
        brake = false;
        return;
    }
    switch (controlMode) {
        case ControlMode::tilt:
            accel = accelFwd != 0 ? accelFwd : accelBack;
            // The tilt is filtered, calibrated and clamped before it steers (tilt_filter.h).
            steer = moveTowards(steer, Input::tiltSteer(Prefs::getFloat(prefkey::tiltSensitivity, 1.0f)), 0.1f);
            break;
        case ControlMode::touch:
            accel = accelFwd != 0 ? accelFwd : accelBack;
            steer = moveTowards(steer, steerAmount, 0.07f);
            break;
        case ControlMode::simple:
            accel = 0;
            shift = false;
            brake = false;
            if (crash) {
                steer = 0;
            } else {
                steer = moveTowards(steer, Input::getAxis("Horizontal"), 0.1f);
                accel = Input::getAxis("Vertical");
                brake = Input::getButton("Jump");
                shift = Input::getKey("left shift") || Input::getKey("right shift");
            }
            break;
    }
}

// Lit at a standstill too. Each step closes a tenth of the gap: from 0 towards 8 the intensity
// goes 0.8, 1.52, 2.168.
void BikeControl::updateBrakeLights() {
    const float target = accel < 0 || speed < 1 ? 8.0f : 0.0f;
    for (Ref<Light>& l : bikeLights.brakeLights)
        if (l) l->intensity = settle(lerp(l->intensity, target, 0.1f), target, kLevelEps);
}

// Gear 0 is reverse, entered from first only below speed 1 with negative accel. The rpm downshift
// needs gear 2 or higher, so slowing down alone never selects reverse.
void BikeControl::automaticGearbox() {
    if (!bikeSetting.automaticGear) return;
    const BikeSetting& s = bikeSetting;
    if (currentGear == 1 && accel < 0) {
        if (speed < 1) ShiftDown();
    } else if (currentGear == 0 && accel > 0) {
        if (speed < 5) ShiftUp();
    } else if (motorRPM > s.shiftUpRPM && accel > 0 && speed > 10 && !brake) {
        ShiftUp();
    } else if (motorRPM < s.shiftDownRPM && currentGear >= 2) {
        ShiftDown();
    }
}

// In reverse the sign of accel is turned, so that pulling back counts as throttle further on and
// pushing forward as braking. Speed is never negative, so this takes a negative gears[0]: with -10
// it applies below speed 100. readInput writes accel afresh each step, so the flips do not pile
// up.
void BikeControl::reverseThrottle() {
    if (speed < 1) Backward = true;
    if (currentGear == 0 && Backward) {
        if (speed < -10 * bikeSetting.gears[0]) accel = -accel;
    } else {
        Backward = false;
    }
}

// Goes a tenth of the way each step: at full accel from zero, 550, 1045, 1490.5. driveAndSteer
// gives no motor torque to a wheel that turns faster than this.
void BikeControl::throttleTarget() {
    const float target = kMaxEngineRPM * accel;
    wantedRPM = settle(0.1f * target + 0.9f * wantedRPM, target, kRPMEps);
}

// wheelStage reads wheels[0] and wheels[1], the rear one, so both must exist. The wheels share
// slip, w_rotate and grounded; after the pass, grounded tells only about the last wheel.
void BikeControl::wheelPass() {
    driveSum_ = 0;
    driveCount_ = 0;
    for (int i = 0; i < static_cast<int>(wheels.size()); ++i) wheelStage(i);
}

void BikeControl::wheelStage(int i) {
    WheelComponent& w = wheels[i];
    WheelCollider& c = *w.collider;
    const BikeSetting& s = bikeSetting;
    const bool rear = i == 1;
    const float dt = Time::deltaTime();

    // Drive-wheel sample for the engine speed.
    if (w.drive) {
        // In neutral the engine follows the throttle, not the wheels: idleRPM 500 at full accel
        // samples 1000, before the gear ratio is applied.
        if (NeutralGear)
            driveSum_ += 2 * s.idleRPM * accel;
        else if (brake && currentGear <= 1)
            driveSum_ += accel * s.idleRPM;
        else
            driveSum_ += c.rpm();
        ++driveCount_;
    }

    // A crashed bike rolls on the visual wheels' plain colliders instead of the physics wheels.
    if (Collider* plain = w.wheel->getComponent<Collider>()) plain->setEnabled(crash);
    c.setEnabled(!crash);

    // Braking, and the rear slip factor.
    if (!brake && accel >= 0) {
        c.brakeTorque = accel == 0 ? kCoastBrake : 0;
        slip = settle(lerp(slip, 1, 0.02f), 1, 1e-6f);
        // Remembers the angle from before the brakes went on, for the braking branch to hold.
        w_rotate = w.rotation;
    } else if (accel < 0 || rear) {
        if (brake && accel > 0)
            slip = lerp(slip, s.slipBrake, 0.01f * accel);
        else if (speed > 1)
            slip = lerp(slip, 1, 0.002f);
        else
            slip = lerp(slip, 1, 0.02f);
        // Negative accel brakes both wheels, `brake` alone only the rear. Zeroing wantedRPM makes
        // driveAndSteer cut the torque of a driven wheel that still turns, and going back to
        // w_rotate each step makes the wheel look locked.
        wantedRPM = 0;
        c.brakeTorque = s.brakePower;
        w.rotation = w_rotate;
    }

    // The rear grip follows the slip factor.
    if (rear) {
        // Slip divides the grip: stiffness 2 with a slip of 1.25 gives 1.6. Slip must stay above
        // zero.
        c.forwardFriction.stiffness = s.stiffness / slip;
        c.sidewaysFriction.stiffness = s.stiffness / slip;
    }

    boost();

    w.rotation = repeat(w.rotation + dt * c.rpm() * 360 / 60, 360);
    w.wheel->setLocalRotation(euler(w.rotation, 0, 0));
    Transform& axle = *w.axle;
    const Vec3 p = axle.localPosition();
    const float travel = bikeWheels.setting.Distance;
    float y;

    WheelHit hit;
    const bool touching = c.getGroundHit(hit);
    // While Wheelie is not zero the front wheel takes the airborne branch, whatever it touches.
    if (touching && (rear || Wheelie == 0)) {
        if (bikeParticles.brakeParticlePrefab) groundEffect(i, w, hit);
        // d is the height of the wheel's centre over the contact point, along the bike's up axis.
        // With radius 0.3 and d 0.35 the axle drops by 0.05, which sets the tyre on the ground.
        const float d = glm::dot(w.wheel->position() - hit.point, transform().up());
        y = clamp(p.y - (d - c.radius), w.startPos.y - travel, w.startPos.y + travel);
        myRigidbody->angularDrag = crash ? 0.0f : 10.0f;
        grounded = true;
        switchSkidmarks(c, true);
    } else {
        grounded = false;
        switchSkidmarks(c, false);
        if (GameObject* effect = Particle[i].get())
            if (auto* ps = effect->getComponent<ParticleSystem>()) setEmission(*ps, false);
        y = w.startPos.y - travel;
        if (!wheels[0].collider->isGrounded() && !wheels[1].collider->isGrounded()) {
            // Each airborne wheel's stage comes through here, so with both off the ground the
            // force is added twice in a step, 20000 down in all.
            myRigidbody->setCenterOfMass(kAirCentre);
            myRigidbody->angularDrag = 1;
            myRigidbody->addForce(kAirForce, ForceMode::Force);
        }
    }
    axle.setLocalPosition({p.x, y, p.z});
}

// wheelStage calls this once per wheel, so with two wheels the rates double: powerShift drains 20
// a second, lasting 5 s from 100, and refills at 10 a second. Once it is empty, shifmotor locks
// the boost out until more than 20 is back, about 2 s later; without that lock a held shift would
// keep it at zero.
void BikeControl::boost() {
    const BikeSetting& s = bikeSetting;
    const float dt = Time::deltaTime();
    AudioSource& nitro = *bikeSounds.nitro;
    ParticleSystem& flame1 = *bikeParticles.shiftParticle1;
    ParticleSystem& flame2 = *bikeParticles.shiftParticle2;
    if (shift && currentGear >= 2 && speed > 50 && shifmotor) {
        shifting = true;
        if (powerShift == 0) shifmotor = false;
        powerShift = moveTowards(powerShift, 0, 10 * dt);
        nitro.volume = settle(lerp(nitro.volume, 1, 10 * dt), 1, kLevelEps);
        if (!nitro.isPlaying()) nitro.play();
        curTorque = powerShift > 0 ? s.shiftPower : s.bikePower;
        const float rate = powerShift > 0 ? 50.0f : 0.0f;
        flame1.emissionRate = settle(lerp(flame1.emissionRate, rate, 10 * dt), rate, kLevelEps);
        flame2.emissionRate = settle(lerp(flame2.emissionRate, rate, 10 * dt), rate, kLevelEps);
    } else {
        shifting = false;
        if (powerShift > 20) shifmotor = true;
        nitro.volume = moveTowards(nitro.volume, 0, 2 * dt);
        if (nitro.volume == 0 && nitro.isPlaying()) nitro.stop();
        powerShift = moveTowards(powerShift, 100, 5 * dt);
        curTorque = s.bikePower;
        flame1.emissionRate = settle(lerp(flame1.emissionRate, 0, 10 * dt), 0, kLevelEps);
        flame2.emissionRate = settle(lerp(flame2.emissionRate, 0, 10 * dt), 0, kLevelEps);
    }
}

// Runs while Particle[i] is empty; later steps reuse the stored effect. On null, groundEffect
// gives up for this step and tries again at the next contact.
GameObject* BikeControl::makeWheelEffect(std::size_t i, const WheelComponent& w) {
    GameObject* effect = instantiate(*bikeParticles.brakeParticlePrefab, &transform());
    if (!effect) return nullptr;
    effect->setName("WheelParticle");
    effect->transform().setPositionAndRotation(w.wheel->position(), identityQuat());
    effect->setActive(true);
    if (auto* emitter = effect->getComponent<ParticleSystem>()) reserveParticles(*emitter);
    auto* source = effect->addComponent<AudioSource>();
    source->playOnAwake = false;
    source->loop = true;
    Particle[i] = effect;
    return effect;
}

void BikeControl::groundEffect(int i, const WheelComponent& w, const WheelHit& hit) {
    const float dt = Time::deltaTime();
    GameObject* effect = Particle[i].get();
    if (!effect) effect = makeWheelEffect(static_cast<std::size_t>(i), w);
    if (!effect) return;
    ParticleSystem* emitter = effect->getComponent<ParticleSystem>();
    AudioSource* sound = effect->getComponent<AudioSource>();
    if (!emitter || !sound) return;

    const float s = hit.sidewaysSlip;
    bool dust = false;
    static const std::string kNoTag;
    const std::string& tag = hit.collider ? hit.collider->gameObject().tag() : kNoTag;
    // The loop has no break: if several entries carry the tag, the last one decides dust and
    // colour.
    for (const HitGround& h : bikeSetting.hitGround) {
        if (h.tag != tag) continue;
        dust = h.grounded;
        if ((brake || std::fabs(s) > 0.5f) && speed > 1) {
            if (sound->clip.get() != h.brakeSound.get()) sound->setClip(h.brakeSound);
        } else if (sound->clip.get() != h.groundSound.get() && !sound->isPlaying()) {
            sound->setClip(h.groundSound);
        }
        emitter->startColor = h.brakeColor;
    }

    // Dusty ground raises particles just by riding above speed 5. Otherwise it takes `brake` or a
    // side slip above 0.6, and the front wheel joins in only with negative accel. Skid volume
    // grows with speed: 30 gives 0.5.
    if (dust && speed > 5 && !brake) {
        setEmission(*emitter, true);
        sound->volume = 0.5f;
        if (!sound->isPlaying()) sound->play();
    } else if ((!brake && std::fabs(s) <= 0.6f) || speed <= 1) {
        setEmission(*emitter, false);
        sound->volume = settle(lerp(sound->volume, 0, 10 * dt), 0, kLevelEps);
    } else if (accel < 0 || i == 1) {
        if (!sound->isPlaying()) sound->play();
        setEmission(*emitter, true);
        sound->volume = clamp(speed / 60, 0, 1);
    }
}

void BikeControl::engineSpeedAndTorque() {
    const BikeSetting& s = bikeSetting;
    const float avg = driveCount_ >= 2 ? driveSum_ / static_cast<float>(driveCount_) : driveSum_;
    // Wheel rpm times gear ratio is what motorRPM eases to, 5% a step: 300 rpm at a ratio of 10
    // asks for 3000, so 2000 becomes 2050. The absolute value keeps it positive in reverse.
    const float engine = std::fabs(avg * s.gears[currentGear]);
    motorRPM = settle(0.95f * motorRPM + 0.05f * engine, engine, kRPMEps);
    if (motorRPM > kMaxEngineRPM) motorRPM = kEngineRPMAfterCut;
    const int last = static_cast<int>(efficiencyTable.size()) - 1;
    // With a table step of 250, 3100 rpm falls in band 12. Higher rpm than the table covers uses
    // its last entry, so it needs at least one.
    int band = static_cast<int>(motorRPM / efficiencyTableStep);
    band = band < 0 ? 0 : band > last ? last : band;
    driveTorque_ = curTorque * s.gears[currentGear] * efficiencyTable[band];
}

void BikeControl::driveAndSteer() {
    const BikeSetting& s = bikeSetting;
    for (WheelComponent& w : wheels) {
        WheelCollider& c = *w.collider;
        if (w.drive) {
            if (std::fabs(c.rpm()) > std::fabs(wantedRPM)) {
                c.motorTorque = 0;
            } else if (brake || accel == 0 || NeutralGear) {
                c.motorTorque = 0;
            } else if ((speed < s.LimitForwardSpeed && currentGear > 0) ||
                       (speed < s.LimitBackwardSpeed && currentGear == 0)) {
                // The old torque loses a tenth while driveTorque_ is added, so a steady 100 builds
                // up as 100, 190, 271 and levels off near 1000.
                c.motorTorque = 0.9f * c.motorTorque + driveTorque_;
            } else {
                c.motorTorque = 0;
                c.brakeTorque = kOverSpeedBrake;
            }
        }
        // Steering narrows with speed: with maxSteer 25 and maxSteerAngle 30, full steer gives 25
        // up to speed 30 and about 8.3 at 90.
        c.steerAngle = steer * w.maxSteer / clamp(speed / s.maxSteerAngle, 1, s.maxSteerAngle);
    }
}

void BikeControl::engineSound() {
    const BikeSetting& s = bikeSetting;
    AudioSource& low = *bikeSounds.LowEngine;
    AudioSource& high = *bikeSounds.HighEngine;
    const bool mixing = soundOn();
    Pitch = clamp((motorRPM - s.idleRPM) / (s.shiftUpRPM - s.idleRPM) + 1.2f, 1, 10);
    shiftTime = moveTowards(shiftTime, 0, 0.1f);
    if (Pitch != 1 && currentGear != 0) {
        // Rising pitch or open throttle brings up the high engine sound, otherwise the low one.
        // PitchDelay holds the pitch of the previous pass through here, so it is written after
        // this test.
        if ((Pitch > PitchDelay || accel > 0) && shiftTime == 0) {
            if (mixing) {
                low.volume = settle(lerp(low.volume, 0, 0.2f), 0, kLevelEps);
                high.volume = settle(lerp(high.volume, 0.3f, 0.2f), 0.3f, kLevelEps);
            }
        } else if (mixing) {
            low.volume = settle(lerp(low.volume, 0.3f, 0.1f), 0.3f, kLevelEps);
            high.volume = settle(lerp(high.volume, 0, 0.2f), 0, kLevelEps);
        }
        high.pitch = Pitch;
        low.pitch = Pitch;
        PitchDelay = Pitch;
    } else if (mixing) {
        low.volume = settle(lerp(low.volume, 0, 0.1f), 0, kLevelEps);
        high.volume = settle(lerp(high.volume, 0, 0.1f), 0, kLevelEps);
    }
}

}  // namespace mt
