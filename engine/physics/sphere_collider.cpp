/*
 * Builds a Bullet sphere and its volume from the scaled radius, and checks the fields' ranges.
 */
#include "engine/physics/sphere_collider.h"

#include "engine/physics/physics_limits.h"

#include <cmath>

#include "engine/physics/physics_impl.h"

namespace mt {

Collider::ShapeKey SphereCollider::shapeKey() const { return {center.x, center.y, center.z, radius, 0, 0, 0, 0, 0, 0}; }

void SphereCollider::buildShape(detail::ShapeData& out, const Vec3& scale) const {
    Vec3 s = glm::abs(scale);
    // Signs are dropped, so mirrored objects work: radius 0.5 at scale (1, -3, 2) gives 1.5. The
    // floor keeps a zero radius or scale from making an empty shape.
    float r = std::max(std::fabs(radius) * std::max({s.x, s.y, s.z}), 1e-4f);
    out.shape = std::make_unique<btSphereShape>(r);
    out.volume = 4.0f / 3.0f * kPi * r * r * r;
}

std::optional<ConfigError> SphereCollider::validate() const {
    using namespace physics_limits;
    if (auto e = range("center", center, -kMaxLength, kMaxLength)) return e;
    return range("radius", radius, 0, kMaxLength);
}

}  // namespace mt
