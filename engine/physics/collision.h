// What a component learns when a solid contact with its object begins.
#pragma once

#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace mt {

class Collider;
class Rigidbody;
class GameObject;

struct ContactPoint {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};  // from the other collider towards the receiving one
    float separation = 0;  // negative while the two overlap
    Collider* thisCollider = nullptr;   // valid during the call
    Collider* otherCollider = nullptr;  // valid during the call
};

// Seen from the receiving object: everything named here is the other side of the contact.
struct Collision {
    static constexpr int kMaxContacts = 4;

    Collider* collider = nullptr;    // the collider that was touched; valid during the call
    Rigidbody* rigidbody = nullptr;  // its rigid body, or null for a static collider
    int contactCount = 0;
    ContactPoint contacts[kMaxContacts];
    Vec3 relativeVelocity{0, 0, 0};  // velocity of the other side relative to this one
    Vec3 impulse{0, 0, 0};           // the solver's impulse on the receiving side, N·s

    GameObject& gameObject() const;
    const ContactPoint& contact(int i) const { return contacts[i]; }
};

}  // namespace mt
