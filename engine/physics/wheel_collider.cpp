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
    gripLoad_ = 0;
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
constexpr float kBumpStop = 10;        // bump stop stiffness, in springs
constexpr float kBumpStopDamping = 0.7f;  // the bump stop's damping ratio
constexpr float kStopReserve = 0.4f;   // past this share of the radius into it, the stop holds at any cost
constexpr float kMaxStiffness = 1e4f;  // a stiffer tyre changes nothing: the stop limit rules
constexpr float kGripRise = 0.08f;     // s: how fast the tyre's grip follows a rising load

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
    tyres.resize(wheels.size());
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        TyreScratch& t = tyres[i];
        t = TyreScratch{};
        t.wheel = wheels[i];
        wheelSuspension(*t.wheel, dt);
        Rigidbody* r = t.wheel->body_.get();
        BodyState* b = r ? r->state_ : nullptr;
        t.body = pushable(b) ? b : nullptr;
        t.grounded = t.wheel->grounded_;
        wheelSpin(t, dt);
    }
    // The tyres of one body share it: solve them together.
    for (std::size_t i = 0; i < tyres.size(); ++i)
        if (!tyres[i].done) solveTyres(i, dt);
    for (auto& t : tyres) finishWheel(t, dt);
}

void PhysicsImpl::wheelSuspension(WheelCollider& w, float dt) {
    Rigidbody* r = w.body_.get();
    if (!r || !r->isActiveAndEnabled()) {
        r = w.gameObject().getComponentInParent<Rigidbody>();
        w.body_ = r;
    }
    BodyState* b = r ? r->state_ : nullptr;
    if (b && b->inWorld) wake(*b->body);  // a body on wheels never falls asleep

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
        w.gripLoad_ = 0;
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
    w.groundVelocity_ = toVec(vGround);

    const float closing = -vRel.dot(n);
    const float gravityIn = b && b->useGravity ? -toBt(gravity).dot(n) : 0.0f;
    const float m = pushable(b) ? effectiveMass(*b->body, arm, n) : kInf;
    const JointSpring& sp = w.suspensionSpring;
    const float k = std::max(finiteOr(sp.spring, 0), 0.0f);
    const float c = std::max(finiteOr(sp.damper, 0), 0.0f);
    const float target = std::clamp(finiteOr(sp.targetPosition, 0.5f), 0.0f, 1.0f) * travel;
    float springForce = k * (target - x);
    float kEff = k, cEff = c;
    if (x < 0) {
        // The bump stop: a stiff rubber stop with a damping of its own, near critical for the mass the
        // contact carries, so that a body heavier than its springs rests on it and rides over bumps
        // and landings on it without bouncing.
        const float kStop = kBumpStop * k;
        springForce += kStop * -x;
        kEff += kStop;
        if (std::isfinite(m)) cEff += 2 * kBumpStopDamping * std::sqrt(kStop * m);
    }
    float force;
    if (std::isfinite(m)) {
        // Implicit over the step: the force that spring and damper give at the step's end.
        const float g = kEff * dt + cEff;
        const float closingAfter = (closing + gravityIn * dt - springForce * dt / m) / (1 + g * dt / m);
        force = springForce + g * closingAfter;
    } else {
        force = springForce + c * closing;
    }
    // In the last part of the radius the stop also takes what it needs to stop the mount's approach
    // within the distance left, so that no landing, of a body of any mass, pushes a mount through
    // the ground. It only ever absorbs: it acts while the mount closes and gives nothing back.
    if (x < -kStopReserve * radius && closing > 0 && std::isfinite(m)) {
        // Never more than stops the approach within this step: the stop must not throw the body back.
        const float left = std::max(radius + x, 0.1f * radius);
        const float decel = std::min(closing * closing / (2 * left), closing / dt);
        force = std::max(force, m * (decel + gravityIn));
    }
    force = std::max(0.0f, finiteOr(force, 0));

    // The tyre's grip follows its load: at once when the load falls, over kGripRise when it rises.
    // A wheel touching down therefore grips as its load builds, not with the spike of the impact.
    if (!w.grounded_) w.gripLoad_ = 0;
    w.gripLoad_ = force <= w.gripLoad_ ? force : w.gripLoad_ + (force - w.gripLoad_) * std::min(1.0f, dt / kGripRise);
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
    if (pushable(b)) b->body->applyForce(n * force, arm);
    if (ground->body && pushable(ground->body)) {
        btRigidBody& other = *ground->body->body;
        other.applyForce(-n * force, point - other.getCenterOfMassPosition());
        other.activate(true);
    }
}

