/*
 * Fits a round capsule to a possibly uneven scale, choosing the Bullet class by axis, or a ball
 * when no straight part is left. The key carries every field the shape is built from.
 */
#include "engine/physics/capsule_collider.h"

#include "engine/physics/physics_limits.h"

#include <cmath>

#include "engine/physics/physics_impl.h"

namespace mt {

Collider::ShapeKey CapsuleCollider::shapeKey() const {
    return {center.x, center.y, center.z, radius, height, static_cast<float>(direction), 0, 0, 0, 0};
}

void CapsuleCollider::buildShape(detail::ShapeData& out, const Vec3& scale) const {
    Vec3 s = glm::abs(scale);
    int axis = direction < 0 || direction > 2 ? 1 : direction;
    float along = s[axis];
    // Bullet's capsule is round, so the larger of the two cross scales sets the radius.
    float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    float r = std::max(std::fabs(radius) * across, 1e-4f);
    // Bullet's height leaves out the caps: radius 0.5 and height 2, at scale 2 along the axis and
    // 1 across, give 4 - 1 = 3.
    float cylinder = std::max(0.0f, std::fabs(height) * along - 2 * r);
    if (cylinder < 1e-4f)
        out.shape = std::make_unique<btSphereShape>(r);
    else if (axis == 0)
        out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
    else if (axis == 2)
        out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
    else
        out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
    out.volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
}

std::optional<ConfigError> CapsuleCollider::validate() const {
    using namespace physics_limits;
    if (auto e = range("center", center, -kMaxLength, kMaxLength)) return e;
    if (auto e = range("radius", radius, 0, kMaxLength)) return e;
    return range("height", height, 0, kMaxLength);
}

}  // namespace mt
