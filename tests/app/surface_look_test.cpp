// The ground of a level wears its pictures: every surface gets the picture of its kind, repeated
// at the size its rule gives (the road's one picture across its width, so the lane markings sit
// on the lanes), the water flows, and what no rule names keeps its plain colour.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/game_app.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/surface_look.h"
#include "tests/platform/temp_dir.h"

using namespace mt;

namespace {

Vec2 groundSize(MeshRenderer& r) {
    const Vec3 s = r.mesh()->bounds().size() * r.transform().lossyScale();
    return {std::abs(s.x), std::abs(s.z)};
}

TEST(SurfaceLookOnALevel, EachSurfaceGetsItsPictureAndTiling) {
    test::TempDir dir;
    AppOptions o;
    o.scene = "level1";
    o.host = "recording";
    o.headless = true;
    o.frames = 2;
    o.prefs = dir / "prefs.db";
    GameApp app(o);
    app.world().log().setEcho(false);
    ASSERT_EQ(app.run(), 0);
    World& w = app.world();
    CurrentWorld current(w);
    auto* look = w.findObjectOfType<SurfaceLook>();
    ASSERT_NE(look, nullptr);
    ASSERT_GT(look->dress(), 10);

    struct Seen {
        int count = 0;
        bool tilingRight = true;
    };
    Seen street, grass, wood, plain;
    // By the object's own name or, for an unnamed part, its parent's.
    auto named = [](MeshRenderer& r, const std::string& name) {
        const Transform* parent = r.transform().parent();
        return r.gameObject().name() == name || (parent && parent->gameObject().name() == name);
    };
    MeshRenderer* water = nullptr;
    for (MeshRenderer* r : w.findObjectsOfType<MeshRenderer>()) {
        if (!r->mesh() || r->sharedMaterial || r->hasOwnMesh() || !r->model.empty()) continue;
        const std::string& tag = r->gameObject().tag();
        const std::string texture = r->material.texture.name;
        const Vec2 size = groundSize(*r);
        auto near = [](Vec2 a, Vec2 b) { return std::abs(a.x - b.x) < 1e-3f * (1 + b.x) && std::abs(a.y - b.y) < 1e-3f * (1 + b.y); };
        if (tag == "street") {
            ++street.count;
            street.tilingRight &= texture == "textures/asphalt" && near(r->material.tiling, {1, size.y / size.x});
        } else if (named(*r, "Bank")) {
            ++grass.count;
            grass.tilingRight &= texture == "textures/grass" && near(r->material.tiling, size / 5.0f);
        } else if (tag == "bri") {
            ++wood.count;
            wood.tilingRight &= texture == "textures/wood" && near(r->material.tiling, size / 2.4f);
        } else if (r->gameObject().name() == "Crate") {
            ++plain.count;
            plain.tilingRight &= texture.empty();
        }
        if (!water && texture == "textures/water") water = r;
    }
    for (const auto& [what, seen] : {std::pair{"street", street}, {"grass banks", grass}, {"bridge", wood}, {"crate", plain}}) {
        EXPECT_GT(seen.count, 0) << what;
        EXPECT_TRUE(seen.tilingRight) << what;
    }
    ASSERT_NE(water, nullptr);
    const Vec2 before = water->material.offset;
    for (int i = 0; i < 30; ++i) w.frame(1.0f / 60);
    EXPECT_NE(water->material.offset, before) << "the water flows";
}

}  // namespace
