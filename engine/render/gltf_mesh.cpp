/*
 * Flattens a glTF file, read by tinygltf, into one Mesh with coarser Meshes attached as its
 * levels. loadGltfMesh picks the root nodes and hands them to a Builder, which walks down the node
 * tree multiplying transforms, reads attributes through AccessorView and appends to shared arrays
 * that finish puts into a Mesh. Each coarser level repeats that walk with a fresh Builder.
 * loadMeshResource turns a name into a file for loadGltfMesh, and both loadMeshFolder and
 * meshLoader go through it, so a name resolves the same way from either.
 */
#include "engine/render/gltf_mesh.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/scene/content_files.h"

namespace mt {

namespace {

// A typed view of one accessor: element i, component c, as float (normalised integers scaled).
class AccessorView {
public:
    // Follows accessor, buffer view and buffer, checking each index. base_ is set only after the
    // last check, so an early return leaves valid() false and count() 0.
    AccessorView(const tinygltf::Model& m, int index) {
        if (index < 0 || index >= static_cast<int>(m.accessors.size())) return;
        const tinygltf::Accessor& a = m.accessors[index];
        if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) return;
        const tinygltf::BufferView& v = m.bufferViews[a.bufferView];
        if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) return;
        const std::vector<unsigned char>& data = m.buffers[v.buffer].data;
        componentType_ = a.componentType;
        components_ = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
        const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(componentType_));
        if (components_ <= 0 || size <= 0) return;
        stride_ = a.ByteStride(v);
        if (stride_ <= 0) return;
        const std::size_t begin = v.byteOffset + a.byteOffset;
        // The last element needs its own bytes only, not a whole stride: three float triples at
        // stride 16 need 2 × 16 + 12 = 44 bytes.
        const std::size_t need = a.count == 0 ? 0 : (a.count - 1) * stride_ + static_cast<std::size_t>(components_ * size);
        // The data must fit the buffer and also its own view, or reads could run into a
        // neighbouring view's bytes.
        if (begin + need > data.size() || a.byteOffset + need > v.byteLength) return;
        base_ = data.data() + begin;
        count_ = a.count;
        normalized_ = a.normalized;
    }
    bool valid() const { return base_ != nullptr; }
    std::size_t count() const { return count_; }
    int components() const { return components_; }

    // Checks nothing itself: the caller must have seen valid() and must keep i below count() and c
    // below components().
    float get(std::size_t i, int c) const {
        const unsigned char* p = base_ + i * stride_;
        switch (componentType_) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: return reinterpret_cast<const float*>(p)[c];
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return scaled(p[c], 255.0f);
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return scaled(reinterpret_cast<const std::uint16_t*>(p)[c], 65535.0f);
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: return static_cast<float>(reinterpret_cast<const std::uint32_t*>(p)[c]);
            case TINYGLTF_COMPONENT_TYPE_BYTE: return scaled(reinterpret_cast<const std::int8_t*>(p)[c], 127.0f);
            case TINYGLTF_COMPONENT_TYPE_SHORT: return scaled(reinterpret_cast<const std::int16_t*>(p)[c], 32767.0f);
            default: return 0;
        }
    }
    std::uint32_t index(std::size_t i) const {
        const unsigned char* p = base_ + i * stride_;
        switch (componentType_) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[0];
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return *reinterpret_cast<const std::uint16_t*>(p);
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: return *reinterpret_cast<const std::uint32_t*>(p);
            // The largest 32-bit value is never below a vertex count, so emit drops the triangle.
            default: return 0xffffffffu;
        }
    }

private:
    // Signed types have one more negative step: −128 / 127 is about −1.008, which the clamp brings
    // back to −1.
    float scaled(float v, float max) const { return normalized_ ? std::max(v / max, -1.0f) : v; }

    const unsigned char* base_ = nullptr;
    std::size_t count_ = 0;
    int stride_ = 0;
    int components_ = 0;
    int componentType_ = 0;
    bool normalized_ = false;
};

Mat4 nodeMatrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        Mat4 m;
        // glTF and glm both store matrices column by column, so the entries copy straight over.
        for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(n.matrix[i]);
        return m;
    }
    // Built as translation × rotation × scale, so a point is scaled first, then turned, then
    // moved; a missing part changes nothing.
    Mat4 m(1.0f);
    if (n.translation.size() == 3)
        m = glm::translate(m, Vec3(static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                                   static_cast<float>(n.translation[2])));
    // glTF stores the quaternion as x, y, z, w while the constructor takes w first, hence entry 3
    // in front.
    if (n.rotation.size() == 4)
        m *= glm::mat4_cast(Quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                 static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
    if (n.scale.size() == 3)
        m = glm::scale(m, Vec3(static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]),
                               static_cast<float>(n.scale[2])));
    return m;
}

