/*
 * Registers the joint component types and their fields with the global reflection registry, under
 * the names given here. The physics types are registered first by the same call. The hinge and
 * character joints name Joint as their base, so the shared fields are listed once.
 */
#include "engine/core/reflection.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics.h"

namespace mt {

void registerJointTypes() {
    registerPhysicsTypes();
    Registry& r = Registry::global();
    r.component<Joint>("Joint")
        .field("connectedBody", &Joint::connectedBody)
        .field("anchor", &Joint::anchor)
        .field("axis", &Joint::axis)
        .field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor)
        .field("connectedAnchor", &Joint::connectedAnchor)
        .field("enableCollision", &Joint::enableCollision);
    r.component<CharacterJoint>("CharacterJoint")
        .base<Joint>()
        .field("swingAxis", &CharacterJoint::swingAxis)
        .field("lowTwistLimit", &CharacterJoint::lowTwistLimit)
        .field("highTwistLimit", &CharacterJoint::highTwistLimit)
        .field("swing1Limit", &CharacterJoint::swing1Limit)
        .field("swing2Limit", &CharacterJoint::swing2Limit);
    // The hinge's limits get a record of their own, since the "limits" field below holds a
    // HingeJoint::Limits as one value.
    r.record<HingeJoint::Limits>("JointLimits")
        .field("min", &HingeJoint::Limits::min)
        .field("max", &HingeJoint::Limits::max);
    r.component<HingeJoint>("HingeJoint")
        .base<Joint>()
        .field("useLimits", &HingeJoint::useLimits)
        .field("limits", &HingeJoint::limits);
}

}  // namespace mt
