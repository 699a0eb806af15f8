// A headless world with the engine services a level needs (preferences in a file of its own,
// scripted input, device, a recording host, physics, the scene list of tests/game/data) and the
// small test level loaded from there: a controller, its panels and widgets, camera viewpoints,
// a stand-in bike with camera and rider, the race clock, a finish, forbidden water and a
// forbidden rock. The scene list holds "LevelSelection" but no "MainMenu".
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bike_stand_ins.h"
#include "engine/audio/audio_types.h"
#include "engine/core/core.h"
#include "engine/input/input_service.h"
#include "engine/physics/physics.h"
#include "engine/platform/device.h"
#include "engine/platform/host_backends.h"
#include "engine/platform/host_service.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/text.h"
#include "game/game_manager.h"
#include "game/game_types.h"
#include "host/admanager.h"
#include "host/host_types.h"
#include "tests/platform/temp_dir.h"

namespace gametest {

class LevelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerGameTypes();
        registerHostTypes();
        mt::registerPhysicsTypes();
        mt::registerAudioTypes();
        registerStandIns();
    }

    LevelTest() {
        world.log().setEcho(false);
        prefs = &world.addService<mt::PrefsStore>(world, dir / "prefs.db");
        input = &world.addService<mt::InputService>();
        device = &world.addService<mt::DeviceState>();
        host = &world.addService<mt::HostService>(std::make_unique<mt::RecordingHostBridge>());
        mt::PhysicsWorld::install(world);
        scenes = &mt::SceneManager::install(world, std::string(MT_SOURCE_DIR) + "/tests/game/data");
    }

    // Loads a level and runs its first frame.
    void loadLevel(const std::string& name = "level3") {
        ASSERT_TRUE(scenes->loadNow(name));
        frame();
    }
    void frame() { world.frame(1.0f / 60); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Escape goes down in one frame and up in the next.
    void pressBack() {
        input->feedKey(mt::Key::Escape, true);
        frame();
        input->feedKey(mt::Key::Escape, false);
        frame();
    }
    // The publisher's ad facade, as the start scene leaves it behind.
    void withAdmanager() { world.createObject("ZR_ADManager")->addComponent<Admanager>(); }

    // An object of the level by its path below the level root.
    mt::GameObject& level(const std::string& path) const {
        mt::GameObject* o = world.findIncludingInactive("/Level/" + path);
        if (!o) throw std::runtime_error("no object /Level/" + path);
        return *o;
    }
    bool shown(const std::string& path) const { return level(path).activeSelf(); }
    game_Manager& manager() const { return *level("GameManager").getComponent<game_Manager>(); }
    BikeControlStandIn& bike() const { return *level("Bike").getComponent<BikeControlStandIn>(); }
    BikeAnimationStandIn& rider() const { return *level("Bike").getComponent<BikeAnimationStandIn>(); }
    // The bike is quiet: breathing off, both engine layers at volume 0.
    bool bikeSilenced() const {
        return !shown("Bike/Breathing") && bike().bikeSounds.LowEngine->volume == 0 &&
               bike().bikeSounds.HighEngine->volume == 0;
    }

    float timeScale() const { return world.time().timeScale; }
    std::vector<std::string> hostMethods() const {
        std::vector<std::string> out;
        for (const auto& r : host->calls()) out.push_back(r.call.method);
        return out;
    }
    int hostCalls(const std::string& method) const {
        int n = 0;
        for (const auto& r : host->calls()) n += r.call.method == method;
        return n;
    }
    const std::vector<std::string>& log() { return world.log().lines(); }

    mt::test::TempDir dir;
    mt::World world;
    mt::CurrentWorld current{world};
    mt::PrefsStore* prefs = nullptr;
    mt::InputService* input = nullptr;
    mt::DeviceState* device = nullptr;
    mt::HostService* host = nullptr;
    mt::SceneManager* scenes = nullptr;
};

}  // namespace gametest
