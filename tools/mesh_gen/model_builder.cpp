/*
 * Builds meshes from simple solids and writes them, with coarser levels of detail, to a glTF file.
 * The solids lay out grids of points through vertex() and join them through triangle(), into the
 * part and level that current_ and level_ select. Level 0 has to be complete before a coarser
 * level is begun, because its bounding box sets how far that level may stray. While a coarser
 * level is built, round() and keep() spend that allowance and record the largest departure.
 * Nothing is dropped until output, when keptLevels() picks the levels worth having for both
 * write() and levelSummary().
 */
#include "tools/mesh_gen/model_builder.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace mt::tools {

namespace {

constexpr float kPi = 3.14159265358979f;

// The shortest turn that takes direction a onto direction b (both unit length).
Quat fromTo(const Vec3& a, const Vec3& b) {
    const float c = glm::dot(a, b);
    // For opposite directions the cross product vanishes and the sum below has no length to
    // normalize. A half turn about x is right only when a is at right angles to x, as the y axis
    // passed by tube() is.
    if (c < -0.9999f) return Quat(0, 1, 0, 0);  // half a turn about x
    const Vec3 axis = glm::cross(a, b);
    // Adding 1 to the cosine makes the normalized quaternion turn by the full angle without any
    // trigonometry. From y to x, c is 0 and the axis is (0, 0, -1), which gives a quarter turn
    // about -z.
    return glm::normalize(Quat(1 + c, axis.x, axis.y, axis.z));
}

// std::pow gives NaN for a negative base with a fractional exponent, so the power is taken of the
// magnitude and the sign put back: -0.25 to the 0.5 becomes -0.5.
float signedPow(float v, float e) { return std::copysign(std::pow(std::abs(v), e), v); }

// Half a pixel of departure from the full model is a silhouette step no one sees.
constexpr float kHalfPixel = 0.5f;
// A level that saves less than this share of the triangles of the level before is not worth a
// switch.
constexpr float kWorthwhile = 0.85f;

}  // namespace

void ModelBuilder::part(const std::string& name, const Finish& finish) {
    std::vector<Part>& parts = levels_[static_cast<std::size_t>(level_)].parts;
    // Only the current level is searched, so the same name at another level is a separate Part
    // with its own vertices.
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i].name == name) {
            // The finish given with a repeated name is ignored; the one from the first call stays.
            current_ = static_cast<int>(i);
            return;
        }
    parts.push_back(Part{name, finish, {}, {}, {}});
    // An index is kept rather than a pointer, since a later push_back may move the parts.
    current_ = static_cast<int>(parts.size()) - 1;
}