// Gathers the geometry of one mesh or one level. The four vertex arrays grow together, one entry
// per vertex, and triangles holds indices into them in threes. The model is only referred to, so
// it must outlive the Builder.
struct Builder {
    const tinygltf::Model& model;
    std::vector<Vec3> positions, normals;
    std::vector<Color> colors;
    std::vector<Vec2> uvs;
    std::vector<int> triangles;
    // Stays true only while every primitive added brings usable normals; a single one without them
    // makes finish recalculate the whole mesh.
    bool anyNormals = true;

    Color materialColor(int index) const {
        if (index < 0 || index >= static_cast<int>(model.materials.size())) return Color::white();
        const auto& f = model.materials[index].pbrMetallicRoughness.baseColorFactor;
        if (f.size() != 4) return Color::white();
        return {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]), static_cast<float>(f[3])};
    }

    void addPrimitive(const tinygltf::Primitive& p, const Mat4& toWorld) {
        if (p.mode != TINYGLTF_MODE_TRIANGLES) return;
        auto attr = [&](const char* name) {
            auto it = p.attributes.find(name);
            return it == p.attributes.end() ? AccessorView(model, -1) : AccessorView(model, it->second);
        };
        const AccessorView pos = attr("POSITION");
        if (!pos.valid() || pos.components() != 3) return;
        const AccessorView nor = attr("NORMAL");
        const AccessorView col = attr("COLOR_0");
        const AccessorView tex = attr("TEXCOORD_0");
        // A list of another length cannot be matched to the vertices, so it counts as missing;
        // colours and texture coordinates are held to the same rule below.
        const bool hasNormals = nor.valid() && nor.components() == 3 && nor.count() == pos.count();
        anyNormals = anyNormals && hasNormals;
        const Color tint = materialColor(p.material);
        // The inverse transpose keeps normals at right angles to the surface under uneven scaling;
        // the change of length it brings is removed by normalize below.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(toWorld)));
        // Mirroring x turns glTF's right-handed space into the game's left-handed one.
        const Vec3 mirror(-1, 1, 1);
        // A primitive's indices count from 0, so they are shifted by the vertices already
        // gathered: with 4 there, its triangle 0, 1, 2 is stored as 4, 6, 5.
        const int first = static_cast<int>(positions.size());
        for (std::size_t i = 0; i < pos.count(); ++i) {
            const Vec3 v = Vec3(toWorld * Vec4(pos.get(i, 0), pos.get(i, 1), pos.get(i, 2), 1));
            // Mirrored after the node's transform, so the whole model flips about one plane rather
            // than each part about its own.
            positions.push_back(v * mirror);
            // A placeholder that keeps the arrays equally long; finish does not use it, as
            // anyNormals is false by then.
            Vec3 n(0, 1, 0);
            if (hasNormals) n = glm::normalize(normalMatrix * Vec3(nor.get(i, 0), nor.get(i, 1), nor.get(i, 2)));
            normals.push_back(n * mirror);
            Color c = tint;
            if (col.valid() && col.count() == pos.count() && col.components() >= 3) {
                c.r *= col.get(i, 0);
                c.g *= col.get(i, 1);
                c.b *= col.get(i, 2);
                if (col.components() == 4) c.a *= col.get(i, 3);
            }
            colors.push_back(c);
            uvs.push_back(tex.valid() && tex.count() == pos.count() && tex.components() == 2
                              ? Vec2(tex.get(i, 0), tex.get(i, 1))
                              : Vec2(0, 0));
        }
        const auto vertexCount = static_cast<std::uint32_t>(pos.count());
        auto emit = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            if (a >= vertexCount || b >= vertexCount || c >= vertexCount) return;
            // Mirrored, so the winding turns too: glTF's counter-clockwise front stays the front.
            triangles.insert(triangles.end(), {first + static_cast<int>(a), first + static_cast<int>(c),
                                               first + static_cast<int>(b)});
        };
        if (p.indices >= 0) {
            const AccessorView idx(model, p.indices);
            if (!idx.valid()) return;
            // Leftover indices that make no full triangle are dropped: 7 indices give two
            // triangles.
            for (std::size_t i = 0; i + 2 < idx.count(); i += 3) emit(idx.index(i), idx.index(i + 1), idx.index(i + 2));
        } else {
            for (std::uint32_t i = 0; i + 2 < vertexCount; i += 3) emit(i, i + 1, i + 2);
        }
    }

    std::shared_ptr<Mesh> finish() const {
        auto mesh = std::make_shared<Mesh>();
        mesh->setVertices(positions);
        mesh->setTriangles(triangles);
        mesh->setColors(colors);
        mesh->setUvs(uvs);
        if (anyNormals)
            mesh->setNormals(normals);
        else
            mesh->recalculateNormals();
        return mesh;
    }

    // Adds the node's mesh, then its children under the combined transform. A mesh used by two
    // nodes is added twice, once at each place. The depth limit ends the walk when children form a
    // loop.
    void addNode(int index, const Mat4& parent, int depth) {
        if (index < 0 || index >= static_cast<int>(model.nodes.size()) || depth > 64) return;
        const tinygltf::Node& n = model.nodes[index];
        const Mat4 m = parent * nodeMatrix(n);
        if (n.mesh >= 0 && n.mesh < static_cast<int>(model.meshes.size()))
            for (const tinygltf::Primitive& p : model.meshes[n.mesh].primitives) addPrimitive(p, m);
        for (int child : n.children) addNode(child, m, depth + 1);
    }
};

