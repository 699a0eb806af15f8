/*
 * Describes the rider's classes to the global registry, tying each text name to a member pointer.
 * The bike and joint types go in first, then the plain records, then the components that hold
 * them, so a name is known before something refers to it. A static flag lets the work run once per
 * process, however many callers ask for it. The registered strings stand apart from the C++ names,
 * so renaming a member leaves its string as it was.
 */
#include "bike/rider_types.h"

#include "bike/bike_animation.h"
#include "bike/bike_control.h"
#include "bike/rider_animator.h"
#include "engine/core/reflection.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"

namespace mt {

void registerRiderTypes() {
    // Set before the calls below, so a call that came back here from one of them would return at
    // once instead of registering twice.
    static bool done = false;
    if (done) return;
    done = true;
    // References name their target types, so those must be known first.
    registerBikeTypes();
    registerJointTypes();

    Registry& r = Registry::global();
    r.record<RiderPose>("RiderPose")
        .field("pelvisOffset", &RiderPose::pelvisOffset)
        .field("pelvis", &RiderPose::pelvis)
        .field("torso", &RiderPose::torso)
        .field("head", &RiderPose::head);
    using Bones = RiderAnimator::Bones;
    // The nested struct goes by "RiderBones" here, not by its C++ name, so a lookup by name has to
    // use the registered one.
    r.record<Bones>("RiderBones")
        .field("pelvis", &Bones::pelvis)
        .field("torso", &Bones::torso)
        .field("head", &Bones::head)
        .field("leftUpperArm", &Bones::leftUpperArm)
        .field("leftLowerArm", &Bones::leftLowerArm)
        .field("leftHand", &Bones::leftHand)
        .field("rightUpperArm", &Bones::rightUpperArm)
        .field("rightLowerArm", &Bones::rightLowerArm)
        .field("rightHand", &Bones::rightHand)
        .field("leftUpperLeg", &Bones::leftUpperLeg)
        .field("leftLowerLeg", &Bones::leftLowerLeg)
        .field("leftFoot", &Bones::leftFoot)
        .field("rightUpperLeg", &Bones::rightUpperLeg)
        .field("rightLowerLeg", &Bones::rightLowerLeg)
        .field("rightFoot", &Bones::rightFoot);
    // The two records above come first because this component's bones and poses are made of them.
    r.component<RiderAnimator>("RiderAnimator")
        .field("bones", &RiderAnimator::bones)
        .field("leanRight", &RiderAnimator::leanRight)
        .field("tuck", &RiderAnimator::tuck)
        .field("airborne", &RiderAnimator::airborne)
        .field("tuckStartSpeed", &RiderAnimator::tuckStartSpeed)
        .field("tuckFullSpeed", &RiderAnimator::tuckFullSpeed)
        .field("airBlendTime", &RiderAnimator::airBlendTime)
        .field("elbowPole", &RiderAnimator::elbowPole)
        .field("kneePole", &RiderAnimator::kneePole);

    using A = BikeAnimation;
    r.record<A::IKPointsClass>("IKPointsClass")
        .field("rightHand", &A::IKPointsClass::rightHand)
        .field("leftHand", &A::IKPointsClass::leftHand)
        .field("rightFoot", &A::IKPointsClass::rightFoot)
        .field("leftFoot", &A::IKPointsClass::leftFoot);
    // The field entries bind data members and the op entries bind methods. IKPoints relies on the
    // record just above.
    r.component<A>("BikeAnimation")
        .field("animator", &A::animator)
        .field("ikActive", &A::ikActive)
        .field("IKPoints", &A::IKPoints)
        .field("myBike", &A::myBike)
        .field("player", &A::player)
        .field("eventPoint", &A::eventPoint)
        .field("crashSound", &A::crashSound)
        .field("bikeRigidbody", &A::bikeRigidbody)
        .field("BikeScript", &A::BikeScript)
        .field("myPosition", &A::myPosition)
        .field("myRotation", &A::myRotation)
        .field("timer", &A::timer)
        .field("steer", &A::steer)
        .field("speed", &A::speed)
        .field("groundedTime", &A::groundedTime)
        .field("grounded", &A::grounded)
        .op("DisableRagdoll", &A::DisableRagdoll)
        .op("showRewardPanelShow", &A::showRewardPanelShow)
        .op("GiveReward", &A::GiveReward)
        .op("SetBikeEnable", &A::SetBikeEnable);
}

}  // namespace mt
