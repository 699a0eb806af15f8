// The shape of an object for contacts and ray casts.
//
// A collider on an object with a Rigidbody, or below one in the hierarchy, joins that body's
// compound shape and moves with it; any other collider is static and follows its Transform when
// that moves. A trigger never pushes anything: it reports enter and exit instead. Fields are read
// by the physics at the start of every step, so a change takes effect at the next step; mesh and
// height-field data are read when the collider is enabled or markChanged() is called.
#pragma once

#include <array>

#include "engine/core/component.h"
#include "engine/physics/aabb.h"
#include "engine/physics/physic_material.h"

namespace mt {

class Rigidbody;
namespace detail {
class PhysicsImpl;
struct ColliderState;
struct ShapeData;
}  // namespace detail

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger = false;
    PhysicMaterial sharedMaterial;  // a material counts as set when it has a name

    // Null when the collider has no material of its own.
    const PhysicMaterial* material() const { return sharedMaterial.name.empty() ? nullptr : &sharedMaterial; }
    // The rigid body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape; empty (at the object) while the collider is not in the world.
    Aabb bounds() const;
    // Re-reads data the physics cannot compare cheaply (mesh vertices, heights).
    void markChanged() { ++revision_; }

    // The physics makes room for the collider now, with the scene (and its state, when it starts
    // switched off), so that switching it on in the middle of a ride does not reach the heap.
    void awake() override;
    void onEnable() override;
    void onDisable() override;

    // A few numbers that change whenever the shape does; the physics rebuilds it when they do.
    using ShapeKey = std::array<float, 10>;
    virtual ShapeKey shapeKey() const = 0;
    // Builds the shape at the given world scale.
    virtual void buildShape(detail::ShapeData& out, const Vec3& scale) const = 0;
    // The shape's own offset from the object, in the object's axes (unscaled).
    virtual Vec3 shapeCenter() const { return Vec3(0); }

protected:
    int revision_ = 0;

private:
    friend class detail::PhysicsImpl;
    detail::ColliderState* state_ = nullptr;
    bool counted_ = false;  // the physics keeps room for it
    bool stateKept_ = false;  // and a state made for it, while it has not been switched on
};

}  // namespace mt
