// Smooth low-poly solids for the game's models, gathered part by part (one material each) and
// written as one binary glTF 2.0 file (.glb: read three times faster than the same model as text
// with its buffer in base64), or as text with the buffer embedded when the name ends in .gltf.
//
// A model comes in levels of detail: level 0 is the full model, each later level the same model
// made for a smaller size on the screen, given as the diameter of the full model's bounding
// sphere in pixels. A model function builds every level in turn (`level(k, pixels)`), asking
// `round` how many segments a round edge gets and `keep` whether a small feature is built at all:
// at each level every part keeps what it needs to stay within half a pixel of the full model at
// that size, and no more. The file holds the full model as its scene's node and the coarser ones
// as further nodes listed in that node's MSFT_lod extension (a reader that does not know it
// draws the full model); each coarser node's extras give "max_pixels", the size it is made for.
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

    // Starts level k, made for the model drawn at most `pixels` across (level 0, the full model,
    // first and without a size); later parts and solids go into it.
    void level(int k, float pixels = 0);
    // The segments of a round edge of `radius` that has `full` of them on the full model: the
    // fewest that keep its outline within half a pixel of the full one at this level's size.
    int round(float radius, int full);
    // Whether a feature standing `height` proud of what lies under it shows at this level's size.
    bool keep(float height);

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
    // Of the full model.
    std::size_t triangleCount() const;
    // Each level written: its triangles, its size, how far it strays and where.
    std::string levelSummary() const;

private:
    struct Part {
        std::string name;
        Finish finish;
        std::vector<Vec3> positions, normals;
        std::vector<std::uint32_t> indices;
    };
    struct Level {
        std::vector<Part> parts;
        float pixels = 0;     // the size it is made for
        float allowed = 0;    // the departure from the full model that half a pixel is, metres
        float departure = 0;  // the largest one it has, metres
        std::string worstPart;  // where it strays farthest
    };
    // The levels written: level 0, then each coarser one that saves enough triangles over the
    // last one kept.
    std::vector<const Level*> keptLevels() const;
    static std::size_t triangles(const Level& l);
    void note(float departure);
    Part& current();
    std::uint32_t vertex(const Vec3& p, const Vec3& n);
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);

    std::vector<Level> levels_{Level{}};
    int level_ = 0;
    int current_ = -1;
};

}  // namespace mt::tools
