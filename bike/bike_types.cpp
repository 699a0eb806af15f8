/*
 * Describes the bike's component to the reflection registry, so that its settings, state and three
 * of its methods can be reached by name. One function does it all, working from the inside out:
 * first the engine types that the bike's references point to, then the control mode and the nested
 * records, and last the component that holds them. It only fills the global registry and touches
 * no bike, so it has to run before anything looks these names up.
 */
#include "bike/bike_control.h"
#include "bike/skidmarks.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_types.h"
#include "engine/core/reflection.h"
#include "engine/physics/physics.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_types.h"

namespace mt {

// Any caller that needs the bike's types may call this, since the flag lets the body run once. It
// is set before the work starts, so a call that came back here during the registrations below
// would return at once.
void registerBikeTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    // References name their target types, so those must be known first.
    registerPhysicsTypes();
    // These two cover the lights, particle systems and audio sources that the records below refer
    // to.
    registerRenderTypes();
    registerAudioTypes();
    // The skid-mark emitter the bike switches on each wheel.
    registerSkidmarkTypes();

    using B = BikeControl;
    Registry& r = Registry::global();
    // The strings stand on their own: the compiler checks the members beside them but not the
    // spelling, here and in each field below. A renamed member therefore keeps its registered name
    // until the string is changed as well.
    r.enumeration<ControlMode>("ControlMode", {{"simple", ControlMode::simple},
                                               {"touch", ControlMode::touch},
                                               {"tilt", ControlMode::tilt}});
    r.record<B::ConnectWheel>("ConnectWheel")
        .field("wheelFront", &B::ConnectWheel::wheelFront)
        .field("wheelBack", &B::ConnectWheel::wheelBack)
        .field("AxleFront", &B::ConnectWheel::AxleFront)
        .field("AxleBack", &B::ConnectWheel::AxleBack);
    r.record<B::WheelSetting>("WheelSetting")
        .field("Radius", &B::WheelSetting::Radius)
        .field("Weight", &B::WheelSetting::Weight)
        .field("Distance", &B::WheelSetting::Distance);
    // Built from the two records above, which is why it follows them. Of its setting, the step
    // code reads Distance as the axle's travel to either side of its start position.
    r.record<B::BikeWheels>("BikeWheels")
        .field("wheels", &B::BikeWheels::wheels)
        .field("setting", &B::BikeWheels::setting);
    r.record<B::BikeLights>("BikeLights").field("brakeLights", &B::BikeLights::brakeLights);
    // engineSound and boost use LowEngine, HighEngine and nitro without a null check, so these
    // must be set before ready_ lets the steps run.
    r.record<B::BikeSounds>("BikeSounds")
        .field("IdleEngine", &B::BikeSounds::IdleEngine)
        .field("LowEngine", &B::BikeSounds::LowEngine)
        .field("HighEngine", &B::BikeSounds::HighEngine)
        .field("nitro", &B::BikeSounds::nitro);
    // brakeParticlePrefab may stay empty, as wheelStage tests it before asking for a ground
    // effect. The two shift particles may not, because boost writes to both on each call.
    r.record<B::BikeParticles>("BikeParticles")
        .field("brakeParticlePrefab", &B::BikeParticles::brakeParticlePrefab)
        .field("shiftParticle1", &B::BikeParticles::shiftParticle1)
        .field("shiftParticle2", &B::BikeParticles::shiftParticle2);
    // Registered ahead of BikeSetting, which holds a list of these. `grounded` here marks ground
    // that throws up dust while riding and has nothing to do with the bike's own `grounded`.
    r.record<B::HitGround>("HitGround")
        .field("tag", &B::HitGround::tag)
        .field("grounded", &B::HitGround::grounded)
        .field("brakeSound", &B::HitGround::brakeSound)
        .field("groundSound", &B::HitGround::groundSound)
        .field("brakeColor", &B::HitGround::brakeColor);
    // The step code ties some of these together. currentGear indexes gears, with reverse at 0;
    // shiftUpRPM must differ from idleRPM, since the engine pitch divides by their difference; and
    // maxSteerAngle works as the speed above which steering narrows.
    r.record<B::BikeSetting>("BikeSetting")
        .field("showNormalGizmos", &B::BikeSetting::showNormalGizmos)
        .field("hitGround", &B::BikeSetting::hitGround)
        .field("bikerMan", &B::BikeSetting::bikerMan)
        .field("cameraSwitchView", &B::BikeSetting::cameraSwitchView)
        .field("MainBody", &B::BikeSetting::MainBody)
        .field("bikeSteer", &B::BikeSetting::bikeSteer)
        .field("maxWheelie", &B::BikeSetting::maxWheelie)
        .field("speedWheelie", &B::BikeSetting::speedWheelie)
        .field("slipBrake", &B::BikeSetting::slipBrake)
        .field("springs", &B::BikeSetting::springs)
        .field("dampers", &B::BikeSetting::dampers)
        .field("bikePower", &B::BikeSetting::bikePower)
        .field("shiftPower", &B::BikeSetting::shiftPower)
        .field("brakePower", &B::BikeSetting::brakePower)
        .field("shiftCentre", &B::BikeSetting::shiftCentre)
        .field("maxSteerAngle", &B::BikeSetting::maxSteerAngle)
        .field("maxTurn", &B::BikeSetting::maxTurn)
        .field("shiftDownRPM", &B::BikeSetting::shiftDownRPM)
        .field("shiftUpRPM", &B::BikeSetting::shiftUpRPM)
        .field("idleRPM", &B::BikeSetting::idleRPM)
        .field("stiffness", &B::BikeSetting::stiffness)
        .field("automaticGear", &B::BikeSetting::automaticGear)
        .field("gears", &B::BikeSetting::gears)
        .field("LimitBackwardSpeed", &B::BikeSetting::LimitBackwardSpeed)
        .field("LimitForwardSpeed", &B::BikeSetting::LimitForwardSpeed);
    // One entry per wheel, front first. startPos is the rest position around which wheelStage
    // limits the axle, and drive decides whether the wheel feeds the engine speed and receives
    // motor torque.
    r.record<B::WheelComponent>("WheelComponent")
        .field("wheel", &B::WheelComponent::wheel)
        .field("axle", &B::WheelComponent::axle)
        .field("collider", &B::WheelComponent::collider)
        .field("startPos", &B::WheelComponent::startPos)
        .field("rotation", &B::WheelComponent::rotation)
        .field("maxSteer", &B::WheelComponent::maxSteer)
        .field("drive", &B::WheelComponent::drive);

