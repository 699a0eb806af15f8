// The OpenGL renderer for real: small scenes drawn into a 96 × 64 frame and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <epoxy/gl.h>
#include "lazy/epoxy.h"

#include "engine/core/core.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/level_of_detail.h"
#include "engine/render/render.h"
#include "tests/render/gl_context.h"

using namespace mt;

namespace {

constexpr float kTol = 3.0f / 255.0f;

class RenderPixels : public ::testing::Test {
protected:
    static void TearDownTestSuite() { test::releaseSharedGlBackend(); }

    void SetUp() override {
        std::string why;
        gl = test::sharedGlBackend(&why);
        if (!gl) GTEST_SKIP() << "no OpenGL context here: " << why;
        registerRenderTypes();
        w.log().setEcho(false);
        RenderSettings::of(w);
        width = gl->width();
        height = gl->height();
    }

    Camera* camera(Vec3 pos = {0, 0, 0}, Vec3 lookAt = {0, 0, 1}) {
        auto* c = w.createObject("Main Camera")->addComponent<Camera>();
        c->gameObject().setTag("MainCamera");
        c->transform().setPosition(pos);
        c->transform().lookAt(lookAt);
        return c;
    }
    MeshRenderer* solid(const char* kind, Vec3 pos, Color c, Vec3 size = {1, 1, 1}) {
        auto* r = w.createObject(kind)->addComponent<MeshRenderer>();
        r->shape.kind = kind;
        r->shape.size = size;
        r->material.color = c;
        r->transform().setPosition(pos);
        return r;
    }
    Light* light(LightType t, Vec3 pos, Color c, float intensity) {
        auto* l = w.createObject("light")->addComponent<Light>();
        l->type = t;
        l->color = c;
        l->intensity = intensity;
        l->transform().setPosition(pos);
        return l;
    }
    void draw() {
        overlay.setScissor(std::nullopt);
        w.frame(0.02f);
        gl->drawFrame(w, overlay);
        ASSERT_TRUE(gl->readPixels(px, width, height));
        overlay.begin(gl->width(), gl->height());
        // MT_RENDER_TEST_DUMP=DIR keeps every frame drawn, to look at when a test fails.
        if (const char* dir = std::getenv("MT_RENDER_TEST_DUMP")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            writePng(std::filesystem::path(dir) / (std::string(info->name()) + "_" + std::to_string(++dumps) + ".png"),
                     width, height, px);
        }
    }
    // From the top left, like the screenshot.
    Color at(int x, int y) const {
        const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
    Color centre() const { return at(width / 2, height / 2); }
    static float luminance(const Color& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

    RenderBackend* gl = nullptr;
    World w;
    Batch2D overlay;
    std::vector<std::uint8_t> px;
    int width = 0, height = 0;
    int dumps = 0;
};

#define EXPECT_COLOR_NEAR(actual, expected, tol)        \
    do {                                                \
        const Color a_ = (actual), e_ = (expected);     \
        EXPECT_NEAR(a_.r, e_.r, tol) << "red";          \
        EXPECT_NEAR(a_.g, e_.g, tol) << "green";        \
        EXPECT_NEAR(a_.b, e_.b, tol) << "blue";         \
    } while (0)

}  // namespace

TEST_F(RenderPixels, SkyTintShowsInTheTopRows) {
    camera();
    const Material& sky = *RenderSettings::of(w).skybox;
    draw();
    const int xs[] = {2, width / 2, width - 3};
    Color neutrals[3];
    for (int i = 0; i < 3; ++i) neutrals[i] = at(xs[i], 1);
    const Color neutral = neutrals[1];
    // The neutral tint shows the gradient as authored: blue above, paler at the horizon.
    EXPECT_COLOR_NEAR(neutral, sky.getColor("_SkyColor"), 0.12f);
    EXPECT_GT(neutral.b, neutral.r);
    EXPECT_GT(luminance(at(width / 2, height / 2 - 2)), luminance(neutral));

    struct Case {
        Color tint;
    } cases[] = {{{1, 0, 0, 1}}, {{0, 0, 1, 1}}, {{0.25f, 0.25f, 0.25f, 1}}, {{0, 0, 0, 1}}};
    for (const Case& c : cases) {
        RenderSettings::of(w).skybox->setColor("_Tint", c.tint);
        draw();
        for (int i = 0; i < 3; ++i) {
            const Color top = at(xs[i], 1), neutral = neutrals[i];
            SCOPED_TRACE(xs[i]);
            EXPECT_NEAR(top.r, std::min(1.0f, neutral.r * c.tint.r * 2), 0.02f);
            EXPECT_NEAR(top.g, std::min(1.0f, neutral.g * c.tint.g * 2), 0.02f);
            EXPECT_NEAR(top.b, std::min(1.0f, neutral.b * c.tint.b * 2), 0.02f);
        }
    }
}

// The sun's disc and glow are drawn over the sky only where they show: every pixel must gain what
// the sky's formula gives it, wherever the sun stands (in view, just outside it, behind the camera).
TEST_F(RenderPixels, TheSunAddsItsDiscAndGlowWhereverItShows) {
    Camera* cam = camera();
    RenderSettings& rs = RenderSettings::of(w);
    rs.fog = false;
    const Mat4 invViewProj = glm::inverse(cam->projectionMatrix(static_cast<float>(width) / height) * cam->viewMatrix());
    Light* sun = light(LightType::Directional, {0, 0, 0}, {1.0f, 0.9f, 0.7f, 1}, 1.2f);
    // In the middle, near the corner, just past the right edge (the glow reaches in), far to the
    // left, overhead and behind the camera.
    const Vec3 towards[] = {{0, 0, 1}, {0.45f, 0.3f, 1}, {0.9f, 0.05f, 1}, {-3, 0.2f, 1}, {0, 1, 0.05f}, {0.2f, 0.3f, -1}};
    for (const Vec3& t : towards) {
        SCOPED_TRACE(t.x);
        const Vec3 d = glm::normalize(t);
        sun->setEnabled(false);
        draw();
        const std::vector<std::uint8_t> sky = px;
        sun->setEnabled(true);
        sun->transform().lookAt(-d);
        draw();
        const Vec3 c = Vec3(sun->color.r, sun->color.g, sun->color.b) * sun->intensity;  // the neutral tint
        int lit = 0, wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Vec2 ndc{(x + 0.5f) / width * 2 - 1, 1 - (y + 0.5f) / height * 2};
                const Vec4 n = invViewProj * Vec4(ndc, -1, 1), f = invViewProj * Vec4(ndc, 1, 1);
                const Vec3 ray = glm::normalize(Vec3(f) / f.w - Vec3(n) / n.w);
                const float s = std::max(glm::dot(ray, d), 0.0f);
                const float gain = 1.5f * std::pow(s, 900.0f) + 0.18f * std::pow(s, 24.0f);
                for (int k = 0; k < 3; ++k) {
                    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4 + k;
                    const float before = sky[i] / 255.0f;
                    const float expected = std::min(1.0f, before + c[k] * gain) - before;
                    const float added = (px[i] - sky[i]) / 255.0f;
                    if (std::abs(added - expected) > 2.5f / 255) ++wrong;
                    if (k == 0 && added > 2.0f / 255) ++lit;
                }
            }
        EXPECT_EQ(wrong, 0);
        if (glm::dot(d, Vec3(0, 0, 1)) > 0.95f) {
            EXPECT_GT(lit, width * height / 20) << "the glow around the sun";
        }
        if (d.z < 0) {
            EXPECT_EQ(lit, 0) << "nothing of a sun behind the camera";
        }
    }
}

TEST_F(RenderPixels, BoxesAppearWhereTheLeftHandedViewPutsThem) {
    camera();
    auto* box = solid("box", {0, 0, 5}, Color::red());
    struct Case {
        Vec3 pos;
        float fx, fy;  // where it must show, as a fraction of the frame from the top left
    } cases[] = {
        {{0, 0, 5}, 0.5f, 0.5f},
        {{2.5f, 0, 8}, 0.68f, 0.5f},   // +x is right
        {{0, 1.8f, 8}, 0.5f, 0.3f},    // +y is up
        {{-2.5f, -1.8f, 8}, 0.32f, 0.7f},
    };
    for (const Case& c : cases) {
        box->transform().setPosition(c.pos);
        draw();
        SCOPED_TRACE(c.pos.x);
        const Color p = at(static_cast<int>(c.fx * width), static_cast<int>(c.fy * height));
        EXPECT_GT(p.r, 0.3f);
        EXPECT_LT(p.g, kTol);
        EXPECT_LT(p.b, kTol);
        if (c.pos.x != 0 || c.pos.y != 0) {
            EXPECT_GT(centre().b, 0.3f) << "the centre shows sky";
        }
    }
    box->transform().setPosition({0, 0, -5});  // behind the camera
    draw();
    EXPECT_GT(centre().b, 0.3f);
}

TEST_F(RenderPixels, SunLightsTheFacesTurnedTowardsIt) {
    camera({0, 3, -4}, {0, 0.5f, 0});
    solid("box", {0, 0.5f, 0}, Color::white(), {2, 1, 2});
    Light* sun = light(LightType::Directional, {0, 0, 0}, Color::white(), 1);
    auto topAndFront = [&] {
        draw();
        return std::pair{at(width / 2, height / 2 - 6), at(width / 2, height / 2 + 8)};
    };
    sun->transform().setEulerAngles({90, 0, 0});  // straight down
    auto [top1, front1] = topAndFront();
    EXPECT_GT(luminance(top1), luminance(front1) + 0.2f);
    sun->transform().setEulerAngles({0, 180, 0});  // shining along −z: onto the far side only
    auto [top2, front2] = topAndFront();
    EXPECT_LT(luminance(top2), luminance(top1) - 0.2f);
    EXPECT_LT(std::abs(luminance(front2) - luminance(front1)), 0.02f);  // the front faces away either way
}

TEST_F(RenderPixels, BoxesShadeTheGroundOnTheFarSideFromTheSun) {
    Camera* cam = camera({0, 8, -6}, {0, 0, 0});
    solid("plane", {0, 0, 0}, {0.6f, 0.6f, 0.6f, 1}, {30, 1, 30});
    solid("box", {0, 1, 0}, Color::white(), {1, 2, 1});
    Light* sun = light(LightType::Directional, {0, 0, 0}, Color::white(), 0.6f);
    sun->transform().setEulerAngles({45, 90, 0});  // down and along +x: the shadow falls right of the box
    RenderSettings& rs = RenderSettings::of(w);
    auto ground = [&](Vec3 p) {
        const Vec3 v = cam->worldToViewportPoint(p, static_cast<float>(width) / height);
        return at(static_cast<int>(v.x * width), static_cast<int>((1 - v.y) * height));
    };
    const Vec3 shaded{1.6f, 0, 0}, sunny{-1.6f, 0, 0};
    draw();
    EXPECT_LT(luminance(ground(shaded)), luminance(ground(sunny)) - 0.2f);
    EXPECT_COLOR_NEAR(ground({0, 0, -1.6f}), ground(sunny), kTol);
    rs.shadows = false;
    draw();
    EXPECT_COLOR_NEAR(ground(shaded), ground(sunny), kTol);
    rs.shadows = true;
    sun->setEnabled(false);  // no sun, no shadow: only the soft ambient
    draw();
    EXPECT_COLOR_NEAR(ground(shaded), ground(sunny), kTol);
}

TEST_F(RenderPixels, AShadowMapOfCastersThatStoodStillIsKeptAndOneThatMovedIsRedrawn) {
    Camera* cam = camera({0, 8, -6}, {0, 0, 0});
    solid("plane", {0, 0, 0}, {0.6f, 0.6f, 0.6f, 1}, {30, 1, 30});
    MeshRenderer* box = solid("box", {0, 1, -2}, Color::white(), {1, 2, 1});
    Light* sun = light(LightType::Directional, {0, 0, 0}, Color::white(), 0.6f);
    sun->transform().setEulerAngles({45, 90, 0});
    auto ground = [&](Vec3 p) {
        const Vec3 v = cam->worldToViewportPoint(p, static_cast<float>(width) / height);
        return luminance(at(static_cast<int>(v.x * width), static_cast<int>((1 - v.y) * height)));
    };
    const Vec3 shaded{1.6f, 0, -2}, sunny{-1.6f, 0, 0}, later{1.6f, 0, 1};
    draw();
    const int withMap = gl->stats().drawCalls;
    draw();
    // Nothing moved: the map stands and only the frame's own draws are made.
    EXPECT_LT(gl->stats().drawCalls, withMap);
    EXPECT_LT(ground(shaded), ground(sunny) - 0.2f);
    box->transform().setPosition({0, 1, 1});
    draw();
    EXPECT_EQ(gl->stats().drawCalls, withMap);
    EXPECT_LT(ground(later), ground(sunny) - 0.2f);
    EXPECT_NEAR(ground(shaded), ground(sunny), kTol);
}

// A small ground tile with a box on it, anywhere in the sun's shadow box, keeps its shadow (the
// map is cleared and drawn only where casters are), and one beyond the box is in full sun.
TEST_F(RenderPixels, GroundTilesAnywhereInTheSunsBoxKeepTheirShadows) {
    Camera* cam = camera({0, 9, -7}, {0, 0, 0});
    RenderSettings& rs = RenderSettings::of(w);
    rs.shadowDistance = 16;
    MeshRenderer* tile = solid("plane", {0, 0, 0}, {0.6f, 0.6f, 0.6f, 1}, {3, 1, 3});
    MeshRenderer* box = solid("box", {0, 1, 0}, Color::white(), {0.6f, 2, 0.6f});
    Light* sun = light(LightType::Directional, {0, 0, 0}, Color::white(), 0.6f);
    sun->transform().setEulerAngles({45, 90, 0});  // the shadow falls to +x of the box
    auto ground = [&](Vec3 p) {
        const Vec3 v = cam->worldToViewportPoint(p, static_cast<float>(width) / height);
        const int x = static_cast<int>(v.x * width), y = static_cast<int>((1 - v.y) * height);
        EXPECT_TRUE(x >= 0 && x < width && y >= 0 && y < height) << "a point on the screen";
        return luminance(at(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1)));
    };
    const Vec3 places[] = {{0, 0, 0}, {-4, 0, 2}, {4, 0, 2}, {0, 0, 3}, {3, 0, -3}};
    for (const Vec3& at : places) {
        SCOPED_TRACE(at.x * 100 + at.z);
        tile->transform().setPosition(at);
        box->transform().setPosition(at + Vec3(-0.6f, 1, 0));
        draw();
        EXPECT_LT(ground(at + Vec3(0.8f, 0, 0)), ground(at + Vec3(-1.2f, 0, 0)) - 0.15f) << "the box's shadow";
    }
    // Beyond the box (still in view) the tile is lit as with shadows off.
    tile->transform().setPosition({0, 0, 13});
    box->transform().setPosition({-0.6f, 1, 13});
    draw();
    const float far = ground({0.8f, 0, 13});
    rs.shadows = false;
    draw();
    EXPECT_NEAR(far, ground({0.8f, 0, 13}), kTol);
}

