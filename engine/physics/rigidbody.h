// A body moved by the physics: mass, velocities, drag, forces and constraints.
//
// The body's pose is its object's Transform: the physics writes it after every step, and moving
// the Transform by hand teleports the body at the next step. Its shape is the compound of the
// colliders on its object and below it (down to the next Rigidbody).
//
// Configuration is plain fields, read at the start of every step. `centerOfMass` (local) and
// `inertiaTensor` (diagonal, in the body's own axes, kg·m²) are computed from the colliders until
// code or a scene writes them; from then on the written value holds (reset with
// resetCenterOfMass / resetInertiaTensor). Units: kg, m, s, radians for angular velocity.
//
// Frozen rotations (`constraints`) are about the body's OWN axes: freezing Z stops any rotation
// about the body's forward axis whatever way it faces, so a bike heading east still pitches and
// yaws. The physics gives the body infinite inertia about a frozen axis (contacts and torques
// cannot turn it there) and removes any angular velocity about it before and after every step.
// Frozen positions are along world axes. moveRotation / movePosition teleport the body at the
// next step (a kinematic body gets the velocity of that move, so it pushes what it meets).
//
// Drag: every step the velocity is scaled by max(0, 1 − drag·dt), the angular velocity likewise
// with angularDrag; angular speed is then limited to maxAngularVelocity.
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace mt {

namespace detail {
class PhysicsImpl;
struct BodyState;
}  // namespace detail

enum class ForceMode {
    Force,           // N, spread over the next step
    Impulse,         // N·s, at once
    VelocityChange,  // m/s, at once, whatever the mass
    Acceleration,    // m/s², over the next step, whatever the mass
};

enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool hasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) != 0;
}

class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    Vec3 centerOfMass{0, 0, 0};
    Vec3 inertiaTensor{1, 1, 1};
    float maxAngularVelocity = 7;  // rad/s
    // Mass-normalised kinetic energy (½v², m²/s²) below which the body may fall asleep; 0 or less:
    // never sleeps (a vehicle wants that).
    float sleepThreshold = 0.005f;
    // Sweeps fast moves so that the body cannot pass through thin ground within one step.
    bool continuousCollision = false;

    std::optional<ConfigError> validate() const override;

    void setCenterOfMass(const Vec3& local) { centerOfMass = local; }
    void resetCenterOfMass();
    void resetInertiaTensor();

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  // world axes, rad/s
    void setAngularVelocity(const Vec3& w);
    Vec3 position() const;
    Quat rotation() const;
    Vec3 worldCenterOfMass() const;
    // The body as the physics world holds it since its last step, for a fingerprint of a run: the
    // rows of its rotation, the position of its centre of mass, its velocity and angular
    // velocity. False, and nothing written, while the physics does not have the body yet.
    bool simulatedState(float (&out)[18]) const;
    // Velocity of the body's material at a world point.
    Vec3 getPointVelocity(const Vec3& worldPoint) const;

    void addForce(const Vec3& f, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& t, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(const Vec3& localTorque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& f, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);

    void movePosition(const Vec3& p);
    void moveRotation(const Quat& q);
    // The rotation the next step turns the body to: a pending move-rotation, else its present one.
    Quat nextRotation() const;

    bool isSleeping() const;
    void wakeUp();
    void sleep();

    void onEnable() override;
    void onDisable() override;

private:
    friend class detail::PhysicsImpl;
    detail::BodyState* state_ = nullptr;

    // Until the physics has the body (before its first step, or without a physics world).
    Vec3 velocity_{0, 0, 0};
    Vec3 angularVelocity_{0, 0, 0};

    // Collected between steps, used up by the next one (world axes).
    Vec3 force_{0, 0, 0};
    Vec3 acceleration_{0, 0, 0};
    Vec3 velocityChange_{0, 0, 0};
    Vec3 torque_{0, 0, 0};
    Vec3 angularAcceleration_{0, 0, 0};
    Vec3 angularImpulse_{0, 0, 0};
    Vec3 angularVelocityChange_{0, 0, 0};
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
    Vec3 movePosition_{0, 0, 0};
    Quat moveRotation_{1, 0, 0, 0};

    // What the physics applied last; a field that differs was written by the game.
    Vec3 appliedCenterOfMass_{0, 0, 0};
    Vec3 appliedInertia_{1, 1, 1};
    bool customCenterOfMass_ = false;
    bool customInertia_ = false;
};

}  // namespace mt
