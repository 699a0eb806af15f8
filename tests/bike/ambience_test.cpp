// The scene ambience: the darkening stretch, the police lights' rhythm and siren, RearLookAt.
#include <gtest/gtest.h>

#include "bike/atmo_xfade.h"
#include "bike/police_lights.h"
#include "bike/rear_look_at.h"
#include "engine/audio/audio_source.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_types.h"

using namespace mt;

namespace {

constexpr float kFrame = 1.0f / 60;

class Ambience : public ::testing::Test {
protected:
    void SetUp() override {
        registerRenderTypes();
        registerPhysicsTypes();
        registerPoliceLights();
        w.log().setEcho(false);
        World::setCurrent(&w);
    }
    void TearDown() override { World::setCurrent(nullptr); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) w.frame(kFrame);
    }

    World w;
};

// A stretch with a sky, a sun and fog, and a collider that may enter it.
class Stretch : public Ambience {
protected:
    void SetUp() override {
        Ambience::SetUp();
        sky = Material::sky();
        sun = w.createObject("Sun")->addComponent<Light>();
        sun->type = LightType::Directional;
        sun->intensity = 0.85f;
        fade = w.createObject("Tunnel")->addComponent<AtmoXfade>();
        fade->skyMat = sky;
        fade->dirLight = sun;
        rider = w.createObject("Rider")->addComponent<BoxCollider>();
        rider->sharedMaterial.name = "Player";
        RenderSettings::of(w).fogDensity = 0.004f;
        frames(1);
    }
    RenderSettings& rs() { return RenderSettings::of(w); }

    std::shared_ptr<Material> sky;
    Light* sun = nullptr;
    AtmoXfade* fade = nullptr;
    BoxCollider* rider = nullptr;
};

