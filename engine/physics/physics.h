// engine/physics — rigid bodies, colliders, physics materials, layers, ray casts, trigger and
// collision events and the physics wheel, on Bullet.
#pragma once

#include <limits>

#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/physics/aabb.h"                   // Aabb: a world-space box
#include "engine/physics/box_collider.h"           // BoxCollider
#include "engine/physics/capsule_collider.h"       // CapsuleCollider
#include "engine/physics/collider.h"               // Collider: trigger, material, attached body
#include "engine/physics/collision.h"              // Collision, ContactPoint: collision begin data
#include "engine/physics/height_field_collider.h"  // HeightFieldCollider: ground from a grid
#include "engine/physics/mesh_collider.h"          // MeshCollider: triangles or their hull
#include "engine/physics/physic_material.h"        // PhysicMaterial: name, friction, bounce
#include "engine/physics/physics_world.h"          // PhysicsWorld: the service, the step order
#include "engine/physics/raycast_hit.h"            // RaycastHit
#include "engine/physics/rigidbody.h"              // Rigidbody, ForceMode, RigidbodyConstraints
#include "engine/physics/sphere_collider.h"        // SphereCollider
#include "engine/physics/wheel_collider.h"         // WheelCollider, WheelHit, JointSpring
#include "engine/physics/wheel_friction_curve.h"   // WheelFrictionCurve

namespace mt {

class Rigidbody;

// Registers the module's component types and records under the names the game uses.
void registerPhysicsTypes();

// Static facade over the current world's physics.
struct Physics {
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Every layer but "Ignore Raycast".
    static LayerMask defaultRaycastLayers() { return LayerMask{~(1u << kIgnoreRaycastLayer)}; }

    // Closest hit of a ray (triggers included). False without a hit or without a physics world.
    static bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                        LayerMask layerMask = defaultRaycastLayers());
    static bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                        LayerMask layerMask = defaultRaycastLayers());
    // The closest hit that is not `ignore` or a body below it in the hierarchy.
    static bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                        const Rigidbody* ignore, LayerMask layerMask = defaultRaycastLayers());

    static Vec3 gravity();
    static void setGravity(const Vec3& g);
    static void ignoreLayerCollision(int a, int b, bool ignore = true);
};

}  // namespace mt
