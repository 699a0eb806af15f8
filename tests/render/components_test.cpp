// Render components without a window: particles, cameras, settings, shapes and meshes.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>
#include <string>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/core.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/render.h"

using namespace mt;

namespace {

struct RenderComponents : ::testing::Test {
    World w;
    // Declared after the world, so it is built once the world exists and is gone before the world
    // is destroyed.
    CurrentWorld cw{w};
    void SetUp() override {
        registerRenderTypes();
        w.log().setEcho(false);
    }
    void run(float seconds, float dt = 0.02f) {
        // Adding a half rounds to the nearest whole frame, so a quotient just under 15 does not
        // lose its last frame. 0.25 s at 0.02 s is 12.5 frames and runs as 13.
        for (int i = 0, n = static_cast<int>(seconds / dt + 0.5f); i < n; ++i) w.frame(dt);
    }
    // Makes a new object on each call and leaves all other settings at their defaults; a rate of 0
    // gives an emitter that releases particles only through emit().
    ParticleSystem* emitter(float rate, float lifetime) {
        auto* ps = w.createObject("fx")->addComponent<ParticleSystem>();
        ps->emissionRate = rate;
        ps->startLifetime = lifetime;
        return ps;
    }
};

}  // namespace

// ---------------------------------------------------------------- particles

