// Level 1's tunnel on the recorded ride: the sky, the sun and the fog darken while the bike is
// inside and the level's own daylight comes back after it.
#include "level_game.h"

#include "engine/physics/physics.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"

namespace leveltest {
namespace {

class LevelTunnel : public LevelGame {
protected:
    const TrackPiece* tunnel(float& from, float& to) {
        for (std::size_t i = 0; i < course().pieces.size(); ++i)
            if (course().pieces[i].kind == TrackPieceKind::tunnel) {
                road = course().laid()[i].y;
                from = course().laid()[i].z;
                to = from + course().pieces[i].length;
                return &course().pieces[i];
            }
        return nullptr;
    }
    mt::Light& sun() { return *object("/Sun").getComponent<mt::Light>(); }
    mt::RenderSettings& settings() { return mt::RenderSettings::of(world()); }
    float tint() { return settings().skybox->getColor("_Tint").r; }
    float z() { return bike().transform().position().z; }
    float road = 0;  // the tunnel's road level
};

TEST_F(LevelTunnel, TheRideDarkensInsideTheTunnelAndBrightensAfterIt) {
    start("level1");
    float from = 0, to = 0;
    ASSERT_NE(tunnel(from, to), nullptr);
    frames(2);
    const float intensity = sun().intensity, sky = tint(), fog = settings().fogColor.g;
    const mt::Color colour = sun().color;
    ASSERT_GT(intensity, 1.0f);  // the level's own sun, handed on unchanged before the first frame

    ASSERT_TRUE(runUntil([&] { return z() > to - 2; }, 30)) << "the ride stops at z " << z();
    EXPECT_LT(sun().intensity, 0.8f * intensity);
    EXPECT_LT(tint(), 0.5f * sky);
    EXPECT_LT(settings().fogColor.g, 0.5f * fog);

    // Out in the open again the light comes back, all the way, long before the finish.
    const float dark = sun().intensity;
    ASSERT_TRUE(runUntil([&] { return z() > to + 60; }, 30));
    EXPECT_GT(sun().intensity, dark);
    ASSERT_TRUE(runUntil([&] { return manager().isLevelComplete; }, 40));
    EXPECT_NEAR(sun().intensity, intensity, 0.01f);
    EXPECT_NEAR(sun().color.g, colour.g, 0.01f);
    EXPECT_NEAR(tint(), sky, 0.01f);
    EXPECT_NEAR(settings().fogColor.g, fog, 0.01f);
}

TEST_F(LevelTunnel, WallsAndRoofStandBesideAndAboveTheRoad) {
    start();
    float from = 0, to = 0;
    const TrackPiece* piece = tunnel(from, to);
    ASSERT_NE(piece, nullptr);
    mt::CurrentWorld current(world());
    // The bike rolls through under the roof: nothing but the road is hit straight down from
    // above the road's centre line, and the roof is there from above.
    for (float zc : {from + 1, (from + to) / 2, to - 1}) {
        mt::RaycastHit hit;
        ASSERT_TRUE(mt::Physics::raycast({0, road + piece->clearance - 0.5f, zc}, {0, -1, 0}, 10, hit)) << zc;
        EXPECT_NEAR(hit.point.y, road, 0.05f) << zc;
        ASSERT_TRUE(mt::Physics::raycast({0, road + 1, zc}, {0, 1, 0}, 10, hit)) << zc;
        EXPECT_NEAR(hit.point.y, road + piece->clearance, 0.05f) << zc;
        // From the road's edge sideways, the wall is just beyond it.
        ASSERT_TRUE(mt::Physics::raycast({0, road + 1, zc}, {1, 0, 0}, 10, hit)) << zc;
        EXPECT_NEAR(hit.point.x, course().width / 2, 0.05f) << zc;
    }
}

}  // namespace
}  // namespace leveltest