void PhysicsImpl::wheelSpin(TyreScratch& t, float dt) {
    WheelCollider& w = *t.wheel;
    t.radius = std::max(w.radius, 1e-3f);
    t.inertia = std::max(0.5f * w.mass * t.radius * t.radius, 1e-4f);
    const float motor = finiteOr(w.motorTorque, 0);
    const float brake = std::max(finiteOr(w.brakeTorque, 0), 0.0f);
    // Motor and damping first; then the brake, which can stop the wheel but never reverse it.
    const float omega = w.omega_ + dt * (motor - w.wheelDampingRate * w.omega_) / t.inertia;
    const float brakeStep = brake * dt / t.inertia;
    if (brake > 0 && std::fabs(omega) <= brakeStep) {
        t.omega = 0;
        t.locked = true;
        t.brake = brake;
        t.held = omega * t.inertia / dt;
    } else {
        t.omega = omega - std::copysign(std::min(brakeStep, std::fabs(omega)), omega);
    }
}

void PhysicsImpl::tyreSetUp(TyreScratch& t, const btVector3& v, const btVector3& w, float dt) {
    WheelCollider& wh = *t.wheel;
    const Quat rot = wh.transform().rotation();
    const Vec3 n = wh.hit_.normal;
    const Vec3 steered = rot * (euler(0, wh.steerAngle, 0) * Vec3(0, 0, 1));
    Vec3 fwd = steered - n * glm::dot(steered, n);
    if (glm::dot(fwd, fwd) < 1e-8f) fwd = glm::cross(rot * Vec3(1, 0, 0), n);
    fwd = glm::normalize(fwd);
    const Vec3 side = glm::cross(n, fwd);
    t.fwd = toBt(fwd);
    t.side = toBt(side);
    t.groundVelocity = toBt(wh.groundVelocity_);

    const Vec3 vRel = wh.pointVelocity_;
    wh.hit_.forwardDir = fwd;
    wh.hit_.sidewaysDir = side;
    wh.hit_.forwardSlip = wh.omega_ * t.radius - glm::dot(vRel, fwd);
    wh.hit_.sidewaysSlip = glm::dot(vRel, side);

    const btVector3 point = toBt(wh.hit_.point);
    if (t.body) {
        btRigidBody& body = *t.body->body;
        t.arm = point - body.getCenterOfMassPosition();
        const btVector3 cl = t.arm.cross(t.fwd), cs = t.arm.cross(t.side);
        t.massL = body.getInvMass() + cl.dot(body.getInvInertiaTensorWorld() * cl);
        t.massS = body.getInvMass() + cs.dot(body.getInvInertiaTensorWorld() * cs);
    }

    // Slips as the step begins, gravity and the other pushes of this step included.
    const btVector3 vc = t.body ? v + w.cross(t.arm) - t.groundVelocity : toBt(vRel);
    const float sl = t.omega * t.radius - vc.dot(t.fwd);
    const float ss = vc.dot(t.side);
    const WheelFrictionCurve fc = sane(wh.forwardFriction);
    const WheelFrictionCurve sc = sane(wh.sidewaysFriction);
    const float grip = wh.groundFriction_ * wh.gripLoad_ * dt;
    // Below the extremum slip a tyre holds like static friction: whatever stops the slip, up to the
    // extremum value. Past it the curve says how much it gives.
    auto budget = [&](const WheelFrictionCurve& c, float slip) {
        return (std::fabs(slip) <= c.extremumSlip ? c.extremumValue * c.stiffness : c.evaluate(slip)) * grip;
    };
    t.budgetL = std::max(0.0f, budget(fc, sl));
    t.budgetS = std::max(0.0f, budget(sc, ss));
    t.limitL = fc.peak() * grip;
    t.limitS = sc.peak() * grip;
    if (!t.body) {
        // Nothing to move but the wheel: the tyre gives its curve's force.
        t.impulseS = -std::copysign(std::min(sc.evaluate(ss) * grip, t.budgetS), ss);
        const float stop = std::fabs(sl) * t.inertia / (t.radius * t.radius);
        t.impulseL = t.locked ? std::copysign(fc.evaluate(sl) * grip, sl)
                              : std::copysign(std::min(fc.evaluate(sl) * grip, stop), sl);
    }
}