TEST_F(RenderPixels, FogBlendsTowardsItsColourWithDistance) {
    camera();
    auto* box = solid("box", {0, 0, 10}, {0.9f, 0.8f, 0.2f, 1}, {40, 40, 1});
    RenderSettings& rs = RenderSettings::of(w);
    const Color fogColor{0.1f, 0.2f, 0.7f, 1};
    struct Case {
        FogMode mode;
        float density, start, end, distance;
    } cases[] = {
        {FogMode::Exponential, 0.05f, 0, 0, 10},  {FogMode::Exponential, 0.05f, 0, 0, 60},
        {FogMode::ExponentialSquared, 0.03f, 0, 0, 30}, {FogMode::Linear, 0, 5, 45, 25},
        {FogMode::Linear, 0, 5, 45, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        box->transform().setPosition({0, 0, c.distance});
        rs.fog = false;
        draw();
        const Color clear = centre();
        rs.fog = true;
        rs.fogMode = c.mode;
        rs.fogColor = fogColor;
        rs.fogDensity = c.density;
        rs.fogStartDistance = c.start;
        rs.fogEndDistance = c.end;
        draw();
        // The face is flat at distance − 0.5; the centre pixel looks straight at it.
        const float d = c.distance - 0.5f;
        float f = 1;
        if (c.mode == FogMode::Linear) f = clamp01((c.end - d) / (c.end - c.start));
        else if (c.mode == FogMode::Exponential) f = std::exp(-c.density * d);
        else f = std::exp(-(c.density * d) * (c.density * d));
        EXPECT_COLOR_NEAR(centre(), lerp(fogColor, clear, f), kTol);
    }
    rs.fog = false;
}

TEST_F(RenderPixels, PointLightBrightensWithinItsRange) {
    camera({0, 3, -3}, {0, 0, 0});
    solid("plane", {0, 0, 0}, {0.6f, 0.6f, 0.6f, 1}, {20, 1, 20});
    draw();
    const Color dark = centre();
    Light* lamp = light(LightType::Point, {0, 1, 0}, {1, 0.2f, 0.1f, 1}, 3);
    lamp->range = 4;
    draw();
    const Color lit = centre();
    EXPECT_GT(lit.r, dark.r + 0.3f);
    EXPECT_GT(lit.r - dark.r, 3 * (lit.b - dark.b));  // in the light's own colour
    lamp->range = 0.9f;  // the floor is 1 m away
    draw();
    EXPECT_COLOR_NEAR(centre(), dark, kTol);
    lamp->range = 4;
    lamp->setEnabled(false);  // a brake light switched off
    draw();
    EXPECT_COLOR_NEAR(centre(), dark, kTol);
}

TEST_F(RenderPixels, VertexColourAlphaBlendsOverWhatIsBehind) {
    Camera* cam = camera();
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0, 0, 1, 1};
    auto* r = w.createObject("marks")->addComponent<MeshRenderer>();
    r->sharedMaterial = Material::unlitVertexColor();
    auto mesh = std::make_shared<Mesh>();
    r->setMesh(mesh);
    const Vec3 quad[] = {{-3, -3, 2}, {-3, 3, 2}, {3, 3, 2}, {3, -3, 2}};
    const int tris[] = {0, 1, 2, 0, 2, 3};
    for (float alpha : {0.5f, 0.25f, 0.0f, 1.0f}) {
        SCOPED_TRACE(alpha);
        // Rebuilt from arrays every frame, in the skid marks' order.
        const Color c[] = {{1, 0, 0, alpha}, {1, 0, 0, alpha}, {1, 0, 0, alpha}, {1, 0, 0, alpha}};
        mesh->clear();
        mesh->setVertices(quad);
        mesh->setTriangles(tris);
        mesh->setColors(c);
        draw();
        EXPECT_COLOR_NEAR(centre(), Color(alpha, 0, 1 - alpha), kTol);
    }
}

