// The skid-mark ring and the mesh it builds; the emitter's slip threshold on a real wheel.
#include <gtest/gtest.h>

#include <cmath>

#include "bike/skidmarks.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_types.h"

using namespace mt;

namespace {

class Marks : public ::testing::Test {
protected:
    void SetUp() override {
        registerRenderTypes();
        registerPhysicsTypes();
        registerSkidmarkTypes();
        w.log().setEcho(false);
        World::setCurrent(&w);
        marks = w.createObject("Skidmarks")->addComponent<Skidmarks>();
    }
    void TearDown() override { World::setCurrent(nullptr); }

    const Mesh& mesh() { return *marks->mesh(); }
    int segments() { return mesh().vertexCount() / 4; }
    // A straight strip of n sections one metre apart along +z, on flat ground.
    void strip(int n, float intensity = 0.5f) {
        int last = -1;
        for (int i = 0; i < n; ++i) last = marks->AddSkidMark({0, 0, static_cast<float>(i)}, {0, 1, 0}, intensity, last);
    }

    World w;
    Skidmarks* marks = nullptr;
};

TEST_F(Marks, TheFirstSectionBeginsAStripWithoutEdgesAndDrawsNothing) {
    EXPECT_EQ(marks->skidmarks.size(), 1024u);
    EXPECT_EQ(marks->AddSkidMark({1, 2, 3}, {0, 1, 0}, 0.5f, -1), 0);
    const auto& s = marks->skidmarks[0];
    EXPECT_EQ(s.pos, Vec3(1, 2.02f, 3));  // lifted along the normal
    EXPECT_EQ(s.posl, Vec3(0));
    EXPECT_EQ(s.posr, Vec3(0));
    EXPECT_EQ(s.lastIndex, -1);
    EXPECT_TRUE(marks->updated);
    w.frame(0.02f);
    EXPECT_FALSE(marks->updated);
    EXPECT_EQ(mesh().vertexCount(), 0);
    EXPECT_EQ(mesh().triangleCount(), 0);
}

TEST_F(Marks, AStripOfThreeSectionsHasAFlatFirstQuadAndAFullWidthSecond) {
    strip(3, 0.5f);
    EXPECT_EQ(marks->numMarks, 3);
    w.frame(0.02f);
    ASSERT_EQ(segments(), 2);
    ASSERT_EQ(mesh().triangleCount(), 4);
    const auto& v = mesh().vertices();
    // Segment 0 → 1: the first section took the second one's edges, so all four corners lie on
    // one line across the track.
    EXPECT_EQ(v[0], v[2]);
    EXPECT_EQ(v[1], v[3]);
    // Segment 1 → 2: a quad 0.275 wide and one metre long; left is −x when riding along +z.
    EXPECT_NEAR(glm::distance(v[6], v[7]), 0.275f, 1e-6f);
    EXPECT_NEAR(v[6].x, -0.1375f, 1e-6f);
    EXPECT_NEAR(v[6].z - v[4].z, 1.0f, 1e-6f);
    EXPECT_NEAR(v[4].y, 0.02f, 1e-6f);
    // Colours carry the intensity as alpha, black otherwise; the quads face up.
    for (const Color& c : mesh().colors()) EXPECT_EQ(c, Color(0, 0, 0, 0.5f));
    const auto& t = mesh().triangles();
    EXPECT_EQ(std::vector<int>(t.begin() + 6, t.end()), (std::vector<int>{4, 6, 5, 6, 7, 5}));
    Mesh copy = mesh();
    copy.recalculateNormals();
    EXPECT_GT(copy.normals()[6].y, 0.99f);
    EXPECT_EQ(mesh().uvs()[7], Vec2(1, 1));
    EXPECT_EQ(mesh().tangents()[6], Vec4(-1, 0, 0, 1));
}

TEST_F(Marks, AfterAFullRingTheOverwrittenSectionsNoLongerFormSegments) {
    strip(1030);
    EXPECT_EQ(marks->numMarks, 1030);
    // Mark 1029 lives in slot 1029 mod 1024 = 5.
    EXPECT_EQ(marks->skidmarks[5].lastIndex, 1028);
    w.frame(0.02f);
    // Sections 6 and 7 name 5 and 6 as their previous marks, neither above 1030 − 1024 = 6:
    // no segment. Sections 8 … 1029 do: 1022 of them.
    EXPECT_EQ(segments(), 1022);
    // No quad reaches back to marks 5 or 6 (at z = 5 and 6), whose slots hold newer marks now.
    for (const Vec3& v : mesh().vertices()) EXPECT_GT(v.z, 6.5f);
    // The walk goes slot by slot: the first segment drawn ends at mark 1024 (slot 0).
    EXPECT_NEAR(mesh().vertices()[2].z, 1024, 1e-3f);
}

TEST_F(Marks, IntensityIsClampedAtOneAndANegativeOneAddsNothing) {
    EXPECT_EQ(marks->AddSkidMark({0, 0, 0}, {0, 1, 0}, -0.1f, -1), -1);
    EXPECT_EQ(marks->numMarks, 0);
    EXPECT_FALSE(marks->updated);
    EXPECT_EQ(marks->AddSkidMark({0, 0, 0}, {0, 1, 0}, 3, -1), 0);
    EXPECT_EQ(marks->skidmarks[0].intensity, 1.0f);
}

TEST_F(Marks, AWheelSlidingOnTheSpotGivesAQuadWithoutWidthNotABrokenOne) {
    const int first = marks->AddSkidMark({1, 0, 1}, {0, 1, 0}, 0.5f, -1);
    const int second = marks->AddSkidMark({1, 0, 1}, {0, 1, 0}, 0.5f, first);
    marks->AddSkidMark({1, 0, 1}, {0, 1, 0}, 0.5f, second);
    w.frame(0.02f);
    ASSERT_EQ(segments(), 2);
    for (const Vec3& v : mesh().vertices()) EXPECT_EQ(v, Vec3(1, 0.02f, 1));
}

TEST_F(Marks, AFrameWithNothingNewLeavesTheMeshAlone) {
    strip(4);
    w.frame(0.02f);
    const unsigned built = mesh().version();
    w.frame(0.02f);
    w.frame(0.02f);
    EXPECT_EQ(mesh().version(), built);
    marks->AddSkidMark({0, 0, 9}, {0, 1, 0}, 0.5f, 3);
    w.frame(0.02f);
    EXPECT_NE(mesh().version(), built);
    EXPECT_EQ(segments(), 4);
}

TEST(MarksObject, IsMovedToTheOriginBeforeItsFirstFrameAndBringsAMesh) {
    registerRenderTypes();
    registerSkidmarkTypes();
    World w;
    w.log().setEcho(false);
    GameObject* o = w.createObject("Skidmarks");
    o->transform().setPosition({5, -2, 40});
    auto* marks = o->addComponent<Skidmarks>();
    ASSERT_NE(marks->mesh(), nullptr);
    auto* holder = o->getComponent<MeshRenderer>();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->mesh(), marks->mesh());
    EXPECT_EQ(holder->activeMaterial().shading, Shading::UnlitVertexColor);
    w.frame(0.02f);
    EXPECT_EQ(o->transform().position(), Vec3(0));
}