void ModelBuilder::level(int k, float pixels) {
    k = std::max(0, k);
    // Skipped numbers become empty levels, which keptLevels() passes over.
    if (static_cast<std::size_t>(k) >= levels_.size()) levels_.resize(static_cast<std::size_t>(k) + 1);
    level_ = k;
    // The old index belonged to another level's parts. A solid added before the next part() call
    // lands in the default part made by current().
    current_ = -1;
    Level& l = levels_[static_cast<std::size_t>(k)];
    l.pixels = k == 0 ? 0 : pixels;
    l.allowed = 0;
    if (k > 0 && pixels > 0) {
        // The full model's bounding sphere, as the renderer measures it: the half diagonal of its box.
        Vec3 lo(1e9f), hi(-1e9f);
        // Measured afresh from whatever level 0 holds at this moment, so anything added to it
        // later does not count.
        for (const Part& p : levels_.front().parts)
            for (const Vec3& v : p.positions) {
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
        // With no vertices in level 0 the box stays inside out and the allowance stays 0.
        // Otherwise, a 2 m diagonal drawn at 100 pixels allows 0.5 * 2 / 100 = 0.01 m.
        if (lo.x <= hi.x) l.allowed = kHalfPixel * glm::length(hi - lo) / pixels;
    }
}

int ModelBuilder::round(float radius, int full) {
    full = std::max(3, full);
    const Level& l = levels_[static_cast<std::size_t>(level_)];
    // A circle drawn with n segments lies at most r (1 - cos(pi / n)) inside the true one.
    auto apart = [&](int n) { return radius * (std::cos(kPi / static_cast<float>(full)) - std::cos(kPi / static_cast<float>(n))); };
    // Takes segments away one at a time while the next step still fits. With radius 0.1, full 16
    // and 0.005 allowed, 9 segments stray by about 0.0041 and 8 by about 0.0057, so the answer is
    // 9.
    int n = full;
    if (level_ > 0)
        while (n > 3 && apart(n - 1) <= l.allowed) --n;
    // On level 0 n equals full, the departure is 0 and nothing is recorded.
    note(apart(n));
    return n;
}

// A feature left out counts as a departure of its whole height, so the caller should really skip
// it when this returns false. Call part() first if the departure is to be credited to the right
// name.
bool ModelBuilder::keep(float height) {
    if (level_ == 0 || height > levels_[static_cast<std::size_t>(level_)].allowed) return true;
    note(height);
    return false;
}

void ModelBuilder::note(float departure) {
    Level& l = levels_[static_cast<std::size_t>(level_)];
    // Only a strictly larger departure replaces the record, so on a tie the earlier part keeps its
    // place.
    if (departure <= l.departure) return;
    l.departure = departure;
    l.worstPart = current_ < 0 ? std::string() : l.parts[static_cast<std::size_t>(current_)].name;
}

ModelBuilder::Part& ModelBuilder::current() {
    // Lets solids be added without naming a part; they gather in a white one called "part".
    if (current_ < 0) part("part", Finish{Color::white()});
    return levels_[static_cast<std::size_t>(level_)].parts[static_cast<std::size_t>(current_)];
}

// Positions and normals grow in step, and the index returned counts within the current part only.
// The normal may have any length; one too short to have a direction becomes straight up.
std::uint32_t ModelBuilder::vertex(const Vec3& p, const Vec3& n) {
    Part& part = current();
    part.positions.push_back(p);
    const float len = glm::length(n);
    part.normals.push_back(len > 1e-8f ? n / len : Vec3(0, 1, 0));
    return static_cast<std::uint32_t>(part.positions.size() - 1);
}

// Turned so that its front faces the way its corners' normals point, as the game's meshes are.
void ModelBuilder::triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    Part& part = current();
    const Vec3& pa = part.positions[a];
    const Vec3 face = glm::cross(part.positions[b] - pa, part.positions[c] - pa);
    // Drops triangles with no area, such as those where a lathe profile touches the axis and a
    // whole ring falls on one point. Their vertices stay in the part.
    if (glm::length(face) < 1e-12f) return;
    const Vec3 n = part.normals[a] + part.normals[b] + part.normals[c];
    // The solids can therefore pass corners in either order, but their normals must point
    // outwards, or the faces turn inwards with them.
    if (glm::dot(face, n) < 0) std::swap(b, c);
    part.indices.insert(part.indices.end(), {a, b, c});
}

void ModelBuilder::blob(const Pose& pose, Vec3 radii, float exponent, int rings, int segments) {
    const std::uint32_t first = static_cast<std::uint32_t>(current().positions.size());
    // Exponent 2 gives e = 1, the plain sines and cosines of an ellipsoid; exponent 4 gives 0.5,
    // which pushes points out towards the corners.
    const float e = 2.0f / exponent;  // the superellipsoid's shape exponent
    for (int i = 0; i <= rings; ++i) {
        const float v = -kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(rings);
        // The last column repeats the first position to close the seam, so each ring has segments
        // + 1 vertices. The default 10 by 16 makes 11 * 17 = 187.
        for (int j = 0; j <= segments; ++j) {
            const float u = -kPi + 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
            const float cv = std::cos(v), sv = std::sin(v), cu = std::cos(u), su = std::sin(u);
            const Vec3 p(radii.x * signedPow(cv, e) * signedPow(su, e), radii.y * signedPow(sv, e),
                         radii.z * signedPow(cv, e) * signedPow(cu, e));
            // The surface's gradient, hence the exponent 2 - e and the division by the radii,
            // which must not be zero. Its length does not matter, as vertex() normalizes it.
            const Vec3 n(signedPow(cv, 2 - e) * signedPow(su, 2 - e) / radii.x, signedPow(sv, 2 - e) / radii.y,
                         signedPow(cv, 2 - e) * signedPow(cu, 2 - e) / radii.z);
            vertex(pose.apply(p), pose.rotation * (glm::length(n) > 1e-6f ? n : Vec3(0, sv, 0)));
        }
    }
    const std::uint32_t row = static_cast<std::uint32_t>(segments + 1);
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            // The grid is stored ring by ring, so a + row is the same column one ring up. Each
            // cell is split along the diagonal from a to a + row + 1.
            const std::uint32_t a = first + static_cast<std::uint32_t>(i) * row + static_cast<std::uint32_t>(j);
            triangle(a, a + row, a + row + 1);
            triangle(a, a + row + 1, a + 1);
        }
}

