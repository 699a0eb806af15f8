/*
 * Checks and sets up the bike, then handles gear changes and the per-frame tasks. awake runs
 * validate first and builds the two physics wheels from the visual ones; ready_ is set only at the
 * end, and update does nothing without it. Both shift operations share shiftDelay, the earliest
 * time on the levelTime clock at which the next shift is accepted.
 */
#include "bike/bike_control.h"

#include "common/pref_keys.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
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

Ref<BikeControl> BikeControl::instance;

namespace {

std::optional<ConfigError> missing(const char* field) { return ConfigError{field, "required reference is not set"}; }

}  // namespace

// Returns the first fault found, with the field's full path. awake and the pose dereference
// several of these references without checking again, so a newly required one belongs here too.
// IdleEngine, bikeSteer and brakeParticlePrefab are not checked; code using the last two tests
// them first.
std::optional<ConfigError> BikeControl::validate() const {
    const ConnectWheel& cw = bikeWheels.wheels;
    if (!cw.wheelFront) return missing("bikeWheels.wheels.wheelFront");
    if (!cw.wheelBack) return missing("bikeWheels.wheels.wheelBack");
    if (!cw.AxleFront) return missing("bikeWheels.wheels.AxleFront");
    if (!cw.AxleBack) return missing("bikeWheels.wheels.AxleBack");
    // The crashed bike rolls on plain colliders carried by the visual wheels.
    if (!cw.wheelFront->getComponent<Collider>())
        return ConfigError{"bikeWheels.wheels.wheelFront", "the visual wheel carries no collider for the crashed state"};
    if (!cw.wheelBack->getComponent<Collider>())
        return ConfigError{"bikeWheels.wheels.wheelBack", "the visual wheel carries no collider for the crashed state"};
    if (!bikeSetting.MainBody) return missing("bikeSetting.MainBody");
    if (!bikeSounds.LowEngine) return missing("bikeSounds.LowEngine");
    if (!bikeSounds.HighEngine) return missing("bikeSounds.HighEngine");
    if (!bikeSounds.nitro) return missing("bikeSounds.nitro");
    if (!bikeParticles.shiftParticle1) return missing("bikeParticles.shiftParticle1");
    if (!bikeParticles.shiftParticle2) return missing("bikeParticles.shiftParticle2");
    for (std::size_t i = 0; i < bikeLights.brakeLights.size(); ++i)
        if (!bikeLights.brakeLights[i])
            return ConfigError{"bikeLights.brakeLights[" + std::to_string(i) + "]", "required reference is not set"};
    if (bikeSetting.gears.empty()) return ConfigError{"bikeSetting.gears", "needs at least the reverse gear"};
    if (efficiencyTable.empty()) return ConfigError{"efficiencyTable", "needs at least one band"};
    if (!getComponent<Rigidbody>()) return ConfigError{"myRigidbody", "the bike's object has no Rigidbody"};
    return std::nullopt;
}

void BikeControl::awake() {
    // Returning here leaves instance pointing at whatever bike it held before, and ready_ false.
    if (auto fault = validate()) {
        Log::line("BikeControl on " + gameObject().path() + ": " + fault->field + ": " + fault->message);
        return;
    }
    instance = this;
    // The automatic gearbox doesn't use neutral. Were the flag left at its default of true,
    // ShiftDown in gear 0 would pass its guard and step to gear -1.
    if (bikeSetting.automaticGear) NeutralGear = false;
    myRigidbody = getComponent<Rigidbody>();
    // The handlebar's rest rotation; poseBody turns the handlebar from it by the front wheel's
    // steering angle.
    if (bikeSetting.bikeSteer) SteerRotation = bikeSetting.bikeSteer->localRotation();

    const ConnectWheel& cw = bikeWheels.wheels;
    wheels.clear();
    // The order matters: poseBody reads the steering angle from wheels[0], and the bike report
    // takes index 0 as front and 1 as rear. The front wheel steers, the back one drives.
    wheels.push_back(SetWheelComponent(cw.wheelFront, cw.AxleFront, false, bikeSetting.maxSteerAngle));
    wheels.push_back(SetWheelComponent(cw.wheelBack, cw.AxleBack, true, 0));

    // Both physics wheels run in the bike's centre plane, wherever the visual wheels sit sideways.
    for (WheelComponent& w : wheels) {
        Transform& holder = w.collider->transform();
        Vec3 p = holder.localPosition();
        holder.setLocalPosition({0, p.y, p.z});
    }
    const WheelSetting& ws = bikeWheels.setting;
    for (WheelComponent& w : wheels) {
        WheelCollider& c = *w.collider;
        c.suspensionDistance = ws.Distance;
        c.suspensionSpring.spring = bikeSetting.springs;
        c.suspensionSpring.damper = bikeSetting.dampers;
        c.radius = ws.Radius;
        c.mass = ws.Weight;
        // The sideways curve has its two slip points earlier than the forward one, at 0.2 and 0.5
        // against 0.4 and 0.8. Both take their stiffness from the same setting.
        c.forwardFriction.extremumSlip = 0.4f;
        c.forwardFriction.asymptoteSlip = 0.8f;
        c.forwardFriction.asymptoteValue = 0.5f;
        c.forwardFriction.stiffness = bikeSetting.stiffness;
        c.sidewaysFriction.extremumSlip = 0.2f;
        c.sidewaysFriction.asymptoteSlip = 0.5f;
        c.sidewaysFriction.asymptoteValue = 0.75f;
        c.sidewaysFriction.stiffness = bikeSetting.stiffness;
    }
    reserveParticles(*bikeParticles.shiftParticle1);
    reserveParticles(*bikeParticles.shiftParticle2);
    // Each wheel's dust and its sound, made with the level rather than at the wheel's first touch
    // of the ground, so that riding makes no objects; kept quiet until a wheel touches.
    if (bikeParticles.brakeParticlePrefab) {
        // Bounded by both lists, as the scene may give Particle a length other than its default
        // four.
        for (std::size_t i = 0; i < wheels.size() && i < Particle.size(); ++i) {
            // An effect already placed in the slot is kept and its emission left as it is.
            if (Particle[i]) continue;
            GameObject* effect = makeWheelEffect(i, wheels[i]);
            if (!effect) break;
            if (auto* emitter = effect->getComponent<ParticleSystem>()) emitter->emissionEnabled = false;
        }
    }
    sceneStart_ = world().time().time;
    ready_ = true;
}

