/*
 * Holds a mesh's vertex arrays and triangle indices and works out what follows from them. The
 * array setters copy their input and end in changed(), which bumps the version and drops the
 * cached bounds and drawable answer. bounds() and drawable() then compute theirs again on the next
 * call, and recalculateNormals() asks drawable() before it uses the indices.
 */
#include "engine/render/mesh.h"

#include <atomic>

namespace mt {

namespace {
std::uint64_t nextMeshId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}
}  // namespace

Mesh::Mesh() : id_(nextMeshId()) {}

void Mesh::clear() {
    vertices_.clear();
    normals_.clear();
    tangents_.clear();
    colors_.clear();
    uvs_.clear();
    triangles_.clear();
    changed();
}

void Mesh::setVertices(std::span<const Vec3> v) {
    vertices_.assign(v.begin(), v.end());
    changed();
}
void Mesh::setNormals(std::span<const Vec3> n) {
    normals_.assign(n.begin(), n.end());
    changed();
}
void Mesh::setTangents(std::span<const Vec4> t) {
    tangents_.assign(t.begin(), t.end());
    changed();
}
void Mesh::setColors(std::span<const Color> c) {
    colors_.assign(c.begin(), c.end());
    changed();
}
void Mesh::setUvs(std::span<const Vec2> uv) {
    uvs_.assign(uv.begin(), uv.end());
    changed();
}
void Mesh::setTriangles(std::span<const int> indices) {
    triangles_.assign(indices.begin(), indices.end());
    changed();
}

void Mesh::setLevels(std::vector<MeshLevel> levels) {
    levels_.clear();
    for (MeshLevel& l : levels) {
        // The negated comparison also turns away a NaN limit.
        if (!l.mesh || l.mesh.get() == this || l.mesh->triangles().empty() || !(l.maxPixels > 0)) continue;
        // Filters, never sorts: limits of 200, 80, 120, 40 keep 200, 80 and 40.
        if (!levels_.empty() && !(l.maxPixels < levels_.back().maxPixels)) continue;
        levels_.push_back(std::move(l));
    }
}

void Mesh::recalculateNormals() {
    normals_.assign(vertices_.size(), Vec3(0));
    if (drawable()) {
        for (std::size_t i = 0; i + 2 < triangles_.size(); i += 3) {
            const Vec3& a = vertices_[triangles_[i]];
            const Vec3& b = vertices_[triangles_[i + 1]];
            const Vec3& c = vertices_[triangles_[i + 2]];
            // In our left-handed axes the plain cross product follows the left-hand rule, so a
            // triangle wound clockwise as seen from the front has (b − a) × (c − a) towards the viewer.
            Vec3 n = glm::cross(b - a, c - a);
            // The cross product's length is twice the triangle's area, so adding it unnormalised
            // gives larger triangles more weight in a shared vertex.
            for (int k = 0; k < 3; ++k) normals_[triangles_[i + k]] += n;
        }
    }
    for (auto& n : normals_) {
        float len = glm::length(n);
        // A vertex without triangles, or with only degenerate ones, sums to about zero; dividing
        // by that length would give NaN.
        n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
    }
    changed();
}

Bounds Mesh::bounds() const {
    if (boundsKnown_) return bounds_;
    Bounds b;
    // Starting from a real vertex keeps the origin out of the box; an empty mesh keeps the zero
    // bounds.
    if (!vertices_.empty()) b.min = b.max = vertices_[0];
    for (const Vec3& v : vertices_) {
        b.min = glm::min(b.min, v);
        b.max = glm::max(b.max, v);
    }
    bounds_ = b;
    boundsKnown_ = true;
    return b;
}

bool Mesh::drawable() const {
    if (!checked_) {
        drawable_ = !triangles_.empty() && triangles_.size() % 3 == 0;
        const int n = static_cast<int>(vertices_.size());
        for (int i : triangles_)
            if (i < 0 || i >= n) {
                drawable_ = false;
                break;
            }
        checked_ = true;
    }
    return drawable_;
}

}  // namespace mt