void ModelBuilder::lathe(const Pose& pose, const std::vector<Vec2>& profile, int segments) {
    if (profile.size() < 2) return;
    const std::size_t n = profile.size();
    // Smooth normals from the profile's slope at each point.
    std::vector<Vec2> slopeNormals(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The slope spans both neighbours; an end point stands in for its own missing neighbour
        // and so takes the slope of its one segment.
        const Vec2 prev = profile[i == 0 ? 0 : i - 1], next = profile[i + 1 < n ? i + 1 : n - 1];
        const Vec2 d = next - prev;
        // Turns the slope a quarter turn to the outside: a wall going straight up, (0, 1), gives
        // (1, 0). This relies on the profile running from bottom to top; the reverse order would
        // point the normals inwards.
        slopeNormals[i] = glm::length(d) > 1e-8f ? glm::normalize(Vec2(d.y, -d.x)) : Vec2(1, 0);
    }
    const std::uint32_t first = static_cast<std::uint32_t>(current().positions.size());
    for (std::size_t i = 0; i < n; ++i)
        for (int j = 0; j <= segments; ++j) {
            const float a = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
            const Vec3 dir(std::cos(a), 0, std::sin(a));
            const Vec3 p = dir * profile[i].x + Vec3(0, profile[i].y, 0);
            const Vec3 nn = dir * slopeNormals[i].x + Vec3(0, slopeNormals[i].y, 0);
            vertex(pose.apply(p), pose.rotation * nn);
        }
    const std::uint32_t row = static_cast<std::uint32_t>(segments + 1);
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (int j = 0; j < segments; ++j) {
            const std::uint32_t a = first + static_cast<std::uint32_t>(i) * row + static_cast<std::uint32_t>(j);
            triangle(a, a + row, a + row + 1);
            triangle(a, a + row + 1, a + 1);
        }
    // The caps get vertices of their own with the axis as normal, so the rim shades as a hard edge
    // instead of blending into the side.
    for (std::size_t end : {std::size_t{0}, n - 1}) {
        // An end that comes to a point on the axis is already closed.
        if (profile[end].x < 1e-5f) continue;
        const Vec3 axis = pose.rotation * Vec3(0, end == 0 ? -1.0f : 1.0f, 0);
        const std::uint32_t centre = vertex(pose.apply(Vec3(0, profile[end].y, 0)), axis);
        // Has to be read after the centre has been added, or the fan would start on the centre
        // itself.
        std::uint32_t ringStart = static_cast<std::uint32_t>(current().positions.size());
        for (int j = 0; j <= segments; ++j) {
            const float a = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
            vertex(pose.apply(Vec3(std::cos(a) * profile[end].x, profile[end].y, std::sin(a) * profile[end].x)), axis);
        }
        for (int j = 0; j < segments; ++j)
            triangle(centre, ringStart + static_cast<std::uint32_t>(j), ringStart + static_cast<std::uint32_t>(j) + 1);
    }
}

void ModelBuilder::tube(Vec3 a, Vec3 b, float ra, float rb, int segments) {
    const Vec3 d = b - a;
    const float len = glm::length(d);
    // Points this close together give no dependable direction to divide out.
    if (len < 1e-6f) return;
    // The pose puts the lathe's origin at a and its y axis along the tube, so height 0 is a and
    // height len is b.
    Pose pose{a, fromTo(Vec3(0, 1, 0), d / len)};
    lathe(pose, {{ra, 0}, {rb, len}}, segments);
}

void ModelBuilder::torus(const Pose& pose, float major, float minor, int segments, int sides, float flatten) {
    const std::uint32_t first = static_cast<std::uint32_t>(current().positions.size());
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const Vec3 dir(std::cos(a), 0, std::sin(a));
        for (int j = 0; j <= sides; ++j) {
            const float b = 2 * kPi * static_cast<float>(j) / static_cast<float>(sides);
            const Vec3 p = dir * (major + minor * std::cos(b)) + Vec3(0, minor * flatten * std::sin(b), 0);
            // The normal of an ellipse leans away from its long axis, so the squash goes on the
            // outward part, not on the y part as in the position. With flatten 1 it is the
            // circle's own normal.
            const Vec3 n = dir * (std::cos(b) * flatten) + Vec3(0, std::sin(b), 0);
            vertex(pose.apply(p), pose.rotation * n);
        }
    }
    // The grid closes on itself both ways, and both seams repeat their vertices.
    const std::uint32_t row = static_cast<std::uint32_t>(sides + 1);
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j) {
            const std::uint32_t q = first + static_cast<std::uint32_t>(i) * row + static_cast<std::uint32_t>(j);
            triangle(q, q + row, q + row + 1);
            triangle(q, q + row + 1, q + 1);
        }
}

