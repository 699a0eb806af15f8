// The built-in shapes a renderer can draw without a mesh asset, all flat shaded (every face has
// its own vertices and normal) for the game's low-poly look. Sizes are in metres; every shape is
// centred on its object's origin except the height field, which starts there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/mesh.h"

namespace mt {

struct Shape {
    // "box", "cylinder", "sphere", "capsule", "plane", "wedge", "heightfield"; empty: no shape.
    std::string kind;
    // box and wedge: width, height, length; plane: width and length (x, z); height field: extent
    // along x, the height of a sample of 1, extent along z.
    Vec3 size{1, 1, 1};
    float radius = 0.5f;   // cylinder, sphere, capsule
    float height = 2.0f;   // cylinder, capsule (total, caps included); both along y
    int segments = 16;     // around the round shapes
    // Height field: `columns` × `rows` samples, row by row from −z to +z, each row from −x to +x.
    std::vector<float> heights;
    int columns = 0;
    int rows = 0;

    bool operator==(const Shape&) const = default;
};

// The mesh of a shape; null for an empty or unknown kind or a height field whose samples do not
// match its columns and rows.
std::shared_ptr<Mesh> buildShapeMesh(const Shape& s);

// The wedge is a ramp: flat on the ground, rising from nothing at −z to the full height at +z.
}  // namespace mt
