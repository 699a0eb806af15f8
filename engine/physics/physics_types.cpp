/*
 * Registers the physics enumerations, records and components with the global reflection registry,
 * so that their members can be reached by name. The fields are plain members: writing one calls
 * nothing in the physics, and PhysicsImpl notices the new value when it next compares it with what
 * it applied last. A member added to one of these types needs a line here to be known by name.
 */
#include "engine/core/reflection.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_impl.h"

namespace mt {

void registerPhysicsTypes() {
    // Bullet must allocate through the counted path from its very first object on.
    detail::BulletAllocationRoute route;
    (void)route;

    Registry& r = Registry::global();
    // The names are tied to the enumerators, not to their numbers. The numbers matter elsewhere:
    // combine() picks the mode with the higher value when two surfaces meet, so reordering the
    // enumerators changes how materials mix.
    r.enumeration<PhysicMaterialCombine>("PhysicMaterialCombine", {{"Average", PhysicMaterialCombine::Average},
                                                                  {"Minimum", PhysicMaterialCombine::Minimum},
                                                                  {"Multiply", PhysicMaterialCombine::Multiply},
                                                                  {"Maximum", PhysicMaterialCombine::Maximum}});
    r.record<PhysicMaterial>("PhysicMaterial")
        .field("name", &PhysicMaterial::name)
        .field("dynamicFriction", &PhysicMaterial::dynamicFriction)
        .field("staticFriction", &PhysicMaterial::staticFriction)
        .field("bounciness", &PhysicMaterial::bounciness)
        .field("frictionCombine", &PhysicMaterial::frictionCombine)
        .field("bounceCombine", &PhysicMaterial::bounceCombine);

    using C = RigidbodyConstraints;
    // FreezePosition, FreezeRotation and FreezeAll stand beside the single axes, so a common
    // combination can be given as one name.
    r.enumeration<C>("RigidbodyConstraints",
                     {{"None", C::None},
                      {"FreezePositionX", C::FreezePositionX},
                      {"FreezePositionY", C::FreezePositionY},
                      {"FreezePositionZ", C::FreezePositionZ},
                      {"FreezeRotationX", C::FreezeRotationX},
                      {"FreezeRotationY", C::FreezeRotationY},
                      {"FreezeRotationZ", C::FreezeRotationZ},
                      {"FreezePosition", C::FreezePosition},
                      {"FreezeRotation", C::FreezeRotation},
                      {"FreezeAll", C::FreezeAll}});
    // centerOfMass and inertiaTensor work in both directions. updateMass writes the values it
    // computed into them, and refreshBodyConfig takes a value that differs from the one last
    // applied as set by the game, which then replaces the computed one for good.
    r.component<Rigidbody>("Rigidbody")
        .field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("constraints", &Rigidbody::constraints)
        .field("centerOfMass", &Rigidbody::centerOfMass)
        .field("inertiaTensor", &Rigidbody::inertiaTensor)
        .field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
        .field("sleepThreshold", &Rigidbody::sleepThreshold)
        .field("continuousCollision", &Rigidbody::continuousCollision);

    // "material" and "sharedMaterial" are two names for the same member, so when both are given
    // they write to one place.
    r.component<Collider>("Collider")
        .field("isTrigger", &Collider::isTrigger)
        .field("sharedMaterial", &Collider::sharedMaterial)
        .field("material", &Collider::sharedMaterial);
    // The shapes name Collider as their base, which brings isTrigger and the material fields
    // without listing them again.
    r.component<BoxCollider>("BoxCollider")
        .base<Collider>()
        .field("center", &BoxCollider::center)
        .field("size", &BoxCollider::size);
    r.component<SphereCollider>("SphereCollider")
        .base<Collider>()
        .field("center", &SphereCollider::center)
        .field("radius", &SphereCollider::radius);
    r.component<CapsuleCollider>("CapsuleCollider")
        .base<Collider>()
        .field("center", &CapsuleCollider::center)
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
    // Writing these arrays by name does not go through setMesh. A change in either count shows in
    // the shape key, while an edit that keeps both counts needs markChanged().
    r.component<MeshCollider>("MeshCollider")
        .base<Collider>()
        .field("vertices", &MeshCollider::vertices)
        .field("triangles", &MeshCollider::triangles)
        .field("convex", &MeshCollider::convex);
    r.component<HeightFieldCollider>("HeightFieldCollider")
        .base<Collider>()
        .field("samplesX", &HeightFieldCollider::samplesX)
        .field("samplesZ", &HeightFieldCollider::samplesZ)
        .field("heights", &HeightFieldCollider::heights)
        .field("size", &HeightFieldCollider::size);

    r.record<JointSpring>("JointSpring")
        .field("spring", &JointSpring::spring)
        .field("damper", &JointSpring::damper)
        .field("targetPosition", &JointSpring::targetPosition);
    r.record<WheelFrictionCurve>("WheelFrictionCurve")
        .field("extremumSlip", &WheelFrictionCurve::extremumSlip)
        .field("extremumValue", &WheelFrictionCurve::extremumValue)
        .field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip)
        .field("asymptoteValue", &WheelFrictionCurve::asymptoteValue)
        .field("stiffness", &WheelFrictionCurve::stiffness);
    // A wheel is registered without Collider as its base, so it has no trigger or material fields
    // here. PhysicsImpl keeps wheels in a list of their own too.
    r.component<WheelCollider>("WheelCollider")
        .field("center", &WheelCollider::center)
        .field("radius", &WheelCollider::radius)
        .field("mass", &WheelCollider::mass)
        .field("wheelDampingRate", &WheelCollider::wheelDampingRate)
        .field("suspensionDistance", &WheelCollider::suspensionDistance)
        .field("suspensionSpring", &WheelCollider::suspensionSpring)
        .field("forwardFriction", &WheelCollider::forwardFriction)
        .field("sidewaysFriction", &WheelCollider::sidewaysFriction)
        .field("motorTorque", &WheelCollider::motorTorque)
        .field("brakeTorque", &WheelCollider::brakeTorque)
        .field("steerAngle", &WheelCollider::steerAngle);
}

}  // namespace mt