void ModelBuilder::box(const Pose& pose, Vec3 size) {
    const Vec3 h = size * 0.5f;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int k = 0; k < 3; ++k)
        for (float s : {-1.0f, 1.0f}) {
            const Vec3 n = axes[k] * s;
            // The next two axes in cyclic order span the face: for y they are z and x.
            const Vec3 u = axes[(k + 1) % 3], v = axes[(k + 2) % 3];
            const Vec3 c = n * h[k];
            const float hu = h[(k + 1) % 3], hv = h[(k + 2) % 3];
            const Vec3 wn = pose.rotation * n;
            // Each face has its own four corners, 24 in all, so that neighbouring faces do not
            // share normals and the edges stay sharp.
            const std::uint32_t q0 = vertex(pose.apply(c - u * hu - v * hv), wn);
            const std::uint32_t q1 = vertex(pose.apply(c + u * hu - v * hv), wn);
            const std::uint32_t q2 = vertex(pose.apply(c + u * hu + v * hv), wn);
            const std::uint32_t q3 = vertex(pose.apply(c - u * hu + v * hv), wn);
            triangle(q0, q1, q2);
            triangle(q0, q2, q3);
        }
}

std::size_t ModelBuilder::triangles(const Level& l) {
    std::size_t n = 0;
    for (const Part& p : l.parts) n += p.indices.size() / 3;
    return n;
}

std::size_t ModelBuilder::triangleCount() const { return triangles(levels_.front()); }

std::vector<const ModelBuilder::Level*> ModelBuilder::keptLevels() const {
    // The pointers lead into levels_ and last only until it grows. The full model is in the list
    // even when it is empty.
    std::vector<const Level*> kept{&levels_.front()};
    for (std::size_t k = 1; k < levels_.size(); ++k) {
        const Level& l = levels_[k];
        const std::size_t n = triangles(l);
        // Compared with the last level kept, not the one just before: for 1000, 900 and 700
        // triangles, 900 is over 850 and goes, while 700 is measured against 1000 and stays.
        if (n == 0 || !(l.pixels > 0) || static_cast<float>(n) > kWorthwhile * static_cast<float>(triangles(*kept.back())))
            continue;
        // Sizes must fall strictly from one coarser level to the next. The first has nothing to be
        // compared with, since level 0 carries no size.
        if (kept.size() > 1 && !(l.pixels < kept.back()->pixels)) continue;
        kept.push_back(&l);
    }
    return kept;
}

std::string ModelBuilder::levelSummary() const {
    std::string s;
    for (const Level* l : keptLevels()) {
        char buf[96];
        if (l == &levels_.front())
            std::snprintf(buf, sizeof buf, "%zu triangles", triangles(*l));
        else
            std::snprintf(buf, sizeof buf, ", %zu up to %.0f px (%.1f mm off", triangles(*l), l->pixels, l->departure * 1000);
        s += buf;
        // The bracket is closed here, outside the fixed buffer, so a long part name cannot be cut
        // short.
        if (l != &levels_.front()) s += l->worstPart.empty() ? ")" : ", " + l->worstPart + ")";
    }
    return s;
}

