// Skid marks on the proving ground: the bike's wheels get their emitters from the level's marks,
// and a hard slide leaves a strip behind the rear wheel.
#include "bike/police_lights.h"
#include "bike/skidmarks.h"
#include "bike_world.h"
#include "engine/render/mesh.h"

using namespace mt;
using namespace mt::biketest;

namespace {

void drive(World& world, const char* json) {
    std::string error;
    auto script = InputScript::parse(json, error);
    ASSERT_TRUE(script) << error;
    world.service<InputService>()->play(std::move(*script));
}

TEST_F(ProvingGround, AHardSlideLeavesAStripBehindTheRearWheel) {
    auto* marks = world.findObjectOfType<Skidmarks>();
    ASSERT_NE(marks, nullptr);
    drive(world, R"({"events": [
        {"t": 0.5, "key": "up", "down": true},
        {"t": 5.0, "key": "up", "down": false},
        {"t": 5.0, "key": "space", "down": true},
        {"t": 5.0, "key": "right", "down": true},
        {"t": 5.5, "key": "right", "down": false},
        {"t": 6.6, "key": "space", "down": false}]})");
    frames(2);
    for (int i = 0; i < 2; ++i) ASSERT_NE(wheel(i).gameObject().getComponent<WheelSkidmarks>(), nullptr) << i;
    seconds(4.5);
    EXPECT_EQ(marks->numMarks, 0) << "riding straight leaves nothing";
    seconds(3.5);
    // The handbrake and a flick of the bars slide the bike across its tyres: a strip of sections
    // on the road, lifted just off it, drawn as quads in the mesh.
    EXPECT_GE(marks->numMarks, 20);
    EXPECT_GT(marks->mesh()->vertexCount(), 4 * 10);
    for (int i = 0; i < marks->numMarks; ++i) {
        const auto& s = marks->skidmarks[static_cast<std::size_t>(i)];
        EXPECT_NEAR(s.pos.y, 0.02f, 0.01f) << i;
        EXPECT_GT(s.intensity, 0.2f) << i;
    }
    // Strips end when the slide does: nothing is open once the bike rolls on.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(wheel(i).gameObject().getComponent<WheelSkidmarks>()->lastSkidmark, -1);
}

}  // namespace

namespace {

TEST_F(ProvingGround, EOnTheBikeFlashesThePoliceLightsWithTheSirenAndEAgainStopsThem) {
    auto* lights = bike->gameObject().getComponent<PoliceLights>();
    ASSERT_NE(lights, nullptr);
    ASSERT_EQ(lights->RedLights.size(), 1u);
    ASSERT_EQ(lights->BlueLights.size(), 1u);
    Light* red = lights->RedLights[0].get();
    Light* blue = lights->BlueLights[0].get();
    AudioSource* siren = lights->policeAudioSource.get();
    ASSERT_TRUE(red && blue && siren);
    frames(30);
    EXPECT_FALSE(lights->activeLight);  // the bike starts with them off
    EXPECT_FALSE(red->enabled());
    EXPECT_TRUE(siren->mute);
    drive(world, R"({"events": [{"t": 0.6, "key": "e", "down": true}, {"t": 0.65, "key": "e", "down": false},
                                {"t": 2.0, "key": "e", "down": true}, {"t": 2.05, "key": "e", "down": false}]})");
    bool sawRed = false, sawBlue = false;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        sawRed = sawRed || red->enabled();
        sawBlue = sawBlue || blue->enabled();
    }
    EXPECT_TRUE(lights->activeLight);
    EXPECT_TRUE(sawRed && sawBlue);
    EXPECT_TRUE(siren->isPlaying());
    EXPECT_FALSE(siren->mute);
    EXPECT_EQ(siren->clip.name, "siren");
    seconds(1.5f);
    EXPECT_FALSE(lights->activeLight);
    EXPECT_FALSE(red->enabled() || blue->enabled());
    EXPECT_TRUE(siren->mute);
}

}  // namespace