// The nodes that a node's MSFT_lod extension lists, coarser and coarser; none when it has none.
std::vector<int> lodNodes(const tinygltf::Model& model, int node) {
    std::vector<int> ids;
    if (node < 0 || node >= static_cast<int>(model.nodes.size())) return ids;
    const auto& ext = model.nodes[node].extensions;
    const auto it = ext.find("MSFT_lod");
    if (it == ext.end() || !it->second.Has("ids")) return ids;
    const tinygltf::Value& list = it->second.Get("ids");
    if (!list.IsArray()) return ids;
    for (std::size_t i = 0; i < list.ArrayLen(); ++i) {
        const tinygltf::Value& v = list.Get(static_cast<int>(i));
        // Stops at a bad entry instead of skipping it, because an entry's place in the list is its
        // level: of 5, −1, 7 only 5 is kept, as 7 would otherwise move up from level 3 to level 2.
        if (!v.IsNumber()) break;
        const int id = v.GetNumberAsInt();
        if (id < 0 || id >= static_cast<int>(model.nodes.size()) || id == node) break;
        ids.push_back(id);
    }
    return ids;
}

// The largest size on the screen a level node is made for (its extras' "max_pixels"); 0 when it
// does not say.
float levelPixels(const tinygltf::Model& model, int node) {
    // The node is not range-checked here; it has to come from lodNodes, which returns valid
    // indices only.
    const tinygltf::Value& extras = model.nodes[node].extras;
    if (!extras.IsObject() || !extras.Has("max_pixels")) return 0;
    const tinygltf::Value& v = extras.Get("max_pixels");
    if (!v.IsNumber()) return 0;
    const double px = v.GetNumberAsDouble();
    return std::isfinite(px) && px > 0 ? static_cast<float>(px) : 0;
}

// Pictures are not part of the game's models: the materials' colours are, so images are skipped.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    // Reports success so that reading goes on; false would make the whole load fail.
    return true;
}

}  // namespace

