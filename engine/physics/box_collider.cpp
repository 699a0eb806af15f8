/*
 * Turns a box's fields into a Bullet shape with its margin and volume, a key for noticing edits,
 * and a range check that returns the first error found.
 */
#include "engine/physics/box_collider.h"

#include "engine/physics/physics_limits.h"

#include <cmath>

#include "engine/physics/physics_impl.h"

namespace mt {

Collider::ShapeKey BoxCollider::shapeKey() const {
    return {center.x, center.y, center.z, size.x, size.y, size.z, 0, 0, 0, 0};
}

void BoxCollider::buildShape(detail::ShapeData& out, const Vec3& scale) const {
    // Bullet takes half lengths, and abs copes with a mirroring scale: size 2 at scale -3 gives
    // half 3.
    Vec3 half = glm::abs(size * scale) * 0.5f;
    half = glm::max(half, Vec3(1e-4f));
    out.shape = std::make_unique<btBoxShape>(detail::toBt(half));
    // The margin lies inside a box; keep it from swallowing a thin one.
    out.shape->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
    out.volume = 8 * half.x * half.y * half.z;
}

std::optional<ConfigError> BoxCollider::validate() const {
    using namespace physics_limits;
    if (auto e = range("center", center, -kMaxLength, kMaxLength)) return e;
    return range("size", size, 0, kMaxLength);
}

}  // namespace mt