// A translucent sheet is drawn from both sides: seen from below, its underside is lit by a sun
// shining up at it and not by one shining onto its top.
TEST_F(RenderPixels, ATranslucentSheetSeenFromBelowIsLitFromItsOwnSide) {
    Camera* cam = camera({0, -3, -2}, {0, 0, 0});
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0, 0, 0, 1};
    MeshRenderer* sheet = solid("plane", {0, 0, 0}, Color::white(), {10, 1, 10});
    sheet->material.transparent = true;
    Light* sun = light(LightType::Directional, {0, 0, 0}, Color::white(), 1);
    sun->transform().setEulerAngles({-90, 0, 0});  // straight up, onto the underside
    draw();
    const float fromBelow = luminance(centre());
    sun->transform().setEulerAngles({90, 0, 0});  // straight down, onto the top
    draw();
    const float fromAbove = luminance(centre());
    EXPECT_GT(fromBelow, fromAbove + 0.3f);
}

// A translucent body (a ghost) is one surface: where its parts and their far sides lie behind
// one another, the picture behind it is blended once, and its tint replaces its own colour.
TEST_F(RenderPixels, ASingleLayerBodyBlendsOnceWhateverLiesBehindItsFrontFace) {
    Camera* cam = camera();
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0, 0, 1, 1};
    auto body = [&](Vec3 pos) {
        MeshRenderer* r = solid("box", pos, {1, 0, 0, 0.5f}, {2, 2, 2});
        r->material.shading = Shading::UnlitVertexColor;
        r->material.transparent = true;
        r->material.singleLayer = true;
        return r;
    };
    MeshRenderer* front = body({0, 0, 4});
    MeshRenderer* back = body({0, 0, 5});  // overlaps the first along the view
    draw();
    // Blended once: not a second time for the box's far side or for the box behind it.
    EXPECT_COLOR_NEAR(centre(), Color(0.5f, 0, 0.5f), kTol);

    for (MeshRenderer* r : {front, back}) r->material.tint = {0, 1, 0, 1};
    draw();
    EXPECT_COLOR_NEAR(centre(), Color(0, 0.5f, 0.5f), kTol);

    // Behind an opaque wall it does not show at all.
    solid("box", {0, 0, 2.5f}, {1, 1, 1, 1}, {1, 1, 0.1f});
    draw();
    const Color c = centre();
    EXPECT_NEAR(c.g, c.r, kTol);  // the lit wall's own grey, no green of the body over it
    EXPECT_NEAR(c.b, c.r, 0.1f);
}

