// A physics wheel of our own: a suspension and a tyre on a ray cast, pushing the rigid body found
// on its object or a parent.
//
// Geometry. The mount is transform.transformPoint(center). Every step the wheel casts a ray from
// the mount along the object's down axis over suspensionDistance + radius, against everything but
// triggers, its own body and bodies below it. A hit at distance d puts the wheel centre at
// extension x = d − radius below the mount (0 = fully compressed, suspensionDistance = fully
// extended); getWorldPose reports the centre at x clamped into that travel, and hanging fully
// extended in the air.
//
// Suspension (N). The spring pushes about the target point: F = spring·(targetPosition ·
// suspensionDistance − x) + damper·v, with v the speed at which the wheel's mount closes on the
// ground along the contact normal (m/s). Past full compression a bump stop joins in: a rubber
// stop ten times as stiff as the spring with a damping of its own (a damping ratio of 0.7 for the
// mass the contact carries), so a body heavier than its springs can carry rests on it and rides
// bumps and landings without bouncing. Once the mount has come within 60 % of the radius of the
// ground, the stop also takes whatever stops the mount's approach within the distance left (never
// more than stops it within the step): no landing, of a body of any mass, pushes a mount through
// the ground. Spring, damper and bump stop are solved implicitly over the step for the mass the
// contact point carries, so any spring and damper stay stable; the force never pulls the body
// down. It acts along the contact normal at the contact point, and it is the tyre's load and the
// hit's `force`.
//
// Slips (m/s), in the ground plane at the contact:
//   forwardSlip  = ω·radius − the ground speed along the tyre (positive while the wheel spins
//                  faster than the road: driving; negative while braking);
//   sidewaysSlip = the ground speed across the tyre (positive: the tyre slides to its right).
// Rolling freely both stay near 0. A sideways slip of 0.4 starts a skid mark, 0.5 and 0.6 change
// the tyre's sound and dust, and about 2 is a hard slide; a locked wheel's forward slip is minus
// the speed.
//
// Tyre (N). The tyres of one body are solved together, by sequential impulses over the step, so
// that each gives the force that brings its slips to zero by the step's end (gravity and the
// suspension included), within a budget per direction: below the curve's extremum slip the tyre
// holds like static friction, up to extremumValue·stiffness·load; past it, the curve's value at
// |slip| times the load. The load the grip follows is the suspension's, at once when it falls and
// over 0.08 s when it rises (the tyre's carcass takes that long to take up a load): a wheel
// touching down grips as its load builds, not with the spike of the impact, so the spin a wheel
// stored in the air goes into the road through its grip and not as one shove. Budgets are
// multiplied by the ground collider's material dynamicFriction when that collider has a material. The pair is then scaled back onto the friction ellipse whose
// axes are the two curves' peaks times the load. That is what holds a braked bike still on flat
// ground or a slope instead of letting it creep or jitter, and what keeps a very stiff tyre
// (stiffness 50 and more) stable; a tyre pushed past its grip slides on the curve.
//
// Spin (rad/s, rpm = ω·60/2π). Over the inertia ½·mass·radius² the spin integrates motorTorque
// (N·m, positive drives forward), a damping of wheelDampingRate·ω, the tyre's reaction
// (−forwardForce·radius) and brakeTorque (N·m, ≥ 0), which slows the wheel towards 0 in the step
// it is applied but never turns it backwards. A wheel the brake has stopped stays still while the
// torques on it with their signs (the motor, the spin it still had, the tyre's reaction) add up
// to no more than the brake; past that it turns the way they push, by the excess only.
//
// steerAngle (degrees) turns the wheel about its object's up axis; positive steers to the right.
// A disabled wheel neither casts nor pushes, reports no contact, reads 0 rpm and hangs fully
// extended. Limits: one ray per wheel (a narrow step edge between wheel centre and contact is not
// seen, and a mount buried inside the ground does not see that ground); no camber, no rolling
// resistance beyond the damping. Forces on a dynamic body that the wheel stands on push it back.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/physics/wheel_friction_curve.h"

namespace mt {

class Collider;
class Rigidbody;
namespace detail {
class PhysicsImpl;
}

struct JointSpring {
    float spring = 35000;       // N/m
    float damper = 4500;        // N·s/m
    float targetPosition = 0.5f;  // 0 = fully compressed … 1 = fully extended
};

struct WheelHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};
    Vec3 forwardDir{0, 0, 1};
    Vec3 sidewaysDir{1, 0, 0};
    float forwardSlip = 0;   // m/s
    float sidewaysSlip = 0;  // m/s
    float force = 0;         // suspension force, N
    Ref<Collider> collider;
};

class WheelCollider : public Component {
public:
    Vec3 center{0, 0, 0};
    float radius = 0.5f;
    float mass = 20;
    float wheelDampingRate = 0.25f;  // N·m·s/rad
    float suspensionDistance = 0.3f;
    JointSpring suspensionSpring;
    WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    float motorTorque = 0;
    float brakeTorque = 0;
    float steerAngle = 0;

    float rpm() const { return omega_ * 9.5492966f; }
    bool isGrounded() const { return grounded_; }
    // False (and `hit` untouched) while the wheel has no contact.
    bool getGroundHit(WheelHit& hit) const;
    // Wheel centre at the suspension's present extension; rotation with steer and spin.
    void getWorldPose(Vec3& pos, Quat& rot) const;
    // The mass the wheel's contact carried in the last step (kg), 0 in the air.
    float sprungMass() const { return sprungMass_; }
    Rigidbody* attachedRigidbody() const { return body_.get(); }

    void onEnable() override;
    void onDisable() override;

private:
    friend class detail::PhysicsImpl;
    Ref<Rigidbody> body_;
    bool registered_ = false;
    bool grounded_ = false;
    WheelHit hit_;
    float omega_ = 0;
    float extension_ = -1;  // < 0: fully extended
    float spinDegrees_ = 0;
    float sprungMass_ = 0;
    // Per-step scratch shared between the suspension and tyre passes.
    float load_ = 0;
    float gripLoad_ = 0;  // the load the tyre's grip follows, N
    float groundFriction_ = 1;
    Vec3 pointVelocity_{0, 0, 0};   // contact point relative to the ground
    Vec3 groundVelocity_{0, 0, 0};
};

}  // namespace mt
