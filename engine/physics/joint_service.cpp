/*
 * Puts joint constraints and collision exemptions into the Bullet world just for the length of
 * each tick. The pre-tick hook runs beforeSolve, which prepares every joined joint and adds those
 * that can act; the post-tick hook runs afterSolve, which takes them out again. Between ticks the
 * world therefore holds none of these constraints, and joints and bodies can come and go.
 */
#include "engine/physics/joint_service.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_impl.h"

namespace mt {

namespace {

// Bullet calls these inside its step with the world's user pointer, which is this service. The
// joints own these two hooks of the physics' Bullet world; nothing else of the physics uses them.
void preTick(btDynamicsWorld* world, btScalar) {
    static_cast<JointService*>(world->getWorldUserInfo())->beforeSolve();
}

void postTick(btDynamicsWorld* world, btScalar) {
    static_cast<JointService*>(world->getWorldUserInfo())->afterSolve();
}

}  // namespace

JointService::JointService(PhysicsWorld& physics) : physics_(physics) {
    joints_.reserve(32);
    added_.reserve(32);
    apart_.reserve(32);  // the rider's bodies let apart from the bike's in a crash
    btDiscreteDynamicsWorld& d = physics_.impl().dynamics;
    // The last argument picks the hook: true runs before Bullet's collision detection and solving,
    // false after them.
    d.setInternalTickCallback(preTick, this, true);
    d.setInternalTickCallback(postTick, this, false);
}

JointService::~JointService() {
    btDiscreteDynamicsWorld& d = physics_.impl().dynamics;
    // Takes out anything still added before the hooks go.
    afterSolve();
    d.setInternalTickCallback(nullptr, nullptr, true);
    d.setInternalTickCallback(nullptr, nullptr, false);
    // A cleared flag keeps a joint that outlives the service from asking to be removed, and lets
    // it join a later one.
    for (Joint* j : joints_) j->joined_ = false;
}

JointService* JointService::of(World& w) {
    if (auto* s = w.service<JointService>()) return s;
    PhysicsWorld* p = PhysicsWorld::of(w);
    if (!p) return nullptr;
    // Made on first use, and only once the world has physics; until then callers get null.
    return &w.addService<JointService>(*p);
}

void JointService::add(Joint& j) {
    if (std::find(joints_.begin(), joints_.end(), &j) == joints_.end()) joints_.push_back(&j);
}

void JointService::remove(Joint& j) { std::erase(joints_, &j); }

void JointService::letApart(Rigidbody& a, Rigidbody& b) {
    if (&a == &b) return;
    apart_.push_back({&a, &b, false});
}

namespace {

btRigidBody* bulletBody(Rigidbody* r) {
    detail::BodyState* s = detail::PhysicsImpl::bodyState(r);
    return s && s->inWorld ? s->body.get() : nullptr;
}

}  // namespace

void JointService::beforeSolve() {
    btDiscreteDynamicsWorld& d = physics_.impl().dynamics;
    // A pair lasts only while both bodies are in the world and their boxes overlap; once they part
    // it is dropped, and this exemption no longer applies.
    std::erase_if(apart_, [](Apart& p) {
        btRigidBody* a = bulletBody(p.a.get());
        btRigidBody* b = bulletBody(p.b.get());
        if (!a || !b) return true;
        btVector3 amin, amax, bmin, bmax;
        a->getAabb(amin, amax);
        b->getAabb(bmin, bmax);
        if (!TestAabbAgainstAabb2(amin, amax, bmin, bmax)) return true;
        a->setIgnoreCollisionCheck(b, true);
        b->setIgnoreCollisionCheck(a, true);
        p.ignoring = true;
        return false;
    });
    acting_ = 0;
    for (Joint* j : joints_) {
        auto* c = static_cast<btTypedConstraint*>(j->prepare());
        j->acting_ = c != nullptr;
        if (!c) continue;
        // Bullet's flag turns collisions between the linked bodies off, so enableCollision goes in
        // negated.
        d.addConstraint(c, !j->enableCollision);
        added_.push_back(c);
        ++acting_;
    }
}

void JointService::afterSolve() {
    btDiscreteDynamicsWorld& d = physics_.impl().dynamics;
    for (void* c : added_) d.removeConstraint(static_cast<btTypedConstraint*>(c));
    added_.clear();
    // Like the constraints, the exemptions exist only while Bullet steps: a body may go between.
    for (Apart& p : apart_) {
        // Pairs added since beforeSolve have no exemption to undo.
        if (!p.ignoring) continue;
        p.ignoring = false;
        btRigidBody* a = bulletBody(p.a.get());
        btRigidBody* b = bulletBody(p.b.get());
        if (a && b) {
            a->setIgnoreCollisionCheck(b, false);
            b->setIgnoreCollisionCheck(a, false);
        }
    }
}

}  // namespace mt