bool ModelBuilder::write(const std::string& file) const {
    tinygltf::Model m;
    m.asset.version = "2.0";
    m.asset.generator = "MotoTrial mesh_gen";
    tinygltf::Buffer buffer;
    tinygltf::Scene scene;
    // Starts each block on a multiple of four bytes, as glTF asks for float and 32-bit data, and
    // returns its offset.
    auto append = [&buffer](const void* data, std::size_t bytes) {
        while (buffer.data.size() % 4) buffer.data.push_back(0);
        const std::size_t at = buffer.data.size();
        buffer.data.resize(at + bytes);
        std::memcpy(buffer.data.data() + at, data, bytes);
        return at;
    };
    const std::vector<const Level*> kept = keptLevels();
    for (std::size_t k = 0; k < kept.size(); ++k) {
        tinygltf::Mesh mesh;
        mesh.name = k == 0 ? "model" : "model lod " + std::to_string(k);
        for (const Part& p : kept[k]->parts) {
            if (p.indices.empty()) continue;
            // glTF is right-handed: x mirrored, winding turned.
            std::vector<float> pos, nor;
            // Taken from the mirrored positions, because glTF requires a POSITION accessor to
            // state the bounds of the data as stored.
            Vec3 lo(1e9f), hi(-1e9f);
            for (std::size_t i = 0; i < p.positions.size(); ++i) {
                const Vec3 v(-p.positions[i].x, p.positions[i].y, p.positions[i].z);
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
                pos.insert(pos.end(), {v.x, v.y, v.z});
                nor.insert(nor.end(), {-p.normals[i].x, p.normals[i].y, p.normals[i].z});
            }
            std::vector<std::uint32_t> idx;
            // Mirroring x alone would turn each face inside out; swapping the last two corners
            // turns it back.
            for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3)
                idx.insert(idx.end(), {p.indices[i], p.indices[i + 2], p.indices[i + 1]});

            auto view = [&](const void* data, std::size_t bytes, int target) {
                tinygltf::BufferView v;
                v.buffer = 0;
                v.byteOffset = append(data, bytes);
                v.byteLength = bytes;
                v.target = target;
                m.bufferViews.push_back(v);
                return static_cast<int>(m.bufferViews.size()) - 1;
            };
            auto accessor = [&](int viewIndex, int componentType, int type, std::size_t count) {
                tinygltf::Accessor a;
                a.bufferView = viewIndex;
                a.componentType = componentType;
                a.type = type;
                a.count = count;
                m.accessors.push_back(a);
                return static_cast<int>(m.accessors.size()) - 1;
            };
            const int posAcc = accessor(view(pos.data(), pos.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER),
                                        TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, p.positions.size());
            m.accessors[posAcc].minValues = {lo.x, lo.y, lo.z};
            m.accessors[posAcc].maxValues = {hi.x, hi.y, hi.z};
            const int norAcc = accessor(view(nor.data(), nor.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER),
                                        TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, p.normals.size());
            const int idxAcc = accessor(view(idx.data(), idx.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                                        TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, idx.size());
            // The levels of a part share its material.
            int material = 0;
            while (material < static_cast<int>(m.materials.size()) && m.materials[material].name != p.name) ++material;
            // No material has this name yet. The first level written that holds the part decides
            // the finish, and a different one on a coarser level is not used.
            if (material == static_cast<int>(m.materials.size())) {
                tinygltf::Material mat;
                mat.name = p.name;
                mat.pbrMetallicRoughness.baseColorFactor = {p.finish.color.r, p.finish.color.g, p.finish.color.b,
                                                            p.finish.color.a};
                mat.pbrMetallicRoughness.metallicFactor = p.finish.metallic;
                mat.pbrMetallicRoughness.roughnessFactor = p.finish.roughness;
                m.materials.push_back(mat);
            }
            tinygltf::Primitive prim;
            prim.attributes["POSITION"] = posAcc;
            prim.attributes["NORMAL"] = norAcc;
            prim.indices = idxAcc;
            prim.material = material;
            prim.mode = TINYGLTF_MODE_TRIANGLES;
            mesh.primitives.push_back(prim);
        }
        m.meshes.push_back(mesh);
        tinygltf::Node node;
        // Each pass adds one mesh and one node, so both have the index k. The MSFT_lod ids below
        // depend on that.
        node.mesh = static_cast<int>(k);
        node.name = mesh.name;
        if (k > 0)
            node.extras = tinygltf::Value(
                tinygltf::Value::Object{{"max_pixels", tinygltf::Value(static_cast<double>(kept[k]->pixels))}});
        m.nodes.push_back(node);
    }
    if (kept.size() > 1) {
        tinygltf::Value::Array ids;
        for (std::size_t k = 1; k < kept.size(); ++k) ids.emplace_back(static_cast<int>(k));
        m.nodes[0].extensions["MSFT_lod"] = tinygltf::Value(tinygltf::Value::Object{{"ids", tinygltf::Value(ids)}});
        m.extensionsUsed.push_back("MSFT_lod");
    }
    // Added only now, when every block has been appended; the views already refer to it as buffer
    // 0.
    m.buffers.push_back(buffer);
    // Only the full model is in the scene. The coarser nodes are reached through the extension
    // alone, so a plain reader does not draw them on top of it.
    scene.nodes.push_back(0);
    m.scenes.push_back(scene);
    m.defaultScene = 0;
    tinygltf::TinyGLTF writer;
    // The ending is matched in lower case only, and any other name gets indented text with the
    // buffer embedded.
    const bool binary = file.size() > 4 && file.compare(file.size() - 4, 4, ".glb") == 0;
    return writer.WriteGltfSceneToFile(&m, file, true, true, !binary, binary);
}

}  // namespace mt::tools
