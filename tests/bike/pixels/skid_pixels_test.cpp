// After a hard slide on the proving ground's road, the ground under the rear wheel's strip is
// drawn darker than the road beside it.
#include <gtest/gtest.h>

#include "bike/skidmarks.h"
#include "engine/render/render.h"
#include "tests/bike/bike_world.h"
#include "tests/render/gl_context.h"

using namespace mt;
using namespace mt::biketest;

namespace {

class SkidPixels : public ProvingGround {
protected:
    static void TearDownTestSuite() { test::releaseSharedGlBackend(); }
};

float luminance(const std::vector<std::uint8_t>& px, int width, int height, Vec3 viewport) {
    const int x = std::clamp(static_cast<int>(viewport.x * static_cast<float>(width)), 0, width - 1);
    const int y = std::clamp(static_cast<int>((1 - viewport.y) * static_cast<float>(height)), 0, height - 1);
    const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * width + x) * 4];
    return (0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]) / 255.0f;
}

TEST_F(SkidPixels, AfterAHardSlideTheGroundUnderTheRearWheelIsDarkerThanBesideIt) {
    std::string why;
    RenderBackend* gl = test::sharedGlBackend(&why);
    if (!gl) GTEST_SKIP() << "no OpenGL context here: " << why;
    std::string error;
    auto script = InputScript::parse(R"({"events": [
        {"t": 0.5, "key": "up", "down": true},
        {"t": 5.0, "key": "up", "down": false},
        {"t": 5.0, "key": "space", "down": true},
        {"t": 5.0, "key": "right", "down": true},
        {"t": 5.5, "key": "right", "down": false}]})", error);
    ASSERT_TRUE(script) << error;
    world.service<InputService>()->play(std::move(*script));
    seconds(5.0f);
    auto* rear = wheel(1).gameObject().getComponent<WheelSkidmarks>();
    ASSERT_NE(rear, nullptr);
    // A few sections into the rear wheel's slide.
    int sections = 0;
    ASSERT_GT(runUntil([&] { return rear->lastSkidmark != -1 && ++sections > 5; }, 1.5f), 0) << "the rear wheel slides";
    auto* marks = world.findObjectOfType<Skidmarks>();
    // The strip's latest section is where the rear tyre touches the road; the strip ends there, so
    // the point looked at lies halfway back to the section before, inside the strip, not on its edge.
    const auto& section = marks->skidmarks[static_cast<std::size_t>(rear->lastSkidmark % marks->maxMarks)];
    ASSERT_GE(section.lastIndex, 0);
    const auto& before = marks->skidmarks[static_cast<std::size_t>(section.lastIndex % marks->maxMarks)];
    const Vec3 under = (section.pos + before.pos) * 0.5f;
    const Vec3 across = glm::normalize(section.posl - section.posr);
    const Vec3 beside = under + across * 0.6f;

    // Looked at from above, with the bike and rider out of the picture.
    world.find("Bike")->setActive(false);
    for (Camera* c : world.findObjectsOfType<Camera>()) c->setEnabled(false);
    auto* cam = world.createObject("Above")->addComponent<Camera>();
    cam->gameObject().setTag("MainCamera");
    cam->transform().setPosition(under + Vec3(0, 3, 0));
    cam->transform().lookAt(under + Vec3(0, 0, 0.01f));
    world.frame(kFrame);

    Batch2D overlay;
    overlay.begin(gl->width(), gl->height());
    gl->drawFrame(world, overlay);
    std::vector<std::uint8_t> px;
    int width = 0, height = 0;
    ASSERT_TRUE(gl->readPixels(px, width, height));
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const Vec3 a = cam->worldToViewportPoint(under, aspect), b = cam->worldToViewportPoint(beside, aspect);
    ASSERT_GT(a.z, 0);
    ASSERT_GT(b.z, 0);
    const float mark = luminance(px, width, height, a), road = luminance(px, width, height, b);
    EXPECT_LT(mark, road - 0.1f) << "mark " << mark << ", road " << road;
    if (const char* dir = std::getenv("MT_RENDER_TEST_DUMP"))
        writePng(std::string(dir) + "/skid_from_above.png", width, height, px);
}

}  // namespace