TEST_F(RenderPixels, ParticlesDrawAsSoftDiscs) {
    Camera* cam = camera();
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = Color::black();
    auto* ps = w.createObject("fx")->addComponent<ParticleSystem>();
    ps->transform().setPosition({0, 0, 4});
    ps->emissionEnabled = false;
    ps->startSpeed = 0;
    ps->startSize = 1.5f;
    ps->startColor = {1, 1, 0, 1};
    ps->fadeOut = false;
    draw();
    EXPECT_COLOR_NEAR(centre(), Color::black(), kTol);
    ps->emit(1);
    draw();
    EXPECT_GT(centre().r, 0.9f);
    EXPECT_GT(centre().g, 0.9f);
    EXPECT_LT(centre().b, kTol);
    // The disc's rim fades out before the quad's corner.
    const Color corner = at(width / 2 + 9, height / 2 + 9);
    EXPECT_LT(corner.r, centre().r);
}

TEST_F(RenderPixels, CamerasDrawInDepthOrderIntoTheirRectangles) {
    Camera* a = camera();
    a->clearFlags = CameraClear::SolidColor;
    a->backgroundColor = Color::red();
    Camera* b = camera();
    b->gameObject().setTag("Untagged");
    b->clearFlags = CameraClear::SolidColor;
    b->backgroundColor = Color::green();
    b->rect = {0.5f, 0, 0.5f, 1};
    b->depth = 1;
    draw();
    EXPECT_COLOR_NEAR(at(5, height / 2), Color::red(), kTol);
    EXPECT_COLOR_NEAR(at(width - 5, height / 2), Color::green(), kTol);
    a->depth = 2;  // now the full-screen camera paints over the other
    draw();
    EXPECT_COLOR_NEAR(at(width - 5, height / 2), Color::red(), kTol);
}

