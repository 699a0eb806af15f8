// Models read from glTF files: placement, handedness, winding, materials and refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/gltf_mesh.h"

using namespace mt;

namespace {

// Packs three bytes into 24 bits and writes them as four characters of 6 bits each, with '=' for
// each byte missing at the end. The 80 bytes of the triangle's buffer make 26 full groups and one
// of two bytes, so 108 characters ending in a single '='.
std::string base64(const std::vector<unsigned char>& in) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < in.size(); i += 3) {
        unsigned v = in[i] << 16;
        if (i + 1 < in.size()) v |= in[i + 1] << 8;
        if (i + 2 < in.size()) v |= in[i + 2];
        out += k[(v >> 18) & 63];
        out += k[(v >> 12) & 63];
        out += i + 1 < in.size() ? k[(v >> 6) & 63] : '=';
        out += i + 2 < in.size() ? k[v & 63] : '=';
    }
    return out;
}

// One triangle in glTF's right-handed space, counter-clockwise seen from +z (its front), with its
// normal along +z, in a node moved 2 m up, with a red material.
std::filesystem::path writeTriangle(const std::filesystem::path& dir,
                                    const std::string& nodes = R"([{"mesh":0,"translation":[0,2,0]}])",
                                    const std::string& name = "tri") {
    const float pos[9] = {1, 0, 0, 0, 1, 0, 0, 0, 0};
    const float nor[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    // Only three indices count; the fourth fills the buffer up to 80 bytes. The order 2, 0, 1
    // differs from the order of the vertices, so a reader that ignored the indices would not get
    // the same triangle list.
    const std::uint16_t idx[4] = {2, 0, 1, 0};
    std::vector<unsigned char> bytes(36 + 36 + 8);
    std::memcpy(bytes.data(), pos, 36);
    std::memcpy(bytes.data() + 36, nor, 36);
    std::memcpy(bytes.data() + 72, idx, 8);
    const std::string json = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
      "nodes":)" + nodes + R"(,
      "meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1},"indices":2,"material":0}]}],
      "materials":[{"pbrMetallicRoughness":{"baseColorFactor":[1,0,0,1]}}],
      "buffers":[{"byteLength":80,"uri":"data:application/octet-stream;base64,)" + base64(bytes) + R"("}],
      "bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":36},
                     {"buffer":0,"byteOffset":72,"byteLength":6}],
      "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},
                   {"bufferView":1,"componentType":5126,"count":3,"type":"VEC3"},
                   {"bufferView":2,"componentType":5123,"count":3,"type":"SCALAR"}]})";
    std::filesystem::create_directories(dir / "models");
    const auto file = dir / "models" / (name + ".gltf");
    // The stream is a temporary, so the file is written and closed by the end of this statement
    // and can be read as soon as the path is returned.
    std::ofstream(file) << json;
    return file;
}

