// The closest thing a ray met.
#pragma once

#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace mt {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};
    float distance = 0;
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;  // null for a static collider

    Transform* transform() const;  // of the collider's object, or null
};

}  // namespace mt