TEST_F(RenderPixels, OverlayQuadsLandOnScreenPixelsWithTexturesAndScissor) {
    Camera* cam = camera();
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = Color::black();
    const std::uint8_t coverage[4] = {255, 255, 0, 0};
    const TextureHandle atlas = gl->createTexture(4, 1, TextureFormat::Alpha8, coverage);
    const std::uint8_t rgba[4 * 4] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    const TextureHandle picture = gl->createTexture(2, 2, TextureFormat::Rgba8, rgba);
    overlay.begin(gl->width(), gl->height());
    overlay.quad({0, 0, 16, 8}, Color::red());                        // top left corner
    overlay.quad({0, 20, static_cast<float>(width), 10}, Color::green(), atlas);  // coverage: left half only
    overlay.setScissor(Rect2D{0, 40, 30, 24});
    overlay.quad({0, 40, static_cast<float>(width), 24}, Color::white(), picture);  // clipped to 30 px
    draw();
    EXPECT_COLOR_NEAR(at(4, 3), Color::red(), kTol);
    EXPECT_COLOR_NEAR(at(30, 3), Color::black(), kTol);
    EXPECT_COLOR_NEAR(at(8, 25), Color::green(), kTol);
    EXPECT_COLOR_NEAR(at(width - 8, 25), Color::black(), kTol);
    EXPECT_COLOR_NEAR(at(10, 50), Color(0, 0, 1), kTol);
    EXPECT_COLOR_NEAR(at(50, 50), Color::black(), kTol);
    // Glyphs added to the atlas later show up in the next frame.
    const std::uint8_t more[2] = {255, 255};
    gl->updateTexture(atlas, 2, 0, 2, 1, more);
    overlay.quad({0, 20, static_cast<float>(width), 10}, Color::green(), atlas);
    draw();
    EXPECT_COLOR_NEAR(at(width - 8, 25), Color::green(), kTol);
    gl->destroyTexture(atlas);
    gl->destroyTexture(picture);
}

