// A capsule around `center`: `height` is the whole length including both caps, along the local
// axis `direction` (0 = x, 1 = y, 2 = z). A height below twice the radius gives a ball.
#pragma once

#include "engine/physics/collider.h"

namespace mt {

class CapsuleCollider : public Collider {
public:
    Vec3 center{0, 0, 0};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    ShapeKey shapeKey() const override;
    void buildShape(detail::ShapeData& out, const Vec3& scale) const override;
    Vec3 shapeCenter() const override { return center; }
    std::optional<ConfigError> validate() const override;
};

}  // namespace mt