// A body resting on one physics wheel on a plane, slid sideways at a chosen speed.
class Emitter : public ::testing::Test {
protected:
    void SetUp() override {
        registerRenderTypes();
        registerPhysicsTypes();
        registerSkidmarkTypes();
        w.log().setEcho(false);
        World::setCurrent(&w);
        PhysicsWorld::install(w);
        GameObject* ground = w.createObject("Ground");
        ground->addComponent<BoxCollider>()->size = {100, 1, 100};
        ground->transform().setPosition({0, -0.5f, 0});
        GameObject* car = w.createObject("Car");
        car->transform().setPosition({0, 0.45f, 0});
        body = car->addComponent<Rigidbody>();
        body->mass = 100;
        body->useGravity = false;
        GameObject* hub = w.createObject("Wheel", &car->transform());
        wheel = hub->addComponent<WheelCollider>();
        wheel->radius = 0.3f;
        wheel->suspensionDistance = 0.2f;
    }
    void TearDown() override { World::setCurrent(nullptr); }

    World w;
    Rigidbody* body = nullptr;
    WheelCollider* wheel = nullptr;
};

TEST_F(Emitter, WithoutAMarksObjectTheWheelSaysSoOnceAndNeverMarks) {
    auto* emitter = wheel->gameObject().addComponent<WheelSkidmarks>();
    body->setVelocity({3, 0, 0});
    for (int i = 0; i < 5; ++i) w.frame(0.02f);
    EXPECT_EQ(w.log().count("No skidmarks object found. Skidmarks will not be drawn"), 1);
    EXPECT_EQ(emitter->lastSkidmark, -1);
}