std::shared_ptr<Mesh> loadGltfMesh(const std::filesystem::path& file, std::string* error) {
    tinygltf::TinyGLTF reader;
    reader.SetImageLoader(skipImage, nullptr);
    tinygltf::Model model;
    std::string err, warn;
    const std::string f = file.string();
    const bool binary = file.extension() == ".glb";
    const bool ok = binary ? reader.LoadBinaryFromFile(&model, &err, &warn, f)
                           : reader.LoadASCIIFromFile(&model, &err, &warn, f);
    if (!ok) {
        if (error) *error = f + ": " + (err.empty() ? "cannot be read" : err);
        return nullptr;
    }
    std::vector<int> roots;
    // defaultScene is negative when the file names none; the first scene is taken then.
    const int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
    if (scene < static_cast<int>(model.scenes.size())) {
        roots = model.scenes[scene].nodes;
    } else {
        // Without a scene every node is drawn, but for the ones standing in for another.
        std::vector<bool> standIn(model.nodes.size());
        for (int i = 0; i < static_cast<int>(model.nodes.size()); ++i)
            for (int id : lodNodes(model, i)) standIn[static_cast<std::size_t>(id)] = true;
        for (int i = 0; i < static_cast<int>(model.nodes.size()); ++i)
            if (!standIn[static_cast<std::size_t>(i)]) roots.push_back(i);
    }
    Builder b{model, {}, {}, {}, {}, {}};
    for (int n : roots) b.addNode(n, Mat4(1.0f), 0);
    if (b.triangles.empty()) {
        if (error) *error = f + ": no triangles";
        return nullptr;
    }
    std::shared_ptr<Mesh> mesh = b.finish();
    // The coarser levels: level k of a root node is the k-th node of its MSFT_lod list (a root
    // without one stands as it is), drawn up to the smallest "max_pixels" of those nodes. The
    // levels end at the first that lacks its size or its triangles.
    std::vector<std::vector<int>> rootLevels;
    std::size_t levelCount = 0;
    // One list per root in the same order, so rootLevels[r] belongs to roots[r]; levelCount is the
    // longest list's length.
    for (int n : roots) levelCount = std::max(levelCount, rootLevels.emplace_back(lodNodes(model, n)).size());
    std::vector<MeshLevel> levels;
    // With one root listing two nodes and another listing one, k = 2 draws the first root's second
    // node beside the other root's full model.
    for (std::size_t k = 1; k <= levelCount; ++k) {
        Builder lb{model, {}, {}, {}, {}, {}};
        float maxPixels = std::numeric_limits<float>::infinity();
        bool sized = true;
        for (std::size_t r = 0; r < roots.size(); ++r) {
            const int n = roots[r];
            const std::vector<int>& ids = rootLevels[r];
            if (k > ids.size()) {
                lb.addNode(n, Mat4(1.0f), 0);
                continue;
            }
            const float px = levelPixels(model, ids[k - 1]);
            sized = sized && px > 0;
            // With sizes 120 and 80 the level serves up to 80 pixels, where both nodes may stand
            // in.
            maxPixels = std::min(maxPixels, px);
            lb.addNode(ids[k - 1], Mat4(1.0f), 0);
        }
        if (!sized || lb.triangles.empty() || !std::isfinite(maxPixels)) break;
        levels.push_back({lb.finish(), maxPixels});
    }
    mesh->setLevels(std::move(levels));
    return mesh;
}

std::shared_ptr<Mesh> loadMeshResource(const std::filesystem::path& resourceRoot, std::string_view name,
                                       std::string* error) {
    const auto safe = ContentFiles::safePath(resourceRoot, name, error);
    if (!safe) return nullptr;
    std::filesystem::path p = *safe;
    for (const char* ext : {".gltf", ".glb"}) {
        std::filesystem::path candidate = p;
        // Appended rather than replacing an extension, so a name with a dot keeps it: cone.v2
        // becomes cone.v2.gltf.
        candidate += ext;
        if (std::filesystem::exists(candidate)) return loadGltfMesh(candidate, error);
    }
    // The name may carry its own extension already; if there is no such file either, the loader
    // fails and fills in the error.
    return loadGltfMesh(p, error);
}

std::unordered_map<std::string, std::shared_ptr<Mesh>> loadMeshFolder(const std::filesystem::path& resourceRoot,
                                                                      std::string_view folder) {
    std::unordered_map<std::string, std::shared_ptr<Mesh>> out;
    if (!ContentFiles::isSafeName(folder)) return out;
    std::vector<std::string> names;
    std::error_code ec;
    // Given an error code, the iterator for a missing folder equals the end, so the loop is passed
    // over instead of an exception being thrown.
    for (const auto& e : std::filesystem::directory_iterator(resourceRoot / folder, ec)) {
        const std::filesystem::path& f = e.path();
        if (!e.is_regular_file(ec) || (f.extension() != ".gltf" && f.extension() != ".glb")) continue;
        names.push_back(std::string(folder) + "/" + f.stem().string());
    }
    std::sort(names.begin(), names.end());
    // cone.gltf and cone.glb give the same name. unique drops only neighbours, hence the sort
    // first; loadMeshResource then prefers the .gltf.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names)
        if (auto mesh = loadMeshResource(resourceRoot, name)) out.emplace(name, std::move(mesh));
    return out;
}

// The returned function owns its copy of the root, so it may outlive the caller's. Each call reads
// the file again and gives null on failure, without a reason.
Registry::ResourceLoader meshLoader(std::filesystem::path resourceRoot) {
    return [root = std::move(resourceRoot)](const std::string& name) -> std::shared_ptr<void> {
        return loadMeshResource(root, name);
    };
}

}  // namespace mt
