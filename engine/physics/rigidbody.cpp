/*
 * Routes calls on a body either straight into Bullet or into fields kept for the next step. The
 * pointer state_ decides for velocities: while it is null they are kept in the component,
 * afterwards reads come from the Bullet body. Forces and torques only add to one sum per mode, and
 * moves overwrite a pending target, so neither touches the Bullet body here. Enabling and
 * disabling hand the body to and from the physics of its world, if there is one.
 */
#include "engine/physics/rigidbody.h"

#include "engine/physics/physics_limits.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_impl.h"

namespace mt {

using detail::toBt;
using detail::toVec;

Rigidbody::~Rigidbody() {
    if (state_)
        if (auto* p = PhysicsWorld::of(world())) p->impl().removeBody(*this);
}

void Rigidbody::onEnable() {
    if (auto* p = PhysicsWorld::of(world())) p->impl().addBody(*this);
}

void Rigidbody::onDisable() {
    if (!state_) return;
    if (auto* p = PhysicsWorld::of(world())) p->impl().removeBody(*this);
}

void Rigidbody::resetCenterOfMass() {
    customCenterOfMass_ = false;
    if (state_) state_->massDirty = true;
}

void Rigidbody::resetInertiaTensor() {
    customInertia_ = false;
    if (state_) state_->massDirty = true;
}

Vec3 Rigidbody::velocity() const { return state_ ? toVec(state_->body->getLinearVelocity()) : velocity_; }

void Rigidbody::setVelocity(const Vec3& v) {
    velocity_ = v;
    if (!state_) return;
    state_->body->setLinearVelocity(toBt(v));
    // Bullet does not move a sleeping body, so a new velocity must wake it; a zero velocity leaves
    // a sleeper asleep.
    if (v != Vec3(0)) state_->body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
    return state_ ? toVec(state_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
    angularVelocity_ = w;
    if (!state_) return;
    state_->body->setAngularVelocity(toBt(w));
    if (w != Vec3(0)) state_->body->activate(true);
}

Vec3 Rigidbody::position() const { return transform().position(); }
Quat Rigidbody::rotation() const { return transform().rotation(); }
Quat Rigidbody::nextRotation() const { return hasMoveRotation_ ? moveRotation_ : transform().rotation(); }

bool Rigidbody::simulatedState(float (&out)[18]) const {
    if (!state_) return false;
    const btRigidBody& body = *state_->body;
    const btTransform& t = body.getWorldTransform();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[3 * r + c] = t.getBasis()[r][c];
    const btVector3* v[3] = {&t.getOrigin(), &body.getLinearVelocity(), &body.getAngularVelocity()};
    // Origin, velocity and angular velocity follow the nine rotation values as triples: i = 2, c =
    // 0 lands in out[15].
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c) out[9 + 3 * i + c] = (*v[i])[c];
    return true;
}

Vec3 Rigidbody::worldCenterOfMass() const {
    const Transform& t = transform();
    // Rotation and position are applied but not the object's scale, so the local centre counts as
    // plain metres.
    return t.position() + t.rotation() * (state_ ? state_->com : centerOfMass);
}

Vec3 Rigidbody::getPointVelocity(const Vec3& p) const {
    // A spin of (0, 2, 0) adds (0, 0, -6) at a point 3 m along X from the centre of mass.
    return velocity() + glm::cross(angularVelocity(), p - worldCenterOfMass());
}

void Rigidbody::addForce(const Vec3& f, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force: force_ += f; break;
        case ForceMode::Acceleration: acceleration_ += f; break;
        // Uses the mass at the time of the call: 10 N·s on 5 kg adds 2 m/s. The floor keeps a zero
        // mass from dividing by zero.
        case ForceMode::Impulse: velocityChange_ += f / std::max(mass, 1e-6f); break;
        case ForceMode::VelocityChange: velocityChange_ += f; break;
    }
}

void Rigidbody::addRelativeForce(const Vec3& f, ForceMode mode) { addForce(rotation() * f, mode); }

void Rigidbody::addTorque(const Vec3& t, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force: torque_ += t; break;
        case ForceMode::Acceleration: angularAcceleration_ += t; break;
        // Unlike the linear impulse, this is not turned into a velocity change here but summed on
        // its own.
        case ForceMode::Impulse: angularImpulse_ += t; break;
        case ForceMode::VelocityChange: angularVelocityChange_ += t; break;
    }
}

void Rigidbody::addRelativeTorque(const Vec3& t, ForceMode mode) { addTorque(rotation() * t, mode); }

void Rigidbody::addForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
    addForce(f, mode);
    // The lever arm runs from the centre of mass, so a push straight through it adds no torque.
    Vec3 arm = glm::cross(p - worldCenterOfMass(), f);
    // Torque of an acceleration or velocity change takes the mass along, as the force does.
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
        // A 3 m/s change on 2 kg at a 1 m perpendicular arm becomes an angular impulse of 6.
        addTorque(arm * mass, mode == ForceMode::Acceleration ? ForceMode::Force : ForceMode::Impulse);
        return;
    }
    addTorque(arm, mode);
}

void Rigidbody::movePosition(const Vec3& p) {
    movePosition_ = p;
    hasMovePosition_ = true;
}

void Rigidbody::moveRotation(const Quat& q) {
    moveRotation_ = q;
    hasMoveRotation_ = true;
}

bool Rigidbody::isSleeping() const { return state_ && state_->inWorld && !state_->body->isActive(); }

void Rigidbody::wakeUp() {
    if (state_) state_->body->activate(true);
}

void Rigidbody::sleep() {
    // Must return before the velocities are cleared: Bullet ignores setActivationState on such a
    // body, which would then be stopped but still awake.
    if (!state_ || state_->body->getActivationState() == DISABLE_DEACTIVATION) return;
    state_->body->setLinearVelocity(btVector3(0, 0, 0));
    state_->body->setAngularVelocity(btVector3(0, 0, 0));
    state_->body->setActivationState(ISLAND_SLEEPING);
}

std::optional<ConfigError> Rigidbody::validate() const {
    using namespace physics_limits;
    // Checks run in order and the first failure is returned, hiding later ones.
    if (auto e = range("mass", mass, kMinMass, kMaxMass)) return e;
    if (auto e = range("drag", drag, 0, kMaxRate)) return e;
    if (auto e = range("angularDrag", angularDrag, 0, kMaxRate)) return e;
    if (auto e = range("maxAngularVelocity", maxAngularVelocity, 0, kMaxRate)) return e;
    if (auto e = range("centerOfMass", centerOfMass, -kMaxLength, kMaxLength)) return e;
    return range("inertiaTensor", inertiaTensor, 0, kMaxMass * kMaxLength);
}

}  // namespace mt
