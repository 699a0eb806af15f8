// A box around `center`, `size` long on each local axis.
#pragma once

#include "engine/physics/collider.h"

namespace mt {

class BoxCollider : public Collider {
public:
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};

    ShapeKey shapeKey() const override;
    void buildShape(detail::ShapeData& out, const Vec3& scale) const override;
    Vec3 shapeCenter() const override { return center; }
    std::optional<ConfigError> validate() const override;
};

}  // namespace mt
