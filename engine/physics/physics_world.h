// The physics of one World on Bullet: a dynamics world stepped once per fixed step.
//
// One fixed step, after the components' fixed updates:
//   1. bodies and colliders take up what the game changed (fields, moved Transforms, forces,
//      move-position / move-rotation); kinematic and static colliders follow their Transforms;
//   2. the wheels cast, then push their bodies through suspension and tyre;
//   3. exactly one Bullet step of dt (no substeps of its own);
//   4. dynamic bodies' poses are written to their Transforms;
//   5. the trigger enter / exit and collision begin events of the step are delivered to the
//      enabled components of both objects, and of the rigid body's object when one of its child
//      colliders was touched — never from inside Bullet's callbacks. A trigger whose partner is
//      disabled or deactivated gets its exit after the next step.
// Once a scene runs the step allocates nothing (buffers are reused).
//
// Install it with PhysicsWorld::install(world) before or after the scene's objects exist.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/reflection.h"
#include "engine/core/service.h"
#include "engine/math/math.h"

namespace mt {

class GameObject;
class Rigidbody;
struct RaycastHit;
namespace detail {
class PhysicsImpl;
}

class PhysicsWorld : public Service {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    // The physics of `w`, or null when none is installed.
    static PhysicsWorld* of(const World& w);
    // Adds the physics to `w` unless it has one already; picks up colliders that already exist.
    static PhysicsWorld& install(World& w);

    void fixedStep(World&, float dt) override;
    // A new scene's bodies and colliders join the simulation as soon as the scene is made, so
    // that the first step meets them the same way whether a query of the first frame came first.
    void sceneLoaded(World&, int scene) override;
    void objectDestroyed(World&, GameObject&) override;

    Vec3 gravity() const;
    void setGravity(const Vec3& g);

    // Closest hit along a ray; a ray starting inside a collider does not hit that collider.
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit, LayerMask mask,
                 bool hitTriggers = true);
    // The same, passing through `ignore` and every body below it in the hierarchy (a vehicle
    // looking for the ground under itself); null ignores nothing.
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit, LayerMask mask,
                 const Rigidbody* ignore, bool hitTriggers = true);

    // Layers that never touch each other (pairs already touching stay until they part).
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool getIgnoreLayerCollision(int a, int b) const;

    long long stepCount() const;
    detail::PhysicsImpl& impl() { return *impl_; }

private:
    std::unique_ptr<detail::PhysicsImpl> impl_;
};

}  // namespace mt