void PhysicsImpl::solveTyres(std::size_t first, float dt) {
    BodyState* b = tyres[first].body;
    btVector3 v(0, 0, 0), w(0, 0, 0);
    float invMass = 0;
    btMatrix3x3 invI;
    invI.setZero();
    if (b) {
        btRigidBody& body = *b->body;
        invMass = body.getInvMass();
        invI = body.getInvInertiaTensorWorld();
        // Velocities at the step's end without the tyres: forces so far (suspension included) and gravity.
        v = body.getLinearVelocity() + (body.getTotalForce() * invMass + body.getGravity()) * dt;
        v *= body.getLinearFactor();
        w = body.getAngularVelocity() + invI * body.getTotalTorque() * dt;
    }
    std::size_t count = 0;
    for (std::size_t i = first; i < tyres.size(); ++i) {
        TyreScratch& t = tyres[i];
        if (t.done || t.body != b) continue;
        t.done = true;
        if (!t.grounded) continue;
        tyreSetUp(t, v, w, dt);
        t.solveL = t.massL + (t.locked ? 0.0f : t.radius * t.radius / t.inertia);
        ++count;
    }
    if (!b || count == 0) return;

    // Sequential impulses: each pass lets every tyre take back the slip the others left.
    constexpr int kPasses = 10;
    for (int pass = 0; pass < kPasses; ++pass) {
        for (std::size_t i = first; i < tyres.size(); ++i) {
            TyreScratch& t = tyres[i];
            if (t.body != b || !t.grounded) continue;
            btVector3 vc = v + w.cross(t.arm) - t.groundVelocity;
            float d = -vc.dot(t.side) / t.massS;
            float next = std::clamp(t.impulseS + d, -t.budgetS, t.budgetS);
            d = next - t.impulseS;
            t.impulseS = next;
            v += t.side * (d * invMass);
            w += invI * t.arm.cross(t.side * d);

            vc = v + w.cross(t.arm) - t.groundVelocity;
            const float slip = t.omega * t.radius - vc.dot(t.fwd);
            d = slip / t.solveL;
            next = std::clamp(t.impulseL + d, -t.budgetL, t.budgetL);
            d = next - t.impulseL;
            t.impulseL = next;
            v += t.fwd * (d * invMass);
            w += invI * t.arm.cross(t.fwd * d);
            if (!t.locked) t.omega -= d * t.radius / t.inertia;
        }
    }
    // Undo the spin changes of the passes: finishWheel applies the final impulse once.
    for (std::size_t i = first; i < tyres.size(); ++i) {
        TyreScratch& t = tyres[i];
        if (t.body == b && t.grounded && !t.locked) t.omega += t.impulseL * t.radius / t.inertia;
    }
}

void PhysicsImpl::finishWheel(TyreScratch& t, float dt) {
    WheelCollider& w = *t.wheel;
    auto spin = [&] {
        w.omega_ = finiteOr(w.omega_, 0);
        w.spinDegrees_ = repeat(w.spinDegrees_ + w.omega_ * dt * kRad2Deg, 360.0f);
    };
    if (!t.grounded) {
        w.omega_ = t.omega;
        spin();
        return;
    }
    // Combined grip: the pair is scaled back onto the friction ellipse.
    if (t.limitL > 0 && t.limitS > 0) {
        const float q = (t.impulseL / t.limitL) * (t.impulseL / t.limitL) + (t.impulseS / t.limitS) * (t.impulseS / t.limitS);
        if (q > 1) {
            const float s = 1 / std::sqrt(q);
            t.impulseL *= s;
            t.impulseS *= s;
        }
    } else {
        if (!(t.limitL > 0)) t.impulseL = 0;
        if (!(t.limitS > 0)) t.impulseS = 0;
    }
    t.impulseL = finiteOr(t.impulseL, 0);
    t.impulseS = finiteOr(t.impulseS, 0);

    if (t.locked) {
        // The brake holds while the torques on the wheel, with their signs (motor and stored spin,
        // and the tyre's reaction), stay within it; past it the wheel turns the way they push.
        const float net = t.held - t.impulseL * t.radius / dt;
        w.omega_ = std::fabs(net) <= t.brake ? 0.0f : std::copysign((std::fabs(net) - t.brake) * dt / t.inertia, net);
    } else {
        w.omega_ = t.omega - t.impulseL * t.radius / t.inertia;
    }
    spin();

    const btVector3 force = (t.fwd * t.impulseL + t.side * t.impulseS) / dt;
    if (t.body) t.body->body->applyForce(force, t.arm);
    if (ColliderState* g = colliderState(w.hit_.collider.get()); g && pushable(g->body)) {
        btRigidBody& other = *g->body->body;
        const btVector3 point = toBt(w.hit_.point);
        other.applyForce(-force, point - other.getCenterOfMassPosition());
        other.activate(true);
    }
}

}  // namespace detail

}  // namespace mt
