// A triangle mesh in the object's local space: `vertices` and `triangles` (three vertex indices
// per triangle). A mesh on a moving rigid body must be `convex` (its hull is used); a concave mesh
// there is treated as its hull and logged once. Change the arrays with setMesh, or edit them and
// call markChanged().
#pragma once

#include <vector>

#include "engine/physics/collider.h"

namespace mt {

class MeshCollider : public Collider {
public:
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    bool convex = false;

    void setMesh(std::vector<Vec3> v, std::vector<int> tris);

    ShapeKey shapeKey() const override;
    void buildShape(detail::ShapeData& out, const Vec3& scale) const override;
};

}  // namespace mt
