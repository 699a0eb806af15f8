#include "engine/physics/wheel_collider.h"

#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_impl.h"

namespace mt {

void WheelCollider::onEnable() {
    if (auto* p = PhysicsWorld::of(world())) p->impl().addWheel(*this);
}

void WheelCollider::onDisable() {
    if (auto* p = PhysicsWorld::of(world())) p->impl().removeWheel(*this);
    grounded_ = false;
    omega_ = 0;
    extension_ = -1;
    sprungMass_ = 0;
    load_ = 0;
    hit_.collider = nullptr;
}

bool WheelCollider::getGroundHit(WheelHit& hit) const {
    if (!grounded_ || !isActiveAndEnabled()) return false;
    hit = hit_;
    return true;
}

void WheelCollider::getWorldPose(Vec3& pos, Quat& rot) const {
    const Transform& t = transform();
    const Quat r = t.rotation();
    const float travel = std::max(suspensionDistance, 0.0f);
    const float x = grounded_ && extension_ >= 0 ? extension_ : travel;
    pos = t.transformPoint(center) - (r * Vec3(0, 1, 0)) * x;
    rot = r * euler(0, steerAngle, 0) * angleAxis(spinDegrees_, Vec3(1, 0, 0));
}

namespace detail {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kBumpStop = 10;      // bump stop stiffness, in springs
constexpr float kMaxStiffness = 1e4f;  // a stiffer tyre changes nothing: the stop limit rules

float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Mass felt at a point of the body when pushed along `dir`.
float effectiveMass(const btRigidBody& body, const btVector3& arm, const btVector3& dir) {
    btVector3 c = arm.cross(dir);
    float inv = body.getInvMass() + c.dot(body.getInvInertiaTensorWorld() * c);
    return inv > 1e-12f ? 1.0f / inv : kInf;
}

WheelFrictionCurve sane(WheelFrictionCurve c) {
    c.stiffness = std::isnan(c.stiffness) ? 0.0f : std::clamp(c.stiffness, 0.0f, kMaxStiffness);
    return c;
}

bool pushable(const BodyState* b) { return b && b->inWorld && !b->kinematic; }

}  // namespace

void PhysicsImpl::simulateWheels(float dt) {
    if (wheels.empty()) return;
    for (auto& b : bodies) {
        b->groundedLoad = 0;
        b->groundedWheels = 0;
    }
    for (auto* w : wheels) wheelSuspension(*w, dt);
    for (auto* w : wheels) wheelTyre(*w, dt);
}

void PhysicsImpl::wheelSuspension(WheelCollider& w, float dt) {
    Rigidbody* r = w.body_.get();
    if (!r || !r->isActiveAndEnabled()) {
        r = w.gameObject().getComponentInParent<Rigidbody>();
        w.body_ = r;
    }
    BodyState* b = r ? r->state_ : nullptr;
    if (b && b->inWorld) b->body->activate(true);  // a body on wheels never falls asleep

    const Transform& t = w.transform();
    const Vec3 up = t.rotation() * Vec3(0, 1, 0);
    const Vec3 mount = t.transformPoint(w.center);
    const float radius = std::max(w.radius, 1e-3f);
    const float travel = std::max(w.suspensionDistance, 0.0f);
    const float reach = travel + radius;
    const btVector3 from = toBt(mount);
    const btVector3 to = toBt(mount - up * reach);

    w.load_ = 0;
    w.sprungMass_ = 0;
    RaycastHit hit;
    float fraction = 1;
    ColliderState* ground = nullptr;
    if (!raycast(from, to, &hit, LayerMask::everything(), false, b, &fraction, &ground)) {
        w.grounded_ = false;
        w.extension_ = travel;
        w.hit_.collider = nullptr;
        return;
    }
    const float x = fraction * reach - radius;
    btVector3 n = toBt(hit.normal);
    if (n.dot(toBt(up)) < 0) n = -n;
    const btVector3 point = toBt(hit.point);

    btVector3 vBody(0, 0, 0), arm(0, 0, 0);
    if (b && b->inWorld) {
        arm = point - b->body->getCenterOfMassPosition();
        vBody = b->body->getVelocityInLocalPoint(arm);
    }
    btVector3 vGround(0, 0, 0);
    if (ground->body && ground->body->inWorld)
        vGround = ground->body->body->getVelocityInLocalPoint(point - ground->body->body->getCenterOfMassPosition());
    const btVector3 vRel = vBody - vGround;
    w.pointVelocity_ = toVec(vRel);

    const float closing = -vRel.dot(n);
    const float gravityIn = b && b->useGravity ? -toBt(gravity).dot(n) : 0.0f;
    const float m = pushable(b) ? effectiveMass(*b->body, arm, n) : kInf;
    const JointSpring& sp = w.suspensionSpring;
    const float k = std::max(finiteOr(sp.spring, 0), 0.0f);
    const float c = std::max(finiteOr(sp.damper, 0), 0.0f);
    const float target = std::clamp(finiteOr(sp.targetPosition, 0.5f), 0.0f, 1.0f) * travel;
    float springForce = k * (target - x);
    float kEff = k;
    if (x < 0) {
        springForce += kBumpStop * k * -x;
        kEff += kBumpStop * k;
    }
    float force;
    if (std::isfinite(m)) {
        // Implicit over the step: the force that spring and damper give at the step's end.
        const float g = kEff * dt + c;
        const float closingAfter = (closing + gravityIn * dt - springForce * dt / m) / (1 + g * dt / m);
        force = springForce + g * closingAfter;
    } else {
        force = springForce + c * closing;
    }
    force = std::max(0.0f, finiteOr(force, 0));

    w.load_ = force;
    w.extension_ = std::clamp(x, 0.0f, travel);
    w.grounded_ = true;
    w.hit_.point = hit.point;
    w.hit_.normal = toVec(n);
    w.hit_.force = force;
    w.hit_.collider = hit.collider;
    const PhysicMaterial* mat = ground->owner->material();
    w.groundFriction_ = mat ? std::max(0.0f, mat->dynamicFriction) : 1.0f;
    const float g = glm::length(gravity);
    w.sprungMass_ = g > 0 ? force / g : 0;
    if (b) {
        b->groundedLoad += force;
        ++b->groundedWheels;
    }
}

void PhysicsImpl::wheelTyre(WheelCollider& w, float dt) {
    const float radius = std::max(w.radius, 1e-3f);
    const float inertia = std::max(0.5f * w.mass * radius * radius, 1e-4f);
    const float motor = finiteOr(w.motorTorque, 0);
    const float brake = std::max(finiteOr(w.brakeTorque, 0), 0.0f);

    // Motor and damping first; then the brake, which can stop the wheel but never reverse it.
    const float omegaA = w.omega_ + dt * (motor - w.wheelDampingRate * w.omega_) / inertia;
    const float brakeStep = brake * dt / inertia;
    bool locked = false;
    float capacity = 0;  // brake torque left to hold a locked wheel against the tyre
    float omegaB;
    if (brake > 0 && std::fabs(omegaA) <= brakeStep) {
        omegaB = 0;
        locked = true;
        capacity = brake - std::fabs(omegaA) * inertia / dt;
    } else {
        omegaB = omegaA - std::copysign(std::min(brakeStep, std::fabs(omegaA)), omegaA);
    }

    auto spin = [&] {
        w.omega_ = finiteOr(w.omega_, 0);
        w.spinDegrees_ = repeat(w.spinDegrees_ + w.omega_ * dt * kRad2Deg, 360.0f);
    };
    if (!w.grounded_) {
        w.omega_ = omegaB;
        spin();
        return;
    }

    Rigidbody* r = w.body_.get();
    BodyState* b = r ? r->state_ : nullptr;
    const Transform& t = w.transform();
    const Quat rot = t.rotation();
    const Vec3 n = w.hit_.normal;
    const Vec3 steered = rot * (euler(0, w.steerAngle, 0) * Vec3(0, 0, 1));
    Vec3 fwd = steered - n * glm::dot(steered, n);
    if (glm::dot(fwd, fwd) < 1e-8f) fwd = glm::cross(rot * Vec3(1, 0, 0), n);
    fwd = glm::normalize(fwd);
    const Vec3 side = glm::cross(n, fwd);

    const Vec3 vRel = w.pointVelocity_;
    w.hit_.forwardDir = fwd;
    w.hit_.sidewaysDir = side;
    w.hit_.forwardSlip = w.omega_ * radius - glm::dot(vRel, fwd);
    w.hit_.sidewaysSlip = glm::dot(vRel, side);

    // What the slip will be once gravity has pulled along the ground for this step.
    const Vec3 gAlong = b && b->useGravity ? gravity - n * glm::dot(gravity, n) : Vec3(0);
    const Vec3 vPred = vRel + gAlong * dt;
    const float vl = glm::dot(vPred, fwd);
    const float vs = glm::dot(vPred, side);

    const float load = w.load_;
    const btVector3 point = toBt(w.hit_.point);
    const bool push = pushable(b);
    btVector3 arm(0, 0, 0);
    float ml = kInf, ms = kInf;
    if (push) {
        arm = point - b->body->getCenterOfMassPosition();
        const float share = b->groundedLoad > 1e-6f ? load / b->groundedLoad : 1.0f / std::max(1, b->groundedWheels);
        ml = share * effectiveMass(*b->body, arm, toBt(fwd));
        ms = share * effectiveMass(*b->body, arm, toBt(side));
    }

    const WheelFrictionCurve fc = sane(w.forwardFriction);
    const WheelFrictionCurve sc = sane(w.sidewaysFriction);
    const float grip = w.groundFriction_ * load;
    const float sl = omegaB * radius - vl;
    float fl = std::copysign(fc.evaluate(sl) * grip, sl);
    float fs = -std::copysign(sc.evaluate(vs) * grip, vs);
    const float lMax = fc.peak() * grip;
    const float sMax = sc.peak() * grip;
    if (lMax > 0 && sMax > 0) {
        const float q = (fl / lMax) * (fl / lMax) + (fs / sMax) * (fs / sMax);
        if (q > 1) {
            const float s = 1 / std::sqrt(q);
            fl *= s;
            fs *= s;
        }
    } else {
        if (!(lMax > 0)) fl = 0;
        if (!(sMax > 0)) fs = 0;
    }

    // Never more than what brings the slip to zero within this step.
    const float invMl = std::isfinite(ml) ? 1 / ml : 0;
    const float wheelTerm = radius * radius / inertia;
    const float stopS = std::isfinite(ms) ? ms * std::fabs(vs) / dt : kInf;
    fs = std::copysign(std::min(std::fabs(fs), stopS), fs);
    float stopL;
    if (locked) {
        const float held = std::isfinite(ml) ? ml * std::fabs(sl) / dt : kInf;
        stopL = held * radius <= capacity
                    ? held
                    : (std::fabs(sl) + capacity * radius * dt / inertia) / (dt * (invMl + wheelTerm));
    } else {
        stopL = std::fabs(sl) / (dt * (invMl + wheelTerm));
    }
    fl = std::copysign(std::min(std::fabs(fl), stopL), fl);
    fl = finiteOr(fl, 0);
    fs = finiteOr(fs, 0);

    if (locked) {
        const float torque = std::fabs(fl) * radius;
        w.omega_ = torque <= capacity ? 0.0f : -std::copysign((torque - capacity) * dt / inertia, fl);
    } else {
        w.omega_ = omegaB - fl * radius * dt / inertia;
    }
    spin();

    const btVector3 force = toBt(n * load + fwd * fl + side * fs);
    if (push) b->body->applyForce(force, arm);
    if (ColliderState* g = colliderState(w.hit_.collider.get()); g && pushable(g->body)) {
        btRigidBody& other = *g->body->body;
        other.applyForce(-force, point - other.getCenterOfMassPosition());
        other.activate(true);
    }
}

}  // namespace detail

}  // namespace mt