// Hangs a new object under the bike, at the visual wheel's position but with the bike's rotation,
// so the wheel's own spin or tilt doesn't reach the collider. The rest position comes from the
// axle, not the wheel.
BikeControl::WheelComponent BikeControl::SetWheelComponent(Ref<Transform> wheel, Ref<Transform> axle, bool drive,
                                                           float maxSteer) {
    GameObject* holder = world().createObject(wheel->gameObject().name() + "WheelCollider", &transform());
    holder->transform().setPosition(wheel->position());
    holder->transform().setEulerAngles(transform().eulerAngles());
    WheelComponent w;
    w.wheel = wheel;
    w.axle = axle;
    w.drive = drive;
    w.maxSteer = maxSteer;
    w.collider = holder->addComponent<WheelCollider>();
    w.startPos = axle->localPosition();
    return w;
}

// Other numbers are ignored. The choice lasts only until the next refreshControlMode if the stored
// preference is itself 1, 2 or 3.
void BikeControl::SelectControl(int choice) {
    if (choice >= 1 && choice <= 3) controlMode = static_cast<ControlMode>(choice);
}

float BikeControl::levelTime() const {
    const TimeState& t = world().time();
    // Subtracts in double and narrows afterwards, so a long-running game clock costs the result no
    // precision.
    return static_cast<float>((t.inFixedStep ? t.fixedTime : t.time) - sceneStart_);
}

// Refused before shiftDelay or in the last gear (index 5 of the default six). A manual box needs
// two shifts to leave reverse: at t = 10 it goes to neutral with currentGear still 0, a press at
// 10.5 is refused, and one at 11 selects gear 1.
void BikeControl::ShiftUp() {
    const float t = levelTime();
    if (t < shiftDelay || currentGear >= static_cast<int>(bikeSetting.gears.size()) - 1) return;
    if (!bikeSetting.automaticGear && currentGear == 0) {
        if (NeutralGear) {
            currentGear = 1;
            NeutralGear = false;
        } else {
            NeutralGear = true;
        }
    } else {
        currentGear += 1;
    }
    shiftDelay = t + 1;
    shiftTime = 1;
}

// A manual box goes from gear 2 to 1, then to neutral (currentGear 0 with the flag set), then to
// reverse (flag cleared), where further calls are refused. The next shift is accepted after 0.1 s,
// against 1 s after an upshift.
void BikeControl::ShiftDown() {
    const float t = levelTime();
    if (t < shiftDelay || (currentGear <= 0 && !NeutralGear)) return;
    if (bikeSetting.automaticGear) {
        currentGear -= 1;
    } else if (currentGear == 0) {
        NeutralGear = false;
    } else if (currentGear == 1 && !NeutralGear) {
        currentGear = 0;
        NeutralGear = true;
    } else {
        currentGear -= 1;
    }
    shiftTime = 2;
    shiftDelay = t + 0.1f;
}

void BikeControl::update() {
    if (!ready_) return;
    refreshControlMode();
    manualShiftKeys();
}

void BikeControl::refreshControlMode() {
    switch (Prefs::getInt(prefkey::controlMode, 0)) {
        case 3: controlMode = ControlMode::tilt; break;
        case 2: controlMode = ControlMode::touch; break;
        case 1: controlMode = ControlMode::simple; break;
        // Without a stored choice the mode stays as the scene or SelectControl set it.
        default: break;
    }
}

void BikeControl::manualShiftKeys() {
    if (!activeControl || bikeSetting.automaticGear) return;
    // If both keys go down in one frame and the upshift succeeds, it has moved shiftDelay 1 s
    // ahead, so the downshift is refused.
    if (Input::getKeyDown("page up")) ShiftUp();
    if (Input::getKeyDown("page down")) ShiftDown();
}

}  // namespace mt
