/*
 * Ties a collider's lifetime to the physics: awake reserves room, onEnable adds the shape,
 * onDisable takes it out, and the destructor undoes whatever is still in force. Each looks the
 * world's physics up again and does nothing without it.
 */
#include "engine/physics/collider.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_impl.h"

namespace mt {

Collider::~Collider() {
    if (state_ || counted_)
        if (auto* p = PhysicsWorld::of(world())) {
            if (state_) p->impl().removeCollider(*this);
            if (counted_) p->impl().forgetCollider(*this);
        }
}

void Collider::awake() {
    if (auto* p = PhysicsWorld::of(world())) {
        p->impl().expectCollider(*this);
        // Set only when the physics exists, so the destructor withdraws a reservation only if one
        // was made.
        counted_ = true;
    }
}

void Collider::onEnable() {
    if (auto* p = PhysicsWorld::of(world())) p->impl().addCollider(*this);
}

void Collider::onDisable() {
    if (!state_) return;
    if (auto* p = PhysicsWorld::of(world())) p->impl().removeCollider(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (state_) return state_->body ? state_->body->owner : nullptr;
    // Not in the world (yet): the body it would join.
    for (const Transform* t = &gameObject().transform(); t; t = t->parent())
        if (auto* r = t->gameObject().getComponent<Rigidbody>(); r && r->isActiveAndEnabled()) return r;
    return nullptr;
}

Aabb Collider::bounds() const {
    Aabb box;
    // A zero-size box at the object is the answer whenever no placed shape is found.
    box.min = box.max = transform().position();
    if (!state_ || !state_->data.shape) return box;
    btTransform t;
    if (state_->object) {
        t = state_->object->getWorldTransform();
    } else if (state_->body && state_->child >= 0) {
        // A child shape's transform is relative to its compound, so the body's world transform
        // goes in front.
        t = state_->body->body->getWorldTransform() * state_->body->compound->getChildTransform(state_->child);
    } else {
        return box;
    }
    btVector3 lo, hi;
    state_->data.shape->getAabb(t, lo, hi);
    box.min = detail::toVec(lo);
    box.max = detail::toVec(hi);
    return box;
}

GameObject& Collision::gameObject() const { return collider->gameObject(); }

}  // namespace mt