TEST_F(Stretch, BeforeTheFirstFrameTheBrightLookIsSetAndFogSwitchedOn) {
    EXPECT_EQ(sky->getColor("_Tint"), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(sun->color, Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(sun->intensity, 0.85f);  // intensity and density keep the scene's values
    EXPECT_TRUE(rs().fog);
    EXPECT_EQ(rs().fogColor, Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(fade->curIntensity, 0.85f);
}

TEST_F(Stretch, OnlyAColliderOfThePlayerMaterialStartsAFade) {
    BoxCollider* other = w.createObject("Crate")->addComponent<BoxCollider>();
    for (const char* name : {"", "player", "Rider"}) {
        SCOPED_TRACE(name);
        other->sharedMaterial.name = name;
        fade->onTriggerEnter(*other);
        EXPECT_EQ(fade->fadeState, AtmoXfade::FadeState::FadeBright);
        EXPECT_EQ(w.runningRoutines(), 0u);
    }
    fade->onTriggerEnter(*rider);
    EXPECT_EQ(fade->fadeState, AtmoXfade::FadeState::FadeDark);
    EXPECT_EQ(w.runningRoutines(), 1u);
}

TEST_F(Stretch, FortySecondsInsideOfEightyMakeTheFactorAboutAHalf) {
    fade->onTriggerEnter(*rider);
    frames(40 * 60 - 1);
    // Each step moves a value the factor t of the way to its target, starting from where it is:
    // put the tint and the sun back to bright and the next step shows t.
    sky->setColor("_Tint", Color(1, 1, 1, 1));
    sun->intensity = 0.85f;
    frames(1);
    EXPECT_NEAR(1 - sky->getColor("_Tint").r, 0.5f, 0.001f);
    EXPECT_EQ(w.runningRoutines(), 1u);
}

TEST_F(Stretch, TheFadesReachTheirTargetsWithinFadeTimeThenEnd) {
    fade->fadeTime = 2;
    fade->onTriggerEnter(*rider);
    frames(2 * 60 + 2);
    EXPECT_NEAR(sky->getColor("_Tint").r, 0, 1e-6f);
    EXPECT_NEAR(sun->color.g, 0, 1e-6f);
    EXPECT_FLOAT_EQ(sun->intensity, 0.2f);
    EXPECT_NEAR(rs().fogDensity, 0.02f, 1e-6f);
    EXPECT_NEAR(rs().fogColor.b, 0, 1e-6f);
    EXPECT_EQ(w.runningRoutines(), 0u);

    fade->onTriggerExit(*rider);
    frames(2 * 60 + 2);
    EXPECT_NEAR(sky->getColor("_Tint").r, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(sun->intensity, 0.85f);
    EXPECT_NEAR(rs().fogDensity, 0.004f, 1e-6f);
    EXPECT_EQ(w.runningRoutines(), 0u);
}

TEST_F(Stretch, EnteringAndLeavingInOneFrameLeavesOnlyTheBrighteningRunning) {
    fade->fadeTime = 2;
    fade->onTriggerEnter(*rider);
    frames(30);  // half way into the dark
    const float tint = sky->getColor("_Tint").r;
    fade->onTriggerEnter(*rider);
    fade->onTriggerExit(*rider);
    EXPECT_EQ(w.runningRoutines(), 3u);  // both darkenings and the brightening
    frames(1);
    EXPECT_EQ(w.runningRoutines(), 1u);
    EXPECT_EQ(fade->fadeState, AtmoXfade::FadeState::FadeBright);
    frames(60);
    EXPECT_GT(sky->getColor("_Tint").r, tint);
}

TEST_F(Stretch, TwoEntriesFadeFasterThanOne) {
    fade->onTriggerEnter(*rider);
    frames(120);
    const float once = sky->getColor("_Tint").r;
    fade->onTriggerExit(*rider);
    frames(60 * 80 + 2);
    ASSERT_NEAR(sky->getColor("_Tint").r, 0.5f, 1e-6f);
    fade->onTriggerEnter(*rider);
    fade->onTriggerEnter(*rider);
    frames(120);
    EXPECT_LT(sky->getColor("_Tint").r, once);
}

TEST_F(Stretch, WithoutRenderFogTheFogIsSwitchedOffAndLeftAlone) {
    AtmoXfade* plain = w.createObject("Forest")->addComponent<AtmoXfade>();
    plain->useRenderFog = false;
    plain->skyMat = sky;
    plain->dirLight = sun;
    rs().fogColor = Color(0.3f, 0.4f, 0.5f, 1);
    rs().fogDensity = 0.01f;
    frames(1);
    EXPECT_FALSE(rs().fog);
    plain->onTriggerEnter(*rider);
    frames(120);
    EXPECT_LT(sun->intensity, 0.85f);  // the rest fades
    EXPECT_EQ(rs().fogColor, Color(0.3f, 0.4f, 0.5f, 1));
    EXPECT_EQ(rs().fogDensity, 0.01f);
    EXPECT_FALSE(rs().fog);
}

TEST_F(Ambience, WithSceneLightingTheStretchHandsBackTheScenesOwnDaylight) {
    RenderSettings& rs = RenderSettings::of(w);
    rs.skybox->setColor("_Tint", Color(0.6f, 0.6f, 0.62f, 1));
    rs.fogColor = Color(0.74f, 0.83f, 0.9f, 1);
    rs.fogDensity = 0.006f;
    Light* sun = w.createObject("Sun")->addComponent<Light>();
    sun->type = LightType::Directional;
    sun->color = Color(1, 0.96f, 0.88f, 1);
    sun->intensity = 1.1f;
    auto* fade = w.createObject("Tunnel")->addComponent<AtmoXfade>();
    fade->sceneLighting = true;
    fade->fadeTime = 1;
    frames(1);
    EXPECT_EQ(fade->dirLight.get(), sun);
    EXPECT_EQ(fade->skyMat, rs.skybox);
    EXPECT_EQ(sun->color, Color(1, 0.96f, 0.88f, 1));  // nothing changed at the start
    fade->FadeDark();
    frames(70);
    EXPECT_FLOAT_EQ(sun->intensity, 0.2f);
    fade->FadeBright();
    frames(70);
    EXPECT_EQ(rs.skybox->getColor("_Tint"), Color(0.6f, 0.6f, 0.62f, 1));
    EXPECT_EQ(sun->color, Color(1, 0.96f, 0.88f, 1));
    EXPECT_FLOAT_EQ(sun->intensity, 1.1f);
    EXPECT_EQ(rs.fogColor, Color(0.74f, 0.83f, 0.9f, 1));
    EXPECT_FLOAT_EQ(rs.fogDensity, 0.006f);
}

// Police lights with one red and one blue lamp, each with a glowing shape, and a siren.
class Police : public Ambience {
protected:
    void SetUp() override {
        Ambience::SetUp();
        GameObject* bike = w.createObject("Bike");
        red = lamp("Red");
        blue = lamp("Blue");
        siren = w.createObject("Siren")->addComponent<AudioSource>();
        siren->playOnAwake = false;
        siren->loop = true;
        w.beginCreation();
        lights = bike->addComponent<PoliceLights>();
        lights->RedLights = {red};
        lights->BlueLights = {blue};
        lights->policeAudioSource = siren;
        w.endCreation();
    }
    Light* lamp(const char* name) {
        GameObject* o = w.createObject(name);
        o->addComponent<MeshRenderer>();
        return o->addComponent<Light>();
    }
    // One letter a frame: R red, B blue, - dark.
    std::string pattern(int n, float dt) {
        std::string out;
        for (int i = 0; i < n; ++i) {
            w.frame(dt);
            const bool r = red->enabled(), b = blue->enabled();
            EXPECT_EQ(r, red->gameObject().getComponent<MeshRenderer>()->enabled());
            out += r && b ? '?' : r ? 'R' : b ? 'B' : '-';
        }
        return out;
    }

    Light* red = nullptr;
    Light* blue = nullptr;
    AudioSource* siren = nullptr;
    PoliceLights* lights = nullptr;
};

TEST_F(Police, TwelveStepsAtTwentyAndTenStepsASecond) {
    // One frame per step at 20 steps a second: red, dark, red, dark, blue, dark, blue, then dark
    // through step 12, and round again. The first frame already enters step 1.
    EXPECT_EQ(pattern(24, 0.05f), "R-R-B-B-----R-R-B-B-----");
    EXPECT_EQ(lights->lightNum, 12);
    // At 10 a step lasts 0.1 s: two frames of 0.05 s each.
    lights->time = 10;
    // Step 12 had only just begun: it lasts one more frame.
    EXPECT_EQ(pattern(24, 0.05f), "-RR--RR--BB--BB---------");
}

TEST_F(Police, TheSirenPlaysWhileActiveAndIsMutedWhenSwitchedOff) {
    siren->clip = Res<AudioClip>{"siren", std::make_shared<AudioClip>()};
    frames(1);
    EXPECT_TRUE(siren->isPlaying());
    EXPECT_FALSE(siren->mute);
    // Switched off in the middle of a red step: dark and muted in that very frame.
    lights->timer = 0.5f;
    lights->lightNum = 1;
    frames(1);
    ASSERT_TRUE(red->enabled());
    lights->activeLight = false;
    frames(1);
    EXPECT_FALSE(red->enabled());
    EXPECT_FALSE(blue->enabled());
    EXPECT_TRUE(siren->mute);
    EXPECT_EQ(lights->lightNum, 1);  // the rhythm waits where it was
    siren->stop();
    lights->activeLight = true;
    frames(1);
    EXPECT_FALSE(siren->mute);
    EXPECT_TRUE(siren->isPlaying());
}

TEST_F(Police, ASirenChosenFromTheListStartsWhenCreated) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "siren";
    GameObject* o = w.createObject("Car");
    w.beginCreation();
    auto* car = o->addComponent<PoliceLights>();
    car->policeAudioSource = siren;
    car->policeAudioClips = {Res<AudioClip>{"siren", clip}};
    w.endCreation();
    EXPECT_EQ(siren->clip.get(), clip.get());
    EXPECT_TRUE(siren->isPlaying());
}

TEST_F(Ambience, RearLookAtTurnsAwayFromItsTarget) {
    GameObject* parent = w.createObject("Car");
    parent->transform().setRotation(euler(0, 90, 0));
    Transform& mirror = w.createObject("Mirror", &parent->transform())->transform();
    Transform& target = w.createObject("Driver", &parent->transform())->transform();
    mirror.setLocalPosition({0, 1, 2});
    target.setLocalPosition({0, 1, 0});
    auto* look = mirror.gameObject().addComponent<RearLookAt>();
    look->target = &target;
    frames(1);
    // Along +z of the parent, away from the driver behind it.
    EXPECT_NEAR(glm::distance(mirror.localRotation() * Vec3(0, 0, 1), Vec3(0, 0, 1)), 0, 1e-5f);
    look->position = {2, 0, -2};
    frames(1);
    EXPECT_NEAR(glm::distance(mirror.localRotation() * Vec3(0, 0, 1), Vec3(1, 0, 0)), 0, 1e-5f);
}

}  // namespace