TEST_F(RenderPixels, ObjectsOfOneMeshAndMaterialDrawTogetherAndKeepTheirOwnPlaces) {
    camera();
    // Five boxes of one size across the view: four red (one of them mirrored) and one green.
    struct Case {
        float x;
        Color color;
        bool mirrored;
    } cases[] = {{-2.4f, Color::red(), false}, {-1.2f, Color::green(), false}, {0, Color::red(), false},
                 {1.2f, Color::red(), true}, {2.4f, Color::red(), false}};
    for (const Case& c : cases) {
        auto* r = solid("box", {c.x, 0, 8}, c.color, {0.6f, 0.6f, 0.6f});
        if (c.mirrored) r->transform().setLocalScale({-1, 1, 1});
    }
    draw();
    // The sky, the red boxes, the mirrored red box, the green box.
    EXPECT_LE(gl->stats().drawCalls, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const Color p = at(static_cast<int>((0.5f + 0.072f * c.x) * width), height / 2);
        EXPECT_GT(c.color.r > 0 ? p.r : p.g, 0.3f);
        EXPECT_LT(c.color.r > 0 ? p.g : p.r, kTol);
    }
}

// A sphere with a near and a far level: the view draws the level made for its size on the
// screen, the sun's shadow map the one made for its size in the map's texels.
TEST_F(RenderPixels, AModelDrawsTheLevelMadeForItsSizeHereAndInTheShadowMap) {
    auto sphereMesh = [](int segments) {
        Shape s;
        s.kind = "sphere";
        s.segments = segments;
        return buildShapeMesh(s);
    };
    const auto full = sphereMesh(32), nearLevel = sphereMesh(16), farLevel = sphereMesh(8);
    full->setLevels({{nearLevel, 50}, {farLevel, 20}});
    Camera* cam = camera();
    MeshRenderer* ball = solid("sphere", {0, 0, 0}, Color::white());
    ball->setMesh(full);
    Light* sun = light(LightType::Directional, {0, 0, 0}, Color::white(), 0.6f);
    sun->transform().setEulerAngles({45, 90, 0});
    RenderSettings& rs = RenderSettings::of(w);
    // The ball spans 0.87 * height / (d tan 30°) pixels: 64 px tall at 1.5 m in this 64 px frame.
    const float radius = glm::length(full->bounds().size()) * 0.5f;
    const struct {
        float distance;
        const std::shared_ptr<Mesh>* seen;
    } cases[] = {{0.5f, &full}, {1.5f, &full}, {3, &nearLevel}, {12, &farLevel}};
    // So wide a shadow map that the ball is a few texels there, whatever its size in texels.
    rs.shadowDistance = 400;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        ball->transform().setPosition({0, 0, c.distance});
        ASSERT_EQ(levelFor(full, projectedDiameter(radius, c.distance, cam->fieldOfView, static_cast<float>(height))), *c.seen);
        draw();
        EXPECT_EQ(gl->stats().triangles, (*c.seen)->triangleCount());
        EXPECT_EQ(gl->stats().shadowTriangles, farLevel->triangleCount());
    }
    // A map a few metres wide shows the ball large: it casts its full shadow.
    rs.shadowDistance = 4;
    ball->transform().setPosition({0, 0, 1.5f});
    draw();
    EXPECT_EQ(gl->stats().shadowTriangles, full->triangleCount());
}

