// The player's motorbike: one rigid body on two physics wheels, with its engine, gearbox, boost,
// brakes, steering, brake lights, engine sounds, ground effects, and the visual lean and wheelie.
//
// Every fixed step runs the stages below in their order, then the lean / wheelie / handlebar pose
// and the roll hold (fixedUpdate): the pose acts on the physics, so a ride takes the same steps at
// any frame length. Every frame runs the control-mode refresh (the step refreshes it too) and the
// manual shift keys (update). Other components write the input fields (accelFwd, accelBack, steerAmount,
// brake, shift) and read the state (speed, currentGear, motorRPM, powerShift, crash…).
//
// Fields are public and registered by their code names, so scenes set them and tools read them;
// records are plain data filled by the scene. A bike whose required references are missing is
// refused at scene load (validate) and, made in code, logs one line naming the field and stays idle.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/control_mode.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"

namespace mt {

class AudioSource;
class Light;
class ParticleSystem;
class Rigidbody;
class WheelCollider;
struct WheelHit;

class BikeControl : public Component {
public:
    struct ConnectWheel {
        Ref<Transform> wheelFront;  // the visual wheels, which spin
        Ref<Transform> wheelBack;
        Ref<Transform> AxleFront;   // the visual axles, which follow the suspension
        Ref<Transform> AxleBack;
    };
    struct WheelSetting {
        float Radius = 0.3f;     // physics wheel radius
        float Weight = 1000;     // physics wheel mass
        float Distance = 0.2f;   // suspension travel, and the visual axle's travel each way
    };
    struct BikeWheels {
        ConnectWheel wheels;
        WheelSetting setting;
    };
    struct BikeLights {
        std::vector<Ref<Light>> brakeLights;
    };
    struct BikeSounds {
        Ref<AudioSource> IdleEngine;
        Ref<AudioSource> LowEngine;
        Ref<AudioSource> HighEngine;
        Ref<AudioSource> nitro;
    };
    struct BikeParticles {
        Ref<GameObject> brakeParticlePrefab;  // copied once per wheel when the bike is made
        Ref<ParticleSystem> shiftParticle1;   // boost flames
        Ref<ParticleSystem> shiftParticle2;
    };
    // One ground surface, matched by the tag of the collider a wheel touches.
    struct HitGround {
        std::string tag = "street";
        bool grounded = false;  // raises rolling dust and sound
        Res<AudioClip> brakeSound;
        Res<AudioClip> groundSound;
        Color brakeColor;
    };
    struct BikeSetting {
        bool showNormalGizmos = false;
        std::vector<HitGround> hitGround;
        Ref<Transform> bikerMan;
        std::vector<Ref<Transform>> cameraSwitchView;
        Ref<Transform> MainBody;
        Ref<Transform> bikeSteer;
        float maxWheelie = 40;
        float speedWheelie = 30;
        float slipBrake = 3;
        float springs = 35000;
        float dampers = 4000;
        float bikePower = 120;
        float shiftPower = 150;
        float brakePower = 8000;
        Vec3 shiftCentre{0, -0.6f, 0};
        float maxSteerAngle = 30;
        float maxTurn = 1.5f;
        float shiftDownRPM = 1500;
        float shiftUpRPM = 4000;
        float idleRPM = 700;
        float stiffness = 1;
        bool automaticGear = true;
        std::vector<float> gears{-10, 9, 6, 4.5f, 3, 2.5f};
        float LimitBackwardSpeed = 60;
        float LimitForwardSpeed = 220;
    };
    struct WheelComponent {
        Ref<Transform> wheel;
        Ref<Transform> axle;
        Ref<WheelCollider> collider;
        Vec3 startPos{0, 0, 0};  // the axle's local position at set-up; y is its rest height
        float rotation = 0;      // visual spin, degrees in 0 … 360
        float maxSteer = 0;
        bool drive = false;
    };

    // The bike of the current level: the most recently created one.
    static Ref<BikeControl> instance;

    ControlMode controlMode = ControlMode::simple;
    bool activeControl = false;
    BikeWheels bikeWheels;
    BikeLights bikeLights;
    BikeSounds bikeSounds;
    BikeParticles bikeParticles;
    std::vector<Ref<GameObject>> Particle = std::vector<Ref<GameObject>>(4);
    BikeSetting bikeSetting;
    Quat SteerRotation{1, 0, 0, 0};
    bool grounded = true;
    float MotorRotation = 0;
    bool crash = false;
    float steer = 0;
    bool brake = false;
    float slip = 0;
    bool Backward = false;
    float steer2 = 0;
    float accel = 0;
    bool shifmotor = false;
    float curTorque = 100;
    float powerShift = 100;
    bool shift = false;
    float flipRotate = 0;
    float speed = 0;
    std::vector<float> efficiencyTable{0.6f, 0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f, 1.0f, 1.0f, 0.95f, 0.8f,
                                       0.7f, 0.6f, 0.5f, 0.45f, 0.4f, 0.36f, 0.33f, 0.3f, 0.2f, 0.1f, 0.05f};
    float efficiencyTableStep = 250;
    float shiftDelay = 0;
    float Pitch = 0;
    float PitchDelay = 0;
    float shiftTime = 0;
    int currentGear = 0;
    bool NeutralGear = true;
    float motorRPM = 0;
    float wantedRPM = 0;
    float w_rotate = 0;
    Ref<Rigidbody> myRigidbody;
    bool shifting = false;
    float Wheelie = 0;
    Quat deltaRotation1{1, 0, 0, 0};
    Quat deltaRotation2{1, 0, 0, 0};
    float accelFwd = 0;
    float accelBack = 0;
    float steerAmount = 0;
    std::vector<WheelComponent> wheels;

    // Operations.
    WheelComponent SetWheelComponent(Ref<Transform> wheel, Ref<Transform> axle, bool drive, float maxSteer);
    void SelectControl(int choice);
    void ShiftUp();
    void ShiftDown();

    std::optional<ConfigError> validate() const override;
    void awake() override;
    void update() override;
    void fixedUpdate() override;

    // Seconds of game time since the bike's scene started: the clock of shiftDelay.
    float levelTime() const;
    // The engine torque of the last step, before it reaches the driven wheel.
    float driveTorque() const { return driveTorque_; }

    // The stages of one physics step, in the order fixedUpdate runs them. Public so that tests and
    // tools can run one stage on a prepared state.
    void measureSpeed();
    void setUpBody();
    void readInput();
    void updateBrakeLights();
    void automaticGearbox();
    void reverseThrottle();
    void throttleTarget();
    void wheelPass();
    void engineSpeedAndTorque();
    void driveAndSteer();
    void engineSound();

    // The frame tasks, in the order update runs them.
    void refreshControlMode();
    void manualShiftKeys();
    // The pose, last in every step.
    void poseBody();

private:
    void wheelStage(int i);
    void boost();
    void groundEffect(int i, const WheelComponent& w, const WheelHit& hit);
    // A wheel's dust emitter with its looping ground sound, made once and kept in Particle[i].
    GameObject* makeWheelEffect(std::size_t i, const WheelComponent& w);
    // Grows an emitter's particle store to its limit once, so that emitting later allocates nothing.
    static void reserveParticles(ParticleSystem& p);

    bool ready_ = false;     // set-up done with every required reference present
    double sceneStart_ = 0;  // game time at set-up
    float driveSum_ = 0;     // drive-wheel samples of this step's wheel pass
    int driveCount_ = 0;
    float driveTorque_ = 0;  // T of the last step
};

// Registers BikeControl, its records and ControlMode with the registry. Idempotent.
void registerBikeTypes();

}  // namespace mt