class GltfMesh : public ::testing::Test {
protected:
    void SetUp() override {
        // Named after the running test, so tests running side by side do not remove each other's
        // files.
        dir = std::filesystem::temp_directory_path() /
              ("mt_gltf_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        file = writeTriangle(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir, file;
};

TEST_F(GltfMesh, ATriangleComesInMirroredPlacedColouredAndFacingItsNormal) {
    std::string error;
    auto m = loadGltfMesh(file, &error);
    ASSERT_TRUE(m) << error;
    ASSERT_EQ(m->triangleCount(), 1);
    // x is mirrored into the game's left-handed space; the node's move applies.
    const auto& v = m->vertices();
    const auto& t = m->triangles();
    // The file's (1, 0, 0) becomes x = −1 by mirroring and y = 2 by the node's move; likewise (0,
    // 1, 0) becomes (0, 3, 0).
    EXPECT_EQ(v[0], Vec3(-1, 2, 0));
    EXPECT_EQ(v[1], Vec3(0, 3, 0));
    EXPECT_EQ(m->normals()[0], Vec3(0, 0, 1));
    // The game's front face: cross(b − a, c − a) along the normal.
    const Vec3 face = glm::cross(v[t[1]] - v[t[0]], v[t[2]] - v[t[0]]);
    EXPECT_GT(glm::dot(face, m->normals()[t[0]]), 0);
    // The material's base colour arrives as a colour on each vertex.
    EXPECT_EQ(m->colors()[0], Color(1, 0, 0, 1));
}

TEST_F(GltfMesh, ResourcesAreFoundByNameAndNeverOutsideTheirFolder) {
    EXPECT_TRUE(loadMeshResource(dir, "models/tri"));
    EXPECT_TRUE(loadMeshResource(dir, "models/tri.gltf"));
    for (const char* bad : {"../models/tri", "/models/tri", "..\\models\\tri", ""}) {
        std::string error;
        // Seen from the models folder, "../models/tri" leads to a file that exists, so the refusal
        // must come from the name itself.
        EXPECT_FALSE(loadMeshResource(dir / "models", bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    std::string error;
    EXPECT_FALSE(loadMeshResource(dir, "models/none", &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(GltfMesh, BrokenFilesAreRefusedWithTheReason) {
    std::ofstream(dir / "models" / "junk.gltf") << "{\"asset\": ";
    // Valid JSON this time, but with no mesh in it, which must be refused as well.
    std::ofstream(dir / "models" / "empty.gltf") << R"({"asset":{"version":"2.0"}})";
    for (const char* name : {"junk", "empty"}) {
        std::string error;
        EXPECT_FALSE(loadGltfMesh(dir / "models" / (std::string(name) + ".gltf"), &error)) << name;
        // The message has to contain the file's name, so that a failure among many models can be
        // traced.
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
}

TEST_F(GltfMesh, AFolderOfModelsIsReadByResourceNameLeavingOutWhatCannotBeRead) {
    std::filesystem::copy_file(file, dir / "models" / "tri2.gltf");
    std::ofstream(dir / "models" / "junk.gltf") << "{\"asset\": ";
    std::ofstream(dir / "models" / "notes.txt") << "not a model";
    const auto models = loadMeshFolder(dir, "models");
    // The two good models; the broken one costs only itself, and the text file is not taken for a
    // model.
    ASSERT_EQ(models.size(), 2u);
    for (const char* name : {"models/tri", "models/tri2"}) {
        ASSERT_TRUE(models.count(name)) << name;
        EXPECT_EQ(models.at(name)->triangleCount(), 1) << name;
    }
    EXPECT_TRUE(loadMeshFolder(dir, "none").empty());
    EXPECT_TRUE(loadMeshFolder(dir, "../models").empty());
}

}  // namespace

// Levels of detail in the same file: the scene's node lists coarser nodes (here the same triangle
// placed higher up, to tell them apart), each with the size it is made for.
TEST_F(GltfMesh, LevelsListedByTheSceneNodeComeInWithTheirSizes) {
    const auto levels = writeTriangle(dir, R"([{"mesh":0,"extensions":{"MSFT_lod":{"ids":[1,2]}}},
        {"mesh":0,"translation":[0,5,0],"extras":{"max_pixels":40}},
        {"mesh":0,"translation":[0,9,0],"extras":{"max_pixels":10.5}}])", "levels");
    std::string error;
    auto m = loadGltfMesh(levels, &error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->vertices()[1], Vec3(0, 1, 0));
    ASSERT_EQ(m->levels().size(), 2u);
    EXPECT_EQ(m->levels()[0].maxPixels, 40);
    // Each level is placed by its own node: the vertex at y = 1 ends up at 6 with the move of 5,
    // and at 10 with the move of 9.
    EXPECT_EQ(m->levels()[0].mesh->vertices()[1], Vec3(0, 6, 0));
    EXPECT_EQ(m->levels()[1].maxPixels, 10.5f);
    EXPECT_EQ(m->levels()[1].mesh->vertices()[1], Vec3(0, 10, 0));
    EXPECT_EQ(m->levels()[1].mesh->triangleCount(), 1);
    // Through the resource name as well.
    auto byName = loadMeshResource(dir, "models/levels", &error);
    ASSERT_TRUE(byName) << error;
    EXPECT_EQ(byName->levels().size(), 2u);
    // A file without levels has none.
    EXPECT_TRUE(loadGltfMesh(file)->levels().empty());
    // Without a scene every node is drawn but for the ones standing in for another.
    std::string text;
    {
        // The inner block closes the reader before the same file is written again below.
        std::ifstream in(levels);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string scene = R"("scene":0,"scenes":[{"nodes":[0]}],)";
    ASSERT_NE(text.find(scene), std::string::npos);
    text.erase(text.find(scene), scene.size());
    std::ofstream(levels) << text;
    auto sceneless = loadGltfMesh(levels, &error);
    ASSERT_TRUE(sceneless) << error;
    // Nodes 1 and 2 only stand in for node 0; drawn as well, they would make it three triangles.
    EXPECT_EQ(sceneless->triangleCount(), 1);
    EXPECT_EQ(sceneless->levels().size(), 2u);
}

TEST_F(GltfMesh, LevelsEndAtTheFirstWithoutItsSizeOrOutsideTheFile) {
    // Each case gives the number of levels that survive. Reading stops at the first bad entry but
    // keeps the good ones before it: sizes 10 then 40 leave one level, because each must be
    // smaller than the last.
    const struct {
        const char* what;
        std::string nodes;
        std::size_t levels;
    } cases[] = {
        {"second without a size", R"([{"mesh":0,"extensions":{"MSFT_lod":{"ids":[1,2]}}},
            {"mesh":0,"extras":{"max_pixels":40}}, {"mesh":0}])", 1},
        {"size not a number", R"([{"mesh":0,"extensions":{"MSFT_lod":{"ids":[1]}}},
            {"mesh":0,"extras":{"max_pixels":"big"}}])", 0},
        {"a node that is not there", R"([{"mesh":0,"extensions":{"MSFT_lod":{"ids":[7]}}}])", 0},
        {"the node itself", R"([{"mesh":0,"extensions":{"MSFT_lod":{"ids":[0]}}}])", 0},
        {"sizes growing", R"([{"mesh":0,"extensions":{"MSFT_lod":{"ids":[1,2]}}},
            {"mesh":0,"extras":{"max_pixels":10}}, {"mesh":0,"extras":{"max_pixels":40}}])", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto m = loadGltfMesh(writeTriangle(dir, c.nodes, "case"), &error);
        ASSERT_TRUE(m) << error;
        // Bad levels never cost the model itself, which still loads in full.
        EXPECT_EQ(m->triangleCount(), 1);
        EXPECT_EQ(m->levels().size(), c.levels);
    }
}