    // Settings and running state such as motorRPM, powerShift and slip are registered side by
    // side. driveSum_, driveCount_ and driveTorque_ are left out, as fixedUpdate works them out
    // anew before using them. Change efficiencyTable and efficiencyTableStep together, because the
    // step turns an rpm into a table index.
    r.component<B>("BikeControl")
        .field("controlMode", &B::controlMode)
        .field("activeControl", &B::activeControl)
        .field("bikeWheels", &B::bikeWheels)
        .field("bikeLights", &B::bikeLights)
        .field("bikeSounds", &B::bikeSounds)
        .field("bikeParticles", &B::bikeParticles)
        .field("Particle", &B::Particle)
        .field("bikeSetting", &B::bikeSetting)
        .field("SteerRotation", &B::SteerRotation)
        .field("grounded", &B::grounded)
        .field("MotorRotation", &B::MotorRotation)
        .field("crash", &B::crash)
        .field("steer", &B::steer)
        .field("brake", &B::brake)
        .field("slip", &B::slip)
        .field("Backward", &B::Backward)
        .field("steer2", &B::steer2)
        .field("accel", &B::accel)
        .field("shifmotor", &B::shifmotor)
        .field("curTorque", &B::curTorque)
        .field("powerShift", &B::powerShift)
        .field("shift", &B::shift)
        .field("flipRotate", &B::flipRotate)
        .field("speed", &B::speed)
        .field("efficiencyTable", &B::efficiencyTable)
        .field("efficiencyTableStep", &B::efficiencyTableStep)
        .field("shiftDelay", &B::shiftDelay)
        .field("Pitch", &B::Pitch)
        .field("PitchDelay", &B::PitchDelay)
        .field("shiftTime", &B::shiftTime)
        .field("currentGear", &B::currentGear)
        .field("NeutralGear", &B::NeutralGear)
        .field("motorRPM", &B::motorRPM)
        .field("wantedRPM", &B::wantedRPM)
        .field("w_rotate", &B::w_rotate)
        .field("myRigidbody", &B::myRigidbody)
        .field("shifting", &B::shifting)
        .field("Wheelie", &B::Wheelie)
        .field("deltaRotation1", &B::deltaRotation1)
        .field("deltaRotation2", &B::deltaRotation2)
        .field("accelFwd", &B::accelFwd)
        .field("accelBack", &B::accelBack)
        .field("steerAmount", &B::steerAmount)
        .field("wheels", &B::wheels)
        .op("SelectControl", &B::SelectControl)
        .op("ShiftUp", &B::ShiftUp)
        .op("ShiftDown", &B::ShiftDown);
}

}  // namespace mt
