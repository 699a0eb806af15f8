// A ball of `radius` around `center`; the largest axis of the object's scale scales the radius.
#pragma once

#include "engine/physics/collider.h"

namespace mt {

class SphereCollider : public Collider {
public:
    Vec3 center{0, 0, 0};
    float radius = 0.5f;

    ShapeKey shapeKey() const override;
    void buildShape(detail::ShapeData& out, const Vec3& scale) const override;
    Vec3 shapeCenter() const override { return center; }
    std::optional<ConfigError> validate() const override;
};

}  // namespace mt
