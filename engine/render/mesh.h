// Triangles with per-vertex positions, normals, tangents, colours and texture coordinates.
// Meshes built from arrays may be replaced every frame (the skid marks do); each assignment
// bumps the version so the GPU copy is refreshed before the next draw.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/math/math.h"

namespace mt {

struct Bounds {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
};

class Mesh;

// A coarser version of a mesh for drawing it small: it stands in while the mesh's bounding
// sphere spans at most `maxPixels` on the screen (its diameter, in pixels or shadow-map texels).
struct MeshLevel {
    std::shared_ptr<Mesh> mesh;
    float maxPixels = 0;
};

class Mesh {
public:
    static constexpr const char* kResourceType = "Mesh";

    Mesh();

    // Empties every array.
    void clear();
    // Each setter replaces one array. Arrays other than the vertices and triangles are optional;
    // when their length differs from the vertex count the renderer uses a default (up normals,
    // white colours, zero coordinates).
    void setVertices(std::span<const Vec3> v);
    void setNormals(std::span<const Vec3> n);
    void setTangents(std::span<const Vec4> t);
    void setColors(std::span<const Color> c);
    // Texture coordinates: (0, 0) is the picture's top left corner, v runs downwards.
    void setUvs(std::span<const Vec2> uv);
    // Three indices per triangle, wound clockwise as seen from the front.
    void setTriangles(std::span<const int> indices);

    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<Vec3>& normals() const { return normals_; }
    const std::vector<Vec4>& tangents() const { return tangents_; }
    const std::vector<Color>& colors() const { return colors_; }
    const std::vector<Vec2>& uvs() const { return uvs_; }
    const std::vector<int>& triangles() const { return triangles_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    int triangleCount() const { return static_cast<int>(triangles_.size() / 3); }

    // The coarser levels, finest first with `maxPixels` decreasing (none for most meshes). Levels
    // out of that order, empty or without a size are left out.
    void setLevels(std::vector<MeshLevel> levels);
    const std::vector<MeshLevel>& levels() const { return levels_; }

    // Face normals, one per triangle corner averaged per vertex.
    void recalculateNormals();
    Bounds bounds() const;
    // Drawable: whole triangles whose indices all name existing vertices. A mesh in the middle of
    // being reassigned (new vertices, old triangles) is simply skipped until it is consistent.
    bool drawable() const;

    std::uint64_t id() const { return id_; }
    unsigned version() const { return version_; }

private:
    void changed() {
        ++version_;
        checked_ = false;
        boundsKnown_ = false;
    }

    std::vector<Vec3> vertices_;
    std::vector<Vec3> normals_;
    std::vector<Vec4> tangents_;
    std::vector<Color> colors_;
    std::vector<Vec2> uvs_;
    std::vector<int> triangles_;
    std::vector<MeshLevel> levels_;
    std::uint64_t id_;
    unsigned version_ = 0;
    mutable bool checked_ = false;
    mutable bool drawable_ = false;
    mutable bool boundsKnown_ = false;
    mutable Bounds bounds_;
};

}  // namespace mt
