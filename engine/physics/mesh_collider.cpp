/*
 * Turns a list of vertices and triangle indices into a Bullet shape, either a convex hull or a
 * triangle mesh with a bounding volume tree. The shape and the arrays it reads are left in the
 * ShapeData of the caller.
 */
#include "engine/physics/mesh_collider.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_impl.h"

namespace mt {

void MeshCollider::setMesh(std::vector<Vec3> v, std::vector<int> tris) {
    vertices = std::move(v);
    triangles = std::move(tris);
    markChanged();
}

// Holds the two counts and the convex flag, not the contents. Swapping three vertices for three
// others gives the same key, so such an edit shows only through markChanged().
Collider::ShapeKey MeshCollider::shapeKey() const {
    return {static_cast<float>(vertices.size()), static_cast<float>(triangles.size()), convex ? 1.0f : 0.0f, 0, 0, 0, 0, 0, 0,
            0};
}

void MeshCollider::buildShape(detail::ShapeData& out, const Vec3& scale) const {
    if (vertices.empty()) return;
    Vec3 lo(vertices[0] * scale), hi(lo);
    out.floats.reserve(vertices.size() * 3);
    for (const Vec3& v : vertices) {
        Vec3 p = v * scale;
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
        out.floats.push_back(p.x);
        out.floats.push_back(p.y);
        out.floats.push_back(p.z);
    }
    Vec3 e = hi - lo;
    // The volume of the bounding box, with each side at least a millimetre: a flat 10 by 0 by 10
    // mesh counts as 0.1, not zero.
    out.volume = std::max(e.x, 1e-3f) * std::max(e.y, 1e-3f) * std::max(e.z, 1e-3f);
    if (convex) {
        auto hull = std::make_unique<btConvexHullShape>(out.floats.data(), static_cast<int>(vertices.size()),
                                                        static_cast<int>(3 * sizeof(float)));
        hull->optimizeConvexHull();
        out.shape = std::move(hull);
        // The hull has copied its points, so the scaled list is no longer needed.
        out.floats.clear();
        return;
    }
    const int n = static_cast<int>(vertices.size());
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;  // a broken index drops its triangle
        out.indices.push_back(a);
        out.indices.push_back(b);
        out.indices.push_back(c);
    }
    if (out.indices.empty()) {
        Log::line("MeshCollider on " + gameObject().name() + " has no usable triangles");
        return;
    }
    // Bullet reads both arrays in place, so they must stay unchanged in `out` while the shape
    // lives.
    out.meshArray = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(out.indices.size() / 3), out.indices.data(), static_cast<int>(3 * sizeof(int)), n,
        out.floats.data(), static_cast<int>(3 * sizeof(float)));
    out.shape = std::make_unique<btBvhTriangleMeshShape>(out.meshArray.get(), true);
    out.concave = true;
}

}  // namespace mt