TEST_F(RenderPixels, AMeshThatChangesLeavesAnEqualMeshWhereItWas) {
    camera();
    // Two meshes with the same triangles share their buffers until one of them changes.
    MeshRenderer* boxes[2];
    std::shared_ptr<Mesh> meshes[2];
    for (int i = 0; i < 2; ++i) {
        Shape s;
        s.kind = "box";
        meshes[i] = buildShapeMesh(s);
        boxes[i] = solid("box", {i == 0 ? -1.5f : 1.5f, 0, 6}, Color::red());
        boxes[i]->setMesh(meshes[i]);
    }
    // A point near each box's inner side (x = ±1.15 at a depth of 6).
    const int edge[2] = {static_cast<int>((0.5f - 0.11f) * width), static_cast<int>((0.5f + 0.11f) * width)};
    auto red = [&](int x) {
        const Color p = at(x, height / 2);
        return p.r > 0.3f && p.b < kTol;
    };
    draw();
    EXPECT_TRUE(red(edge[0]));
    EXPECT_TRUE(red(edge[1]));
    // The second shrinks to a fifth: its side shows the sky, the first keeps its size.
    std::vector<Vec3> small = meshes[1]->vertices();
    for (Vec3& v : small) v *= 0.2f;
    meshes[1]->setVertices(small);
    draw();
    EXPECT_TRUE(red(edge[0]));
    EXPECT_FALSE(red(edge[1]));
}

TEST_F(RenderPixels, MaterialTexturesAreSampled) {
    camera();
    auto* r = solid("box", {0, 0, 3}, Color::white(), {4, 4, 1});
    auto tex = std::make_shared<Texture>(2, 2, Color::white());
    tex->setPixels(2, 2, std::vector<std::uint8_t>(16, 0));  // all black
    r->material.texture = {"black", tex};
    draw();
    EXPECT_COLOR_NEAR(centre(), Color::black(), kTol);
    tex->setPixels(2, 2, std::vector<std::uint8_t>(16, 255));  // edited in place: uploaded again
    draw();
    EXPECT_GT(luminance(centre()), 0.3f);
}

