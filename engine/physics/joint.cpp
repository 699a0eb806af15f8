#include "engine/physics/joint.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/joint_service.h"
#include "engine/physics/physics_impl.h"

namespace mt {

namespace detail {

// The Bullet side of one joint. Body A is the connected body (or Bullet's fixed body), body B the
// own one, so Bullet's angles are those of the own body relative to the one it hangs from.
struct JointState {
    std::unique_ptr<btTypedConstraint> constraint;
    btRigidBody* a = nullptr;
    btRigidBody* b = nullptr;
    btTransform frameA = btTransform::getIdentity();
    btTransform frameB = btTransform::getIdentity();
};

}  // namespace detail

namespace {

using detail::toBt;

Vec3 normalizedOr(const Vec3& v, const Vec3& fallback) {
    float len = glm::length(v);
    return len > 1e-6f ? v / len : fallback;
}

Vec3 anyPerpendicular(const Vec3& v) {
    Vec3 other = std::fabs(v.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    return glm::normalize(glm::cross(v, other));
}

// The rotation whose x axis is `x` and whose z axis is as close to `zHint` as x allows.
Quat frameXZ(const Vec3& xAxis, const Vec3& zHint) {
    Vec3 x = normalizedOr(xAxis, Vec3(1, 0, 0));
    Vec3 z = zHint - x * glm::dot(zHint, x);
    z = glm::length(z) > 1e-4f ? glm::normalize(z) : anyPerpendicular(x);
    Vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

// A point given in an object's own axes, scaled as the object is, still in its own axes.
Vec3 scaledLocal(const Transform& t, const Vec3& p) { return t.inverseTransformDirection(t.transformPoint(p) - t.position()); }

btTransform bodyFrame(const Quat& rot, const Vec3& originInObject, const Vec3& com) {
    return btTransform(toBt(glm::normalize(rot)), toBt(originInObject - com));
}

bool sameFrame(const btTransform& x, const btTransform& y) {
    return (x.getOrigin() - y.getOrigin()).length2() < 1e-12f &&
           std::fabs(std::fabs(x.getRotation().dot(y.getRotation())) - 1) < 1e-7f;
}

float radians(float degrees) { return degrees * kDeg2Rad; }

}  // namespace

Joint::Joint(Kind k) : kind_(k), state_(std::make_unique<detail::JointState>()) {}

Joint::~Joint() {
    if (joined_)
        if (auto* s = world().service<JointService>()) s->remove(*this);
}

void Joint::awake() {
    // A scene's joints rest in the pose they were authored in.
    if (connectedBody) takeRest(connectedBody.get());
}

void Joint::onEnable() { joinService(); }

void Joint::onDisable() {
    if (joined_)
        if (auto* s = world().service<JointService>()) s->remove(*this);
    joined_ = false;
    acting_ = false;
}

void Joint::fixedUpdate() {
    // Only needed while the world has no physics yet; once joined the joint leaves the fixed list.
    joinService();
    if (joined_) Component::fixedUpdate();
}

void Joint::joinService() {
    if (joined_) return;
    if (JointService* s = JointService::of(world())) {
        s->add(*this);
        joined_ = true;
    }
}

void Joint::takeRest(Rigidbody* other) {
    const Transform& own = transform();
    Vec3 anchorW = own.transformPoint(anchor);
    if (other) {
        const Transform& ot = other->transform();
        restRotation_ = glm::normalize(glm::inverse(ot.rotation()) * own.rotation());
        if (autoConfigureConnectedAnchor) connectedAnchor = ot.inverseTransformPoint(anchorW);
    } else {
        restRotation_ = own.rotation();
        if (autoConfigureConnectedAnchor) connectedAnchor = anchorW;
    }
    restBody_ = other;
    restOnBody_ = other != nullptr;
    restTaken_ = true;
}

Vec3 Joint::anchorWorld() const { return transform().transformPoint(anchor); }

Vec3 Joint::connectedAnchorWorld() const {
    if (Rigidbody* other = connectedBody.get()) return other->transform().transformPoint(connectedAnchor);
    return connectedAnchor;
}

void Joint::release() {
    state_->constraint.reset();
    state_->a = state_->b = nullptr;
}

void* Joint::prepare() {
    using detail::BodyState;
    using detail::PhysicsImpl;
    Rigidbody* own = getComponent<Rigidbody>();
    BodyState* sb = PhysicsImpl::bodyState(own);
    Rigidbody* other = connectedBody.get();
    BodyState* sa = PhysicsImpl::bodyState(other);
    if (!sb || !sb->inWorld || (other && (!sa || !sa->inWorld || sa == sb))) return nullptr;
    if (sb->kinematic && (!sa || sa->kinematic)) return nullptr;  // nothing for it to move

    // A body that was destroyed reads as null: the joint then rests on the world where it is.
    if (!restTaken_ || restBody_.get() != other || (restOnBody_ && !other)) takeRest(other);

    detail::JointState& st = *state_;
    btRigidBody* a = sa ? sa->body.get() : &btTypedConstraint::getFixedBody();
    btRigidBody* b = sb->body.get();
    Vec3 comA = sa ? sa->com : Vec3(0);
    if (st.constraint && (st.a != a || st.b != b)) release();

    // Both kinds turn about the frame's x axis first: the twist, or the hinge.
    Quat frame = kind_ == Kind::Character ? frameXZ(axis, static_cast<const CharacterJoint*>(this)->swingAxis)
                                          : frameXZ(axis, anyPerpendicular(normalizedOr(axis, Vec3(1, 0, 0))));
    btTransform frameB = bodyFrame(frame, scaledLocal(transform(), anchor), sb->com);
    btTransform frameA = other ? bodyFrame(restRotation_ * frame, scaledLocal(other->transform(), connectedAnchor), comA)
                               : bodyFrame(restRotation_ * frame, connectedAnchor, Vec3(0));

    if (!st.constraint) {
        st.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a, *b, frameA, frameB, RO_XYZ);
        st.a = a;
        st.b = b;
        st.frameA = frameA;
        st.frameB = frameB;
    } else if (!sameFrame(st.frameA, frameA) || !sameFrame(st.frameB, frameB)) {
        st.frameA = frameA;
        st.frameB = frameB;
        static_cast<btGeneric6DofSpring2Constraint*>(st.constraint.get())->setFrames(frameA, frameB);
    }

    // One Bullet joint for both kinds: the anchor held in place, turns limited about x (twist or
    // hinge), y (swing2) and z (swing1), taken in that order. Bullet measures them the other way.
    auto* c = static_cast<btGeneric6DofSpring2Constraint*>(st.constraint.get());
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    if (kind_ == Kind::Character) {
        auto& cj = *static_cast<const CharacterJoint*>(this);
        // The middle turn has to stay short of a quarter turn.
        const float s1 = radians(std::fabs(cj.swing1Limit));
        const float s2 = radians(std::min(std::fabs(cj.swing2Limit), 85.0f));
        c->setAngularLowerLimit(btVector3(-radians(cj.highTwistLimit), -s2, -s1));
        c->setAngularUpperLimit(btVector3(-radians(cj.lowTwistLimit), s2, s1));
    } else {
        auto& hj = *static_cast<const HingeJoint*>(this);
        // A lower limit above the upper one leaves the axis free.
        const float lo = hj.useLimits ? -radians(hj.limits.max) : 1.0f;
        const float hi = hj.useLimits ? -radians(hj.limits.min) : -1.0f;
        c->setAngularLowerLimit(btVector3(lo, 0, 0));
        c->setAngularUpperLimit(btVector3(hi, 0, 0));
    }
    return st.constraint.get();
}

float HingeJoint::angle() const {
    Quat current = transform().rotation();
    Quat base = connectedBody ? connectedBody->transform().rotation() : Quat(1, 0, 0, 0);
    Quat delta = glm::inverse(restRotation()) * glm::inverse(base) * current;
    Vec3 ax = normalizedOr(axis, Vec3(0, 0, 1));
    float s = glm::dot(Vec3(delta.x, delta.y, delta.z), ax);
    float a = 2 * std::atan2(s, delta.w) * kRad2Deg;
    if (a > 180) a -= 360;
    if (a < -180) a += 360;
    return a;
}

}  // namespace mt
