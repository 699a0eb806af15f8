// The pose: the lean into a curve, the wheelie and the handlebar are drawn by turning the visual
// nodes; the rigid body itself only ever rides upright (or upside down). It runs at the end of
// every physics step, with the step's duration, since the roll hold and the wheelie act on the
// physics and the rider's figure rides on the main body.
#include <cmath>

#include "bike/bike_control.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace mt {

void BikeControl::poseBody() {
    const BikeSetting& s = bikeSetting;
    const float dt = Time::deltaTime();
    // Both ease towards their targets and reach them, rather than decaying for ever.
    const float steerTarget = -(steer * s.maxSteerAngle);
    steer2 = lerpAngle(steer2, steerTarget, 10 * dt);
    if (std::fabs(steer2 - steerTarget) < 1e-4f) steer2 = steerTarget;
    const float leanTarget = steer2 * s.maxTurn * clamp(speed / 100, 0, 1);
    MotorRotation = lerpAngle(MotorRotation, leanTarget, 5 * dt);
    if (std::fabs(MotorRotation - leanTarget) < 1e-4f) MotorRotation = leanTarget;
    if (s.bikeSteer) s.bikeSteer->setLocalRotation(SteerRotation * euler(0, wheels[0].collider->steerAngle, 0));

    Transform& mainBody = *s.MainBody;
    if (crash) {
        mainBody.setLocalRotation(identityQuat());
        Wheelie = 0;
        return;
    }
    // The body's pose for the coming step: a turn asked for since the last one (the revive
    // righting the bike, a reset) is where the hold starts from, not the pose it replaces.
    const Quat present = myRigidbody->nextRotation();
    const float roll = eulerAngles(present).z;
    flipRotate = roll > 90 && roll < 270 ? 180.0f : 0.0f;
    Wheelie = clamp(Wheelie, 0, s.maxWheelie);
    if (shifting)
        Wheelie += s.speedWheelie * dt / (speed / 50);
    else
        Wheelie = moveTowards(Wheelie, 0, s.speedWheelie * 2 * dt * 1.3f);

    const Transform* parent = transform().parent();
    const float z = parent ? eulerAngles(glm::inverse(parent->rotation()) * present).z : roll;
    deltaRotation1 = euler(-Wheelie, 0, MotorRotation + flipRotate - z);
    deltaRotation2 = euler(0, 0, flipRotate - z);
    // Turns the body about its own forward axis until its roll is flipRotate again. The body's
    // present pose is its Transform, which also holds a pose set by hand since the last step.
    myRigidbody->moveRotation(present * deltaRotation2);
    mainBody.setLocalRotation(deltaRotation1);
}

}  // namespace mt
