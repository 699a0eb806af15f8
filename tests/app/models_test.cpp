// The game's own models: every one the prefabs and scenes name is there, reads, and faces out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "engine/render/gltf_mesh.h"

using namespace mt;

namespace {

// Walks the JSON of every prefab and scene for strings under a "model" key, then loads each named
// mesh and checks its normals, winding and triangle count. The names go into a set, so a model
// used in many places is loaded once.
void collectModels(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        if (auto it = j.find("model"); it != j.end() && it->is_string()) out.insert(it->get<std::string>());
        for (const auto& [k, v] : j.items()) collectModels(v, out);
    } else if (j.is_array()) {
        for (const auto& v : j) collectModels(v, out);
    }
}

TEST(GameModels, EveryNamedModelReadsWithOutwardFacesAndUnitNormals) {
    const auto content = defaultContentFolder();
    std::set<std::string> names;
    for (const char* folder : {"prefabs", "scenes"})
        for (const auto& e : std::filesystem::directory_iterator(content / folder)) {
            std::ifstream in(e.path());
            collectModels(nlohmann::json::parse(in), names);
        }
    ASSERT_GE(names.size(), 10u) << "the bike and the rider are drawn from models";
    for (const std::string& name : names) {
        std::string error;
        auto m = loadMeshResource(content / "resources", name, &error);
        ASSERT_TRUE(m) << name << ": " << error;
        const auto& v = m->vertices();
        const auto& n = m->normals();
        const auto& t = m->triangles();
        // The loops below index normals by vertex number, so the two arrays must match first.
        ASSERT_EQ(n.size(), v.size()) << name;
        int inward = 0;
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
            const Vec3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
            // The winding gives the face direction, the three vertex normals the intended one.
            // Corners (0,0,0), (1,0,0), (0,1,0) give a face of (0,0,1); with normals along +z the
            // dot product is 3, outward. A triangle with no area gives 0 and counts as inward.
            if (glm::dot(face, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]) <= 0) ++inward;
        }
        EXPECT_EQ(inward, 0) << name;
        for (const Vec3& x : n) ASSERT_NEAR(glm::length(x), 1.0f, 1e-3f) << name;
        // Small enough for a phone: a bike and rider of a few ten thousand triangles in all.
        EXPECT_LT(m->triangleCount(), 6000) << name;
    }
}

}  // namespace
