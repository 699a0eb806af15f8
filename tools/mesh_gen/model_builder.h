// Smooth low-poly solids for the game's models, gathered part by part (one material each) and
// written as one glTF 2.0 file with its buffer embedded.
//
// Coordinates are the game's own (left-handed, x right, y up, z forward, metres); the writer
// mirrors x and turns the winding, which is what the game's reader undoes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace mt::tools {

struct Finish {
    Color color;
    float metallic = 0;
    float roughness = 0.7f;
};

struct Pose {
    Vec3 position{0, 0, 0};
    Quat rotation = identityQuat();
    Vec3 apply(const Vec3& p) const { return position + rotation * p; }
};

class ModelBuilder {
public:
    // Starts (or continues) the part of that name; later solids go into it.
    void part(const std::string& name, const Finish& finish);

    // A superellipsoid: radii along x, y, z; exponent 2 is an ellipsoid, larger values square it
    // off towards a box with rounded edges.
    void blob(const Pose& pose, Vec3 radii, float exponent = 2, int rings = 10, int segments = 16);
    // A solid of revolution about the pose's y axis: (radius, height) pairs from bottom to top.
    // Ends with a non-zero radius are closed with flat caps.
    void lathe(const Pose& pose, const std::vector<Vec2>& profile, int segments = 16);
    // A round tube from a to b, radius ra at a and rb at b, capped.
    void tube(Vec3 a, Vec3 b, float ra, float rb, int segments = 10);
    // A ring about the pose's y axis: a tube of radius `minor` bent round a circle of `major`;
    // `flatten` squashes the cross-section along the axis (1 keeps it round).
    void torus(const Pose& pose, float major, float minor, int segments = 32, int sides = 10, float flatten = 1);
    // A box with flat faces.
    void box(const Pose& pose, Vec3 size);

    bool write(const std::string& file) const;
    std::size_t triangleCount() const;

private:
    struct Part {
        std::string name;
        Finish finish;
        std::vector<Vec3> positions, normals;
        std::vector<std::uint32_t> indices;
    };
    Part& current();
    std::uint32_t vertex(const Vec3& p, const Vec3& n);
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);

    std::vector<Part> parts_;
    int current_ = -1;
};

}  // namespace mt::tools
