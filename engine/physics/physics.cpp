/*
 * Forwards static calls to the physics of the current world, looked up anew on each call. Without
 * a world or a physics, ray casts report no hit, setters do nothing and gravity() gives a default.
 */
#include "engine/physics/physics.h"

#include "engine/core/world.h"

namespace mt {

namespace {
// Null both when no world is current and when the current one has no physics, so callers need one
// test.
PhysicsWorld* current() {
    World* w = World::current();
    return w ? PhysicsWorld::of(*w) : nullptr;
}
}  // namespace

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit, LayerMask layerMask) {
    PhysicsWorld* p = current();
    return p && p->raycast(origin, direction, maxDistance, &hit, layerMask);
}

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                      const Rigidbody* ignore, LayerMask layerMask) {
    PhysicsWorld* p = current();
    return p && p->raycast(origin, direction, maxDistance, &hit, layerMask, ignore);
}

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask layerMask) {
    PhysicsWorld* p = current();
    return p && p->raycast(origin, direction, maxDistance, nullptr, layerMask);
}

Vec3 Physics::gravity() {
    PhysicsWorld* p = current();
    // The same value a new PhysicsImpl starts with, so the answer does not change when a physics
    // is installed.
    return p ? p->gravity() : Vec3(0, -9.81f, 0);
}

void Physics::setGravity(const Vec3& g) {
    if (PhysicsWorld* p = current()) p->setGravity(g);
}

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
    if (PhysicsWorld* p = current()) p->ignoreLayerCollision(a, b, ignore);
}

}  // namespace mt
