// Levels of detail: which level a size on the screen picks, how sizes are measured, and the
// game's own models at the sizes the player sees them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "engine/render/gltf_mesh.h"
#include "engine/render/level_of_detail.h"
#include "engine/render/shape.h"

using namespace mt;

namespace {

std::shared_ptr<Mesh> sphere(int segments) {
    Shape s;
    s.kind = "sphere";
    s.segments = segments;
    return buildShapeMesh(s);
}

// A full sphere with a near level up to 120 px and a far one up to 30 px.
struct Leveled {
    std::shared_ptr<Mesh> full = sphere(32), nearLevel = sphere(16), farLevel = sphere(8);
    Leveled() { full->setLevels({{nearLevel, 120}, {farLevel, 30}}); }
};

TEST(LevelOfDetail, EachSizePicksTheCoarsestLevelMadeForIt) {
    Leveled m;
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float pixels;
        const std::shared_ptr<Mesh>* expected;
    } cases[] = {
        {1000, &m.full},     {120.01f, &m.full}, {120, &m.nearLevel},   {30.01f, &m.nearLevel},
        {30, &m.farLevel},   {0.5f, &m.farLevel}, {0, &m.farLevel},     {inf, &m.full},
        {std::nanf(""), &m.full},  // a size that cannot be measured draws the full model
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixels);
        EXPECT_EQ(levelFor(m.full, c.pixels), *c.expected);
    }
}

TEST(LevelOfDetail, AMeshWithoutLevelsDrawsItselfAtAnySize) {
    const auto m = sphere(16);
    for (float px : {0.0f, 5.0f, 5000.0f}) EXPECT_EQ(levelFor(m, px), m);
    EXPECT_EQ(levelFor(nullptr, 10), nullptr);
}

TEST(LevelOfDetail, LevelsOutOfOrderEmptyOrUnsizedAreLeftOut) {
    auto full = sphere(32), a = sphere(16), b = sphere(8);
    full->setLevels({{a, 100}, {b, 100}, {std::make_shared<Mesh>(), 50}, {b, 0}, {nullptr, 20}, {full, 10}, {b, 40}});
    ASSERT_EQ(full->levels().size(), 2u);
    EXPECT_EQ(full->levels()[0].mesh, a);
    EXPECT_EQ(full->levels()[1].mesh, b);
    EXPECT_EQ(full->levels()[1].maxPixels, 40);
}

TEST(LevelOfDetail, SizesOnTheScreenAndInTheShadowMap) {
    // A sphere of radius 1 at 10 m under a 60 degree view 720 px tall: 720 / (10 tan 30°) px.
    EXPECT_NEAR(projectedDiameter(1, 10, 60, 720), 124.7f, 0.1f);
    EXPECT_NEAR(projectedDiameter(1, 20, 60, 720), 62.35f, 0.1f);
    // A wider view shows it smaller; a taller picture larger.
    EXPECT_LT(projectedDiameter(1, 10, 75, 720), projectedDiameter(1, 10, 60, 720));
    EXPECT_NEAR(projectedDiameter(1, 10, 60, 1080), 187.1f, 0.1f);
    // An eye at or inside the sphere: as large as can be, so the full model.
    EXPECT_TRUE(std::isinf(projectedDiameter(1, 1, 60, 720)));
    EXPECT_TRUE(std::isinf(projectedDiameter(1, 0.2f, 60, 720)));
    // 40 m of map over 1024 texels: 3.9 cm a texel.
    EXPECT_NEAR(shadowMapDiameter(0.5f, 40, 1024), 25.6f, 0.01f);
    EXPECT_TRUE(std::isinf(shadowMapDiameter(0.5f, 0, 1024)));
}

// The bike and rider as shipped, at the sizes they have in a 1280 x 720 window: the largest the
// chase camera shows them through level 1's ride (a tenth more for a taller view), half as large
// again in a close-up (the side view), and in the software renderer's shadow map (40 m over 1024
// texels).
TEST(LevelOfDetail, TheGamesModelsDrawFullInCloseUpNearFromTheChaseCameraFarInTheShadowMap) {
    const std::filesystem::path root = std::filesystem::path(MT_SOURCE_DIR) / "content" / "resources";
    const struct {
        const char* name;
        float chasePixels;
    } models[] = {{"models/bike_wheel", 105}, {"models/bike_body", 280}, {"models/rider_helmet", 68}, {"models/rider_torso", 85}};
    for (const auto& c : models) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto m = loadMeshResource(root, c.name, &error);
        ASSERT_TRUE(m) << error;
        ASSERT_EQ(m->levels().size(), 2u);
        const float radius = glm::length(m->bounds().size()) * 0.5f;
        EXPECT_EQ(levelFor(m, c.chasePixels * 1.5f), m);
        EXPECT_EQ(levelFor(m, c.chasePixels * 1.1f), m->levels()[0].mesh);
        EXPECT_EQ(levelFor(m, c.chasePixels * 0.5f), m->levels()[0].mesh);
        EXPECT_EQ(levelFor(m, shadowMapDiameter(radius, 40, 1024)), m->levels()[1].mesh);
        EXPECT_LT(m->levels()[0].mesh->triangleCount(), m->triangleCount() * 2 / 3);
        EXPECT_LT(m->levels()[1].mesh->triangleCount(), m->levels()[0].mesh->triangleCount());
    }
}

}  // namespace