// A picture that is only drawn lets go of its pixels once uploaded; it is still drawn, and a whole
// new picture given to it is uploaded (and let go of) again. One that is read keeps them.
TEST_F(RenderPixels, APictureOnlyDrawnKeepsNoPixelsOnceUploaded) {
    camera();
    auto* r = solid("box", {0, 0, 3}, Color::white(), {4, 4, 1});
    auto tex = std::make_shared<Texture>(2, 2, Color::white());
    tex->setPixels(2, 2, std::vector<std::uint8_t>(16, 0));  // all black
    tex->setDrawnOnly(true);
    r->material.texture = {"black", tex};
    draw();
    EXPECT_COLOR_NEAR(centre(), Color::black(), kTol);
    EXPECT_FALSE(tex->hasPixels());
    EXPECT_EQ(tex->width(), 2);
    draw();
    EXPECT_COLOR_NEAR(centre(), Color::black(), kTol);
    tex->setPixels(2, 2, std::vector<std::uint8_t>(16, 255));
    draw();
    EXPECT_GT(luminance(centre()), 0.3f);
    EXPECT_FALSE(tex->hasPixels());

    auto kept = std::make_shared<Texture>(2, 2, Color::white());
    r->material.texture = {"white", kept};
    draw();
    EXPECT_TRUE(kept->hasPixels());
}

TEST_F(RenderPixels, RendererServiceRunsOverlaysAndWritesScreenshots) {
    auto own = test::openGlBackend();
    ASSERT_TRUE(own);
    World sw;
    sw.log().setEcho(false);
    Renderer& r = Renderer::install(sw, std::move(own));
    EXPECT_FALSE(r.headless());
    auto* cam = sw.createObject("cam")->addComponent<Camera>();
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = Color::black();
    int runs = 0;
    r.addOverlay([&](World&, Batch2D& b) {
        ++runs;
        b.quad({0, 0, static_cast<float>(b.width()), 4}, Color::red());
    });
    const int later = r.addOverlay([&](World&, Batch2D&) { ++runs; });
    r.removeOverlay(later);
    sw.frame(0.02f);
    EXPECT_EQ(runs, 1);
    const auto file = std::filesystem::temp_directory_path() / "mt_render_shot.png";
    ASSERT_TRUE(r.screenshot(file));
    auto shot = Texture::fromFile(file);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), r.width());
    EXPECT_EQ(shot->height(), r.height());
    EXPECT_COLOR_NEAR(shot->pixel(3, 1), Color::red(), kTol);  // the first row of the file is the top
    EXPECT_COLOR_NEAR(shot->pixel(3, shot->height() - 2), Color::black(), kTol);
    std::filesystem::remove(file);
}

// A renderer compiles only the lit states its scenes use (a software one never the four-tap
// shadows): every state must compile and link here, on desktop GL and on ES where it opens.
TEST_F(RenderPixels, EveryLitStateCompiles) {
    auto compileAll = [](gl::ShaderDialect dialect) {
        for (const gl::LitVariant& v : gl::everyLitVariant()) {
            std::string error;
            const unsigned p = gl::buildProgram(gl::kLitShader, dialect, gl::litDefines(v), &error);
            EXPECT_NE(p, 0u) << gl::litDefines(v) << error;
            glDeleteProgram(p);
        }
    };
    compileAll(gl::ShaderDialect::Desktop330);
    std::string why;
    auto es = test::openGlBackend(true, &why);
    if (es) compileAll(gl::ShaderDialect::Es300);
}

TEST_F(RenderPixels, TheSameShadersDrawOnOpenGlEs3) {
    std::string why;
    auto es = test::openGlBackend(true, &why);
    if (!es) GTEST_SKIP() << "no OpenGL ES 3.0 context here: " << why;
    gl = es.get();
    camera();
    solid("box", {1.5f, 0, 6}, Color::red());
    light(LightType::Directional, {0, 0, 0}, Color::white(), 1)->transform().setEulerAngles({50, 30, 0});
    light(LightType::Point, {1.5f, 0, 4}, Color::white(), 2)->range = 4;
    RenderSettings& rs = RenderSettings::of(w);
    rs.fog = true;
    rs.skybox->setColor("_Tint", {0.5f, 0, 0, 1});
    auto* ps = w.createObject("fx")->addComponent<ParticleSystem>();
    ps->emissionEnabled = false;
    ps->transform().setPosition({-1.5f, 0, 5});
    ps->emit(1);
    overlay.begin(gl->width(), gl->height());
    overlay.quad({0, static_cast<float>(height) - 4, 8, 4}, Color::green());
    draw();
    const Color box = at(width / 2 + 14, height / 2);  // right of centre, lit, a little fogged
    EXPECT_GT(box.r, box.g + 0.3f);
    EXPECT_LT(at(width / 2, 1).b, kTol);                  // the tinted sky
    EXPECT_COLOR_NEAR(at(2, height - 2), Color::green(), kTol);
    gl = nullptr;
}