TEST_F(Emitter, TheMarksObjectGivesEveryWheelAnEmitterThatMarksAboveTheThreshold) {
    auto* marks = w.createObject("Skidmarks")->addComponent<Skidmarks>();
    w.frame(0.02f);  // the late update attaches the emitters
    auto* emitter = wheel->gameObject().getComponent<WheelSkidmarks>();
    ASSERT_NE(emitter, nullptr);
    w.frame(0.02f);  // its start finds the marks, the wheel and the car
    EXPECT_EQ(emitter->skidmarks.get(), marks);
    EXPECT_EQ(emitter->wheel_col.get(), wheel);
    EXPECT_EQ(emitter->skidCaller.get(), &body->gameObject());

    // A hard slide across the tyre marks every step; rolling straight on ends the strip.
    for (int i = 0; i < 5; ++i) {
        body->setVelocity({3, 0, 0});
        w.frame(0.02f);
    }
    EXPECT_GE(marks->numMarks, 4);
    ASSERT_NE(emitter->lastSkidmark, -1);
    const auto& s = marks->skidmarks[static_cast<std::size_t>(emitter->lastSkidmark)];
    EXPECT_GT(s.intensity, 0.2f);
    EXPECT_NEAR(s.pos.y, 0.02f, 0.01f);  // on the ground, lifted off it
    for (int i = 0; i < 3; ++i) {
        body->setVelocity({0, 0, 3});
        w.frame(0.02f);
    }
    EXPECT_EQ(emitter->lastSkidmark, -1);
}

TEST_F(Marks, TheEmitterMarksOnlyAboveItsSlipAndEndsTheStripBelowIt) {
    auto* emitter = w.createObject("Wheel")->addComponent<WheelSkidmarks>();
    emitter->skidmarks = marks;
    struct Case {
        float slip;
        int lastSkidmark;   // after the step
        float intensity;    // of the section added, when one is
    };
    // Signs do not matter: the slide's size does.
    const Case cases[] = {{0.5f, 0, 0.25f}, {-3.0f, 1, 1.0f}, {0.4f, -1, 0}, {0.45f, 2, 0.225f}};
    WheelHit hit;
    hit.point = {0, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slip);
        hit.sidewaysSlip = c.slip;
        hit.point.z += 1;
        const int previous = emitter->lastSkidmark;
        emitter->emit(hit, {0, 0, 10}, 0.02f);
        EXPECT_EQ(emitter->lastSkidmark, c.lastSkidmark);
        if (c.lastSkidmark < 0) continue;
        const auto& s = marks->skidmarks[static_cast<std::size_t>(c.lastSkidmark)];
        EXPECT_FLOAT_EQ(s.intensity, c.intensity);
        EXPECT_EQ(s.lastIndex, previous);  // the strip goes on from the wheel's last section
        EXPECT_NEAR(s.pos.z, hit.point.z + 0.4f, 1e-5f);  // 10 m/s × 2 steps of 0.02 s ahead
    }
    EXPECT_EQ(marks->numMarks, 3);
}

}  // namespace