TEST_F(RenderComponents, EmissionRateAndLifetimeSetTheParticleCount) {
    auto* ps = emitter(10, 0.5f);
    run(0.3f);
    EXPECT_EQ(ps->particleCount(), 3);
    run(2.0f);  // steady state: rate × lifetime
    // 10 per second living 0.5 s each gives 5 alive; one more or less depends on how births and
    // deaths fall on the frames.
    EXPECT_NEAR(ps->particleCount(), 5, 1);
    ps->emissionEnabled = false;
    // About 0.26 s is shorter than the 0.5 s lifetime, so the youngest particles are still there;
    // the next 0.3 s takes the total past it.
    run(0.25f);
    EXPECT_GT(ps->particleCount(), 0);  // the living ones stay until their time is up
    run(0.3f);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(RenderComponents, EmissionFollowsGameTimeAndTheCap) {
    auto* ps = emitter(100, 10);
    ps->maxParticles = 20;
    // With time scaled to zero the frames still run, but no game time passes, so nothing may be
    // emitted.
    w.time().timeScale = 0;
    run(1);
    EXPECT_EQ(ps->particleCount(), 0);
    w.time().timeScale = 1;
    run(1);
    // One second at 100 per second would give 100 particles, and none dies within its 10 s, so
    // only the cap can hold the count at 20.
    EXPECT_EQ(ps->particleCount(), 20);
    // The emitter is full at this point, so without clear() the emit(3) would find no room.
    // Emission is switched off to show that emit() works regardless of it.
    ps->clear();
    ps->emissionEnabled = false;
    ps->emit(3);
    EXPECT_EQ(ps->particleCount(), 3);
}

TEST_F(RenderComponents, RateChangedFromCodeTakesEffectAtOnce) {
    auto* ps = emitter(0, 10);
    run(0.5f);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->emissionRate = 50;  // the bike's boost raises the rate step by step
    run(0.2f);
    // 50 per second for 0.2 s is exactly 10: the half second spent at rate 0 must neither add
    // particles nor delay the first ones.
    EXPECT_EQ(ps->particleCount(), 10);
}

TEST_F(RenderComponents, ParticlesStartWithTheEmittersSettings) {
    auto* ps = emitter(0, 2);
    ps->startColor = {0.2f, 0.4f, 0.6f, 0.8f};
    ps->startSize = 0.5f;
    ps->startSpeed = 3;
    // No spread, so the whole start speed goes along the emitter's forward direction and can be
    // compared exactly.
    ps->shapeAngle = 0;
    ps->gravityModifier = 1;
    ps->simulationSpace = SimulationSpace::World;
    ps->transform().setPosition({1, 2, 3});
    ps->transform().setEulerAngles({0, 90, 0});  // forward is +x
    ps->emit(1);
    const auto& p = ps->particles()[0];
    EXPECT_EQ(p.color, ps->startColor);
    EXPECT_FLOAT_EQ(p.size, 0.5f);
    EXPECT_NEAR(p.velocity.x, 3, 1e-4);
    EXPECT_NEAR(glm::length(p.velocity), 3, 1e-4);
    // One second at 3 m/s along x takes the particle from x = 1 to x = 4, while full gravity
    // brings its vertical speed from 0 to −9.81. It has then used 1 s of its 2 s, so the alpha of
    // 0.8 falls to 0.4.
    ps->simulate(1.0f);
    EXPECT_NEAR(ps->particles()[0].velocity.y, -9.81f, 1e-3);
    EXPECT_NEAR(ps->particles()[0].position.x, 4, 1e-3);
    // Half-way through its life it is half as opaque.
    EXPECT_NEAR(ps->currentColor(ps->particles()[0]).a, 0.4f, 1e-4);
}

TEST_F(RenderComponents, LocalParticlesMoveWithTheEmitterWorldOnesStay) {
    for (SimulationSpace space : {SimulationSpace::Local, SimulationSpace::World}) {
        auto* ps = emitter(0, 5);
        ps->startSpeed = 0;
        ps->simulationSpace = space;
        // Emitted while the emitter is at the origin and moved afterwards: a local particle is
        // carried along to x = 10, a world one stays at x = 0.
        ps->emit(1);
        ps->transform().setPosition({10, 0, 0});
        const Vec3 p = ps->worldPosition(ps->particles()[0]);
        EXPECT_FLOAT_EQ(p.x, space == SimulationSpace::Local ? 10.0f : 0.0f);
    }
}

TEST_F(RenderComponents, EmittersRepeatExactly) {
    // Each run uses a world of its own, so nothing carries over from the first to the second. 20
    // frames of 0.02 s at 30 per second give about 12 particles, so back() has one to return. The
    // velocities are compared exactly, which holds only if both worlds spread their particles in
    // the same way.
    auto run1 = [&] {
        World fresh;
        auto* ps = fresh.createObject("fx")->addComponent<ParticleSystem>();
        ps->emissionRate = 30;
        for (int i = 0; i < 20; ++i) fresh.frame(0.02f);
        return ps->particles().back().velocity;
    };
    EXPECT_EQ(run1(), run1());
}

// ---------------------------------------------------------------- cameras and settings

TEST_F(RenderComponents, MainCameraIsTheTaggedOneElseTheFirstEnabled) {
    // main() takes no world; it relies on the one the fixture has made current.
    EXPECT_EQ(Camera::main(), nullptr);
    auto* first = w.createObject("a")->addComponent<Camera>();
    auto* tagged = w.createObject("b")->addComponent<Camera>();
    tagged->gameObject().setTag("MainCamera");
    // The tagged camera was created second, so it is the tag and not the order that decides here.
    EXPECT_EQ(Camera::main(), tagged);
    tagged->setEnabled(false);
    EXPECT_EQ(Camera::main(), first);
    // Switching off the object counts the same as disabling the camera component. With both
    // cameras out there is no main camera, so callers have to expect null.
    first->gameObject().setActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderComponents, CameraLooksAlongPlusZWithXRightAndYUp) {
    auto* cam = w.createObject("cam")->addComponent<Camera>();
    // In viewport coordinates 0.5, 0.5 is the middle of the picture, and z is the distance in
    // front of the camera.
    const Vec3 ahead = cam->worldToViewportPoint({0, 0, 10}, 1);
    EXPECT_NEAR(ahead.x, 0.5f, 1e-5);
    EXPECT_NEAR(ahead.y, 0.5f, 1e-5);
    EXPECT_NEAR(ahead.z, 10, 1e-4);
    EXPECT_GT(cam->worldToViewportPoint({1, 0, 10}, 1).x, 0.5f);
    EXPECT_GT(cam->worldToViewportPoint({0, 1, 10}, 1).y, 0.5f);
    // A point behind the camera gets a negative z; callers must check that sign before they use x
    // and y.
    EXPECT_LT(cam->worldToViewportPoint({0, 0, -10}, 1).z, 0);
    // Turned right by 90°, the camera sees +x straight ahead.
    cam->transform().setEulerAngles({0, 90, 0});
    const Vec3 right = cam->worldToViewportPoint({10, 0, 0}, 1);
    EXPECT_NEAR(right.x, 0.5f, 1e-5);
    EXPECT_GT(right.z, 0);
}

TEST_F(RenderComponents, SkyTintIsReadAndWrittenByName) {
    RenderSettings& rs = RenderSettings::current();
    // An ASSERT, since the lines below dereference the skybox.
    ASSERT_TRUE(rs.skybox);
    EXPECT_EQ(rs.skybox->getColor("_Tint"), Color(0.5f, 0.5f, 0.5f, 1));
    rs.skybox->setColor("_Tint", Color::black());
    EXPECT_EQ(rs.skybox->getColor("_Tint"), Color::black());
    EXPECT_EQ(&RenderSettings::of(w), &rs);  // one per world
    // On a plain material "_Color" is another way to reach the color field. A name it does not
    // have reads as black instead of failing, so hasColor() is the way to tell a missing colour
    // from a black one.
    Material m;
    m.setColor("_Color", Color::red());
    EXPECT_EQ(m.color, Color::red());
    EXPECT_FALSE(m.hasColor("_Tint"));
    EXPECT_EQ(m.getColor("_Tint"), Color::black());
}

TEST_F(RenderComponents, SceneSettingsApplyWhenTheSceneIsCreated) {
    // The component's fields are filled in between beginCreation() and endCreation(), and the
    // world's settings are read only after the latter. Settings applied as soon as the component
    // is added would still hold its defaults.
    w.beginCreation();
    auto* s = w.createObject("env")->addComponent<SceneRenderSettings>();
    s->fog = true;
    s->fogDensity = 0.02f;
    s->fogMode = FogMode::Linear;
    s->skyTint = Color::black();
    w.endCreation();
    RenderSettings& rs = RenderSettings::of(w);
    EXPECT_TRUE(rs.fog);
    EXPECT_FLOAT_EQ(rs.fogDensity, 0.02f);
    EXPECT_EQ(rs.fogMode, FogMode::Linear);
    EXPECT_EQ(rs.skybox->getColor("_Tint"), Color::black());
}

TEST_F(RenderComponents, TheSunIsTheChosenLightOrTheBrightestDirectional) {
    RenderSettings& rs = RenderSettings::of(w);
    EXPECT_EQ(rs.activeSun(w), nullptr);
    auto light = [&](LightType t, float intensity) {
        auto* l = w.createObject("l")->addComponent<Light>();
        l->type = t;
        l->intensity = intensity;
        return l;
    };
    // The strongest light of all, at 5, yet passed over because it is not directional.
    light(LightType::Point, 5);
    auto* dim = light(LightType::Directional, 0.3f);
    auto* bright = light(LightType::Directional, 0.9f);
    EXPECT_EQ(rs.activeSun(w), bright);
    // Disabled lights drop out of the search, so the choice falls back to the dimmer directional
    // one.
    bright->setEnabled(false);
    EXPECT_EQ(rs.activeSun(w), dim);
    rs.sun = bright;  // a chosen sun that is switched off leaves the world without sun
    EXPECT_EQ(rs.activeSun(w), nullptr);
}

TEST_F(RenderComponents, AbsurdEmitterLimitsAreRefusedAndAFullEmitterOwesNothing) {
    // Each case spoils one field of an otherwise default emitter and names the field the fault
    // must report. The lambdas capture nothing, which lets them convert to plain function
    // pointers.
    const struct {
        const char* field;
        void (*set)(ParticleSystem&);
    } cases[] = {
        {"maxParticles", [](ParticleSystem& p) { p.maxParticles = 2000000000; }},
        {"maxParticles", [](ParticleSystem& p) { p.maxParticles = -1; }},
        {"emissionRate", [](ParticleSystem& p) { p.emissionRate = 1e38f; }},
        {"startLifetime", [](ParticleSystem& p) { p.startLifetime = std::numeric_limits<float>::infinity(); }},
        {"startSize", [](ParticleSystem& p) { p.startSize = std::numeric_limits<float>::quiet_NaN(); }},
    };
    for (const auto& c : cases) {
        ParticleSystem p;
        // validate() returns the fault it found, so a false result means the settings are
        // accepted. Checking the defaults first shows that the fault below comes from the changed
        // field.
        EXPECT_FALSE(p.validate());
        c.set(p);
        auto fault = p.validate();
        ASSERT_TRUE(fault) << c.field;
        EXPECT_EQ(fault->field, c.field);
    }
    // Made in code past the checks, an emitter still stops at its limit and saves nothing up.
    auto* ps = emitter(1e30f, 10);
    // At 1e30 per second a single 0.02 s frame is due 2e28 particles, far more than an int can
    // hold, so the amount has to be limited before it is used as a count.
    ps->maxParticles = 50;
    run(1);
    EXPECT_EQ(ps->particleCount(), 50);
    // A direct request is held to the same limit: the emitter is already full, so none of these is
    // added.
    ps->emit(2000000000);
    EXPECT_EQ(ps->particleCount(), 50);
}

TEST_F(RenderComponents, ComponentsAreCreatedAndConfiguredByName) {
    GameObject* o = w.createObject("o");
    for (const char* name : {"Camera", "Light", "MeshRenderer", "ParticleSystem", "SceneRenderSettings"})
        EXPECT_NE(o->addComponent(name), nullptr) << name;
    const TypeInfo* mr = Registry::global().find("MeshRenderer");
    ASSERT_NE(mr, nullptr);
    // Reaches a nested field through the type descriptions: the outer access() turns the component
    // into the address of its shape, and the inner one turns that into the address of kind. The
    // cast to std::string is valid only while kind has exactly that type.
    const FieldDesc* shape = mr->field("shape");
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(shape->type->field("kind"), nullptr);
    auto* r = o->getComponent<MeshRenderer>();
    *static_cast<std::string*>(shape->type->field("kind")->access(shape->access(r))) = "box";
    ASSERT_TRUE(r->mesh());
    // Six faces of two triangles each.
    EXPECT_EQ(r->mesh()->triangleCount(), 12);
    auto* ps = o->getComponent<ParticleSystem>();
    // With its own emission off, the four particles counted below can only come from the message,
    // whose argument reaches emit() as the count.
    ps->emissionEnabled = false;
    EXPECT_EQ(o->sendMessage("emit", 4), 1);
    EXPECT_EQ(ps->particleCount(), 4);
}

// ---------------------------------------------------------------- shapes and meshes

namespace {
Shape shapeOf(const char* kind) {
    // Only box, wedge and plane take their extent from this size. The round kinds use radius and
    // height, left here at their defaults, which is why the table below expects ±0.5 and ±1 for
    // them.
    Shape s;
    s.kind = kind;
    s.size = {2, 1, 4};
    return s;
}
}  // namespace

// The bounds of box, wedge and plane are half the size {2, 1, 4} to either side of the origin; the
// plane has no height.
TEST(RenderShapes, EveryShapeIsClosedFlatAndWoundClockwiseFromOutside) {
    struct Case {
        const char* kind;
        Vec3 min, max;
    } cases[] = {
        {"box", {-1, -0.5f, -2}, {1, 0.5f, 2}},      {"wedge", {-1, -0.5f, -2}, {1, 0.5f, 2}},
        {"plane", {-1, 0, -2}, {1, 0, 2}},           {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}, {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto m = buildShapeMesh(shapeOf(c.kind));
        ASSERT_TRUE(m);
        ASSERT_TRUE(m->drawable());
        const Bounds b = m->bounds();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(b.min[k], c.min[k], 1e-4);
            EXPECT_NEAR(b.max[k], c.max[k], 1e-4);
        }
        const auto& v = m->vertices();
        const auto& t = m->triangles();
        Vec3 inside(0);  // the shapes are convex: the mean corner lies inside
        for (const Vec3& p : v) inside += p / static_cast<float>(v.size());
        // Every three indices make one triangle. The indices are used for the normals as well,
        // since each vertex has its own.
        for (std::size_t i = 0; i < t.size(); i += 3) {
            const Vec3 a = v[t[i]], bb = v[t[i + 1]], cc = v[t[i + 2]];
            // In a left-handed space this cross product points towards the side from which the
            // corners run clockwise.
            const Vec3 face = glm::normalize(glm::cross(bb - a, cc - a));
            // Flat: every corner carries the face's own normal, and the winding agrees with it.
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(glm::dot(m->normals()[t[i + k]], face), 1, 1e-4);
            const Vec3 centre = (a + bb + cc) / 3.0f;
            // A plane has no inside: the line from the mean corner to a triangle's centre lies in
            // the plane itself, so the dot product would be 0. It is checked for facing up
            // instead.
            if (std::string(c.kind) == "plane") {
                EXPECT_GT(face.y, 0.99f);
            } else {
                EXPECT_GT(glm::dot(face, centre - inside), 0) << "triangle " << i / 3 << " faces inwards";
            }
        }
    }
}

TEST(RenderShapes, WedgeRisesTowardsPlusZ) {
    auto m = buildShapeMesh(shapeOf("wedge"));
    for (const Vec3& p : m->vertices()) {
        // The box around the wedge is 1 high and 4 deep, centred on the origin, so its top corners
        // are at y = 0.5 and must sit at z = 2.
        if (p.y > 0) {
            EXPECT_FLOAT_EQ(p.z, 2);  // only the far end is tall
        }
    }
}

TEST(RenderShapes, HeightFieldFollowsItsSamples) {
    Shape s;
    s.kind = "heightfield";
    s.columns = 3;
    s.rows = 2;
    s.size = {10, 4, 5};
    // Row by row, three samples to a row, as fractions of size.y: the sample of 1 becomes a height
    // of 4.
    s.heights = {0, 0.5f, 0, 0, 1, 0};
    auto m = buildShapeMesh(s);
    ASSERT_TRUE(m);
    // 3 × 2 samples enclose 2 × 1 cells, each split into two triangles.
    EXPECT_EQ(m->triangleCount(), 2 * 2 * 1);
    const Bounds b = m->bounds();
    // Unlike the other shapes, a height field starts at the origin and extends towards +x and +z
    // rather than being centred.
    EXPECT_FLOAT_EQ(b.min.x, 0);
    EXPECT_FLOAT_EQ(b.max.x, 10);
    EXPECT_FLOAT_EQ(b.max.y, 4);
    EXPECT_FLOAT_EQ(b.max.z, 5);
    for (const Vec3& n : m->normals()) EXPECT_GT(n.y, 0);
    // Five samples no longer fill a 3 × 2 grid. The result is then null, as it is for an unknown
    // kind, so callers must check it before use.
    s.heights.pop_back();
    EXPECT_FALSE(buildShapeMesh(s));
    EXPECT_FALSE(buildShapeMesh(shapeOf("teapot")));
}

TEST(RenderMeshes, SkidStripTriangleFacesUp) {
    // A section pair laid along +z with the left edge at −x, wound as the skid marks wind it.
    Mesh m;
    const Vec3 v[] = {{-1, 0, 0}, {1, 0, 0}, {-1, 0, 1}, {1, 0, 1}};
    // For the first triangle the edges are (0, 0, 1) and (2, 0, 0), whose cross product (0, 2, 0)
    // points up. Swapping two indices would turn it down.
    const int tris[] = {0, 2, 1, 2, 3, 1};
    m.setVertices(v);
    m.setTriangles(tris);
    m.recalculateNormals();
    for (const Vec3& n : m.normals()) EXPECT_NEAR(n.y, 1, 1e-5);
}

TEST(RenderMeshes, ReassignmentBumpsTheVersionAndInconsistentArraysAreNotDrawn) {
    Mesh m;
    EXPECT_FALSE(m.drawable());
    const Vec3 three[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    const int tri[] = {0, 1, 2};
    m.setVertices(three);
    m.setTriangles(tri);
    EXPECT_TRUE(m.drawable());
    const unsigned v = m.version();
    // The triangle still names vertex 2, which is no longer there. The version must rise even so,
    // because it counts reassignments and says nothing about whether the mesh is usable.
    m.setVertices(std::span<const Vec3>(three, 2));  // fewer vertices than the triangles name
    EXPECT_GT(m.version(), v);
    EXPECT_FALSE(m.drawable());
    const int partial[] = {0, 1};
    // The full vertices go back first, so the two leftover indices, which make no whole triangle,
    // are the only reason for refusing to draw.
    m.setVertices(three);
    m.setTriangles(partial);
    EXPECT_FALSE(m.drawable());
    m.clear();
    EXPECT_EQ(m.vertexCount(), 0);
    EXPECT_FALSE(m.drawable());
}

TEST_F(RenderComponents, RendererShapeMeshFollowsTheShapeAndCodeMeshWins) {
    auto* r = w.createObject("o")->addComponent<MeshRenderer>();
    // A default shape has no kind, and so there is no mesh.
    EXPECT_FALSE(r->mesh());
    r->shape.kind = "box";
    auto box = r->mesh();
    ASSERT_TRUE(box);
    EXPECT_EQ(r->mesh(), box);  // not rebuilt while unchanged
    // The field is written directly, with no setter to announce it, so mesh() has to notice the
    // change by itself. Holding on to box keeps the old mesh alive, so the new one cannot turn up
    // at the same address and look unchanged.
    r->shape.size = {2, 2, 2};
    EXPECT_NE(r->mesh(), box);
    EXPECT_FLOAT_EQ(r->mesh()->bounds().max.x, 1);
    auto own = std::make_shared<Mesh>();
    r->setMesh(own);
    EXPECT_EQ(r->mesh(), own);
    // Null takes the code's mesh away and brings back the one built from the shape, a box of 12
    // triangles.
    r->setMesh(nullptr);
    EXPECT_EQ(r->mesh()->triangleCount(), 12);
}

// Props of one kind at many sizes draw one unit mesh, scaled: the scaled unit mesh must be the
// shape at its own size, vertex for vertex; shapes with no unit form keep their own mesh.
TEST_F(RenderComponents, ShapesOfOneKindDrawOneUnitMeshScaledToTheirSize) {
    struct Case {
        Shape a, b;
    };
    auto shape = [](const char* kind, Vec3 size, float radius, float height) {
        Shape s;
        s.kind = kind;
        s.size = size;
        s.radius = radius;
        s.height = height;
        // The same for both shapes of a pair: a different number of segments means different
        // triangles, which no scaling could make equal.
        s.segments = 7;
        return s;
    };
    const Case cases[] = {
        {shape("box", {0.3f, 2, 5}, 0, 0), shape("box", {4, 0.1f, 1}, 0, 0)},
        {shape("wedge", {2, 1, 6}, 0, 0), shape("wedge", {1, 3, 2}, 0, 0)},
        {shape("plane", {8, 0, 3}, 0, 0), shape("plane", {1, 5, 1}, 0, 0)},
        {shape("cylinder", {}, 0.2f, 1.8f), shape("cylinder", {}, 1.3f, 0.4f)},
        {shape("sphere", {}, 0.85f, 0), shape("sphere", {}, 2.5f, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.kind);
        auto* ra = w.createObject("a")->addComponent<MeshRenderer>();
        auto* rb = w.createObject("b")->addComponent<MeshRenderer>();
        ra->shape = c.a;
        rb->shape = c.b;
        Vec3 sa, sb;
        // drawMesh() returns the mesh to draw and writes the scale to draw it with into its
        // argument. Comparing the returned pointers shows that both renderers share one object
        // rather than equal copies.
        const auto ma = ra->drawMesh(sa);
        const auto mb = rb->drawMesh(sb);
        ASSERT_TRUE(ma);
        EXPECT_EQ(ma, mb);
        const auto own = buildShapeMesh(c.a);
        ASSERT_EQ(ma->vertices().size(), own->vertices().size());
        ASSERT_EQ(ma->triangles(), own->triangles());
        for (std::size_t i = 0; i < own->vertices().size(); ++i) {
            const Vec3 v = ma->vertices()[i] * sa, o = own->vertices()[i];
            ASSERT_NEAR(glm::length(v - o), 0, 1e-5f) << i;
            ASSERT_EQ(ma->uvs()[i], own->uvs()[i]);
            // The normal turned by the scale's inverse transpose is the sized face's normal
            // (but on the slivers at a sphere's poles, which have no area to light).
            const std::size_t t = i / 3 * 3;
            const Vec3 e1 = own->vertices()[t + 1] - own->vertices()[t], e2 = own->vertices()[t + 2] - own->vertices()[t];
            // The length of the cross product is twice the triangle's area; near zero it gives no
            // direction to compare against.
            if (glm::length(glm::cross(e1, e2)) < 1e-6f) continue;
            // For a scale along the axes the inverse transpose is one over each factor, so
            // dividing by the scale and normalizing is enough. Multiplying would tilt the sloping
            // faces the wrong way.
            const Vec3 n = glm::normalize(ma->normals()[i] / sa);
            ASSERT_NEAR(glm::dot(n, own->normals()[i]), 1, 1e-5f) << i;
        }
    }
    // A capsule's caps do not scale, a box of no width has no unit form: each draws its own mesh.
    auto* capsule = w.createObject("c")->addComponent<MeshRenderer>();
    capsule->shape = shape("capsule", {}, 0.3f, 2);
    auto* flat = w.createObject("f")->addComponent<MeshRenderer>();
    flat->shape = shape("box", {0, 1, 1}, 0, 0);
    for (MeshRenderer* r : {capsule, flat}) {
        Vec3 s;
        // The scale must be written as 1 as well, since the caller applies it whichever mesh it
        // gets.
        EXPECT_EQ(r->drawMesh(s), r->mesh());
        EXPECT_EQ(s, Vec3(1));
    }
    // A mesh from code is drawn as it is.
    auto own = std::make_shared<Mesh>();
    capsule->setMesh(own);
    Vec3 s;
    EXPECT_EQ(capsule->drawMesh(s), own);
}

// Each lit state has a program: two states share one exactly when they compile to the same
// source (an unlit surface ignores shadows and point lights), and every index fits the table.
TEST(RenderShaders, LitStatesShareAProgramOnlyWhenTheyCompileTheSame) {
    std::map<int, std::string> sourceOf;
    for (const gl::LitVariant& v : gl::everyLitVariant()) {
        const int i = gl::litVariantIndex(v);
        ASSERT_GE(i, 0);
        ASSERT_LT(i, gl::kLitVariantCount);
        const std::string defines = gl::litDefines(v);
        // emplace() keeps the first text stored for an index and returns that entry, so a later
        // state with the same index is compared with the earlier one.
        auto [it, fresh] = sourceOf.emplace(i, defines);
        EXPECT_EQ(it->second, defines) << i;
    }
    // The other direction: if two indices had the same source, the set would come out smaller than
    // the map.
    std::set<std::string> distinct;
    for (const auto& [i, d] : sourceOf) distinct.insert(d);
    EXPECT_EQ(distinct.size(), sourceOf.size());
    // The warm-up's list is of states the game draws with, each once.
    const auto common = gl::commonLitVariants(true);
    std::set<int> indices;
    for (const auto& v : common) indices.insert(gl::litVariantIndex(v));
    EXPECT_EQ(indices.size(), common.size());
}

// ---------------------------------------------------------------- renderer, batch, pictures

TEST_F(RenderComponents, HeadlessRendererDrawsAndRunsNothing) {
    Renderer& r = Renderer::install(w);
    EXPECT_TRUE(r.headless());
    int calls = 0;
    // The frames below run with a camera present, so a renderer that drew anything would call this
    // and raise the count.
    r.addOverlay([&](World&, Batch2D&) { ++calls; });
    w.createObject("cam")->addComponent<Camera>();
    run(0.1f);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(r.screenshot(std::filesystem::temp_directory_path() / "mt_headless_shot.png"));
    // Without a window there is still a size to report, so layout code has something to work with.
    EXPECT_EQ(r.width(), 1280);
    // Creating a texture still gives a handle other than 0, so loading code can run unchanged.
    EXPECT_NE(r.backend().createTexture(4, 4, TextureFormat::Alpha8, {}), 0u);
}

TEST(RenderBatch2D, QuadsKeepOrderAndSplitByTextureAndScissor) {
    Batch2D b;
    b.begin(100, 50);
    b.quad({0, 0, 10, 10}, Color::red());
    b.quad({10, 0, 10, 10}, Color::red());
    b.quad({20, 0, 10, 10}, Color::white(), 7);
    b.setScissor(Rect2D{0, 0, 50, 50});
    b.quad({30, 0, 10, 10}, Color::white(), 7);
    // Each quad is six vertices. The two plain quads join into one command of 12; texture 7 starts
    // a second command at vertex 12, and the scissor a third at 18, although its texture is the
    // same.
    ASSERT_EQ(b.commands().size(), 3u);
    EXPECT_EQ(b.commands()[0].count, 12);
    EXPECT_EQ(b.commands()[1].texture, 7u);
    EXPECT_EQ(b.commands()[2].first, 18);
    EXPECT_TRUE(b.commands()[2].scissor.has_value());
    EXPECT_EQ(b.quadCount(), 4);
    EXPECT_EQ(b.vertices()[18].position, Vec2(30, 0));
    // A new frame starts empty and without the scissor left over from the last one.
    b.begin(100, 50);
    EXPECT_EQ(b.quadCount(), 0);
    EXPECT_FALSE(b.scissor());
}

TEST(RenderTextures, PngRoundTripAndResourceNamesStayInTheirFolder) {
    const auto dir = std::filesystem::temp_directory_path() / "mt_render_textures";
    std::filesystem::create_directories(dir / "ui");
    Texture t(3, 2, Color::white());
    // The marks sit in opposite corners of a picture that is not square, so flipped or swapped
    // axes would show.
    t.setPixel(0, 0, Color::red());
    t.setPixel(2, 1, {0, 0, 1, 1});
    ASSERT_TRUE(writePng(dir / "ui" / "icon.png", t.width(), t.height(), t.pixels()));
    std::string error;
    auto back = Texture::loadResource(dir, "ui/icon", &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width(), 3);
    EXPECT_EQ(back->pixel(0, 0), Color::red());
    EXPECT_EQ(back->pixel(2, 1), Color(0, 0, 1, 1));
    // The base folder here is ui itself, so "../ui/icon" leads back to a picture that does exist.
    // It must be refused for its form, not because nothing was found.
    for (const char* bad : {"../ui/icon", "ui/../../etc/passwd", "/etc/passwd", "..\\ui\\icon", ""}) {
        EXPECT_FALSE(Texture::loadResource(dir / "ui", bad, &error)) << bad;
    }
    EXPECT_FALSE(Texture::loadResource(dir, "ui/missing", &error));
    EXPECT_FALSE(error.empty());
    auto loader = textureLoader(dir);
    // The loader hands back an untyped pointer; the cast is right only because this loader makes
    // textures.
    auto scenePicture = std::static_pointer_cast<Texture>(loader("ui/icon"));
    ASSERT_TRUE(scenePicture);
    EXPECT_TRUE(scenePicture->drawnOnly());  // a scene's picture: the renderer's copy is kept
    EXPECT_FALSE(back->drawnOnly());
    EXPECT_FALSE(loader("../icon"));
    std::filesystem::remove_all(dir);
}

TEST(RenderTextures, AFolderIsReadWholeByResourceNameAndLeavesOutWhatIsNoPicture) {
    const auto dir = std::filesystem::temp_directory_path() / "mt_render_texture_folder";
    // The number of pictures is checked exactly, so leftovers from an earlier run have to go.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "textures" / "more");
    Texture t(4, 4, Color::white());
    t.setPixel(1, 2, Color::red());
    ASSERT_TRUE(writePng(dir / "textures" / "sand.png", t.width(), t.height(), t.pixels()));
    // A good picture one folder further down; the expected count of 1 shows that subfolders are
    // not searched.
    ASSERT_TRUE(writePng(dir / "textures" / "more" / "deep.png", t.width(), t.height(), t.pixels()));
    // The right ending with the wrong content: it is left out and does not make the whole folder
    // fail.
    std::ofstream(dir / "textures" / "broken.png") << "not a picture";
    std::ofstream(dir / "textures" / "notes.txt") << "not a picture either";
    const auto pictures = loadTextureFolder(dir, "textures");
    ASSERT_EQ(pictures.size(), 1u);
    ASSERT_TRUE(pictures.count("textures/sand"));
    // The same picture the resource loader reads under that name.
    const auto& sand = *pictures.at("textures/sand");
    const auto read = textureLoader(dir)("textures/sand");
    ASSERT_TRUE(read);
    EXPECT_EQ(sand.pixels(), static_cast<const Texture*>(read.get())->pixels());
    EXPECT_EQ(sand.pixel(1, 2), Color::red());
    EXPECT_TRUE(sand.drawnOnly());
    // A missing folder and a path leading outside both give an empty result.
    for (const char* folder : {"none", "../textures", "/etc", ""}) EXPECT_TRUE(loadTextureFolder(dir, folder).empty()) << folder;
    std::filesystem::remove_all(dir);
}

// Once its pixels are let go of, a picture keeps its size; reads give clear, a single pixel
// written is ignored, a whole picture given makes it whole again.
TEST(RenderTextures, APictureWithoutItsPixelsReadsClearUntilGivenAWholeOne) {
    Texture t(2, 2, Color::red());
    const unsigned before = t.version();
    t.releasePixels();
    EXPECT_FALSE(t.hasPixels());
    EXPECT_EQ(t.width(), 2);
    EXPECT_EQ(t.pixel(1, 1), Color::clear());
    t.setPixel(1, 1, Color::white());
    // An ignored write must not look like a change, or whoever compares versions would take up a
    // picture that has no pixels.
    EXPECT_EQ(t.version(), before);
    // One opaque blue pixel, four bytes; the picture takes on the new size along with it.
    t.setPixels(1, 1, std::vector<std::uint8_t>{0, 0, 255, 255});
    EXPECT_EQ(t.pixel(0, 0), Color(0, 0, 1, 1));
}
