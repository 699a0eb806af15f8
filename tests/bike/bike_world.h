// A headless world on the proving ground with the bike of the game's own prefab, driven by the
// game's input scripts: the same services a headless run has, nothing drawn or heard.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bike/bike_camera.h"
#include "bike/bike_control.h"
#include "bike/rider_types.h"
#include "common/pref_keys.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/audio/synth.h"
#include "engine/core/core.h"
#include "engine/input/input_script.h"
#include "engine/input/input_service.h"
#include "engine/physics/physics.h"
#include "engine/platform/prefs_store.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/scene/resource_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_types.h"

namespace mt::biketest {

inline std::string sourceDir() {
    const char* env = std::getenv("MT_SOURCE_DIR");
    return env ? env : MT_SOURCE_DIR;
}
inline std::string contentDir() { return sourceDir() + "/content"; }

// Synthesising the clips takes a while; every world of the run shares the same ones.
inline const std::vector<std::shared_ptr<AudioClip>>& sharedClips() {
    static const std::vector<std::shared_ptr<AudioClip>> clips = [] {
        std::vector<std::shared_ptr<AudioClip>> out;
        for (auto& c : synthesizeAllClips()) out.push_back(std::make_shared<AudioClip>(toAudioClip(std::move(c))));
        return out;
    }();
    return clips;
}

// Builds the services of a headless run around a world.
inline void installHeadless(World& world, const std::string& content) {
    registerBikeTypes();
    // The proving ground is also played: it carries the rider, the chase camera and the gameplay
    // canvas.
    registerUiTypes();
    registerBikeCameraTypes();
    registerRiderTypes();
    world.log().setEcho(false);
    auto& prefs = world.addService<PrefsStore>(world, "");
    prefs.setString(prefkey::soundStatus, prefkey::on);
    world.addService<InputService>();
    auto& audio = world.addService<AudioService>(std::make_unique<SilentAudioBackend>());
    for (auto& c : sharedClips()) audio.addClip(c);
    PhysicsWorld::install(world);
    SceneManager::install(world, content);
    world.service<ResourceStore>()->registerLoader(
        AudioClip::kResourceType, [&audio](const std::string& name) -> std::shared_ptr<void> { return audio.findClip(name); });
}

class ProvingGround : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override {
        installHeadless(world, contentDir());
        loadScene();
    }

    // Loads the proving ground afresh (again, for a second ride in the same world).
    void loadScene() {
        ASSERT_TRUE(world.service<SceneManager>()->loadNow("proving_ground")) << lastLog();
        bike = world.find("Bike")->getComponent<BikeControl>();
        ASSERT_NE(bike, nullptr);
        // The bike alone: the scene rides by the on-screen controls, these tests by the keyboard
        // axes (no UI events run here), and the rider is left out, whose crash probe would throw
        // it off on a hard landing and write the bike's crash flag.
        bike->controlMode = ControlMode::simple;
        world.find("Bike/Rider")->setActive(false);
        body = bike->myRigidbody.get();
        ASSERT_NE(body, nullptr);
    }

    std::string lastLog() { return world.log().lines().empty() ? "" : world.log().lines().back(); }

    // Plays one of content/replays/<name>.json from now on.
    void play(const std::string& name) {
        std::string error;
        auto script = InputScript::load(contentDir() + "/replays/" + name + ".json", error);
        ASSERT_TRUE(script) << error;
        world.service<InputService>()->play(std::move(*script));
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kFrame);
    }
    void seconds(float s) { frames(static_cast<int>(std::lround(s / kFrame))); }
    // Runs frames until `done` holds or `limit` seconds have passed; the seconds it took, or -1.
    float runUntil(const std::function<bool()>& done, float limit) {
        const double start = world.time().time;
        for (int i = 0; i < static_cast<int>(limit / kFrame); ++i) {
            world.frame(kFrame);
            if (done()) return static_cast<float>(world.time().time - start);
        }
        return -1;
    }

    // Runs stages of the bike by hand as if inside a physics step (dt is the fixed step).
    template <class F>
    void inStep(F&& f) {
        world.time().inFixedStep = true;
        f();
        world.time().inFixedStep = false;
    }

    // Lets game time pass without the bike's own frame tasks and steps, to test its clocks.
    void idle(float s) {
        bike->setEnabled(false);
        seconds(s);
        bike->setEnabled(true);
    }

    Vec3 position() const { return bike->transform().position(); }
    // The body's up axis within 45 degrees of world up.
    bool upright() const { return glm::dot(bike->transform().up(), Vec3(0, 1, 0)) > std::cos(45 * kDeg2Rad); }
    WheelCollider& wheel(int i) const { return *bike->wheels[i].collider; }
    // Puts the bike, at rest, somewhere else on the ground (before any step has moved it).
    void moveBikeTo(const Vec3& p) {
        bike->transform().setPosition(p);
        body->setVelocity({0, 0, 0});
        body->setAngularVelocity({0, 0, 0});
    }

    World world;
    CurrentWorld current{world};
    BikeControl* bike = nullptr;
    Rigidbody* body = nullptr;
};

}  // namespace mt::biketest
