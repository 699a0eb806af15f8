// A headless world for the menus: preferences in a file of its own, scripted input, a device,
// a recording host, audio without output, and the scene list of tests/game/menu_data (the menus
// and levels 1 … 4, each an empty scene with a marker object). Tests build their components in
// code in the scene they load.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_service.h"
#include "engine/audio/audio_source.h"
#include "engine/core/core.h"
#include "engine/input/input_service.h"
#include "engine/platform/device.h"
#include "engine/platform/host_backends.h"
#include "engine/platform/host_service.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/scene_manager.h"
#include "game/game_types.h"
#include "host/admanager.h"
#include "host/host_types.h"
#include "tests/platform/temp_dir.h"

namespace menutest {

class MenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerGameTypes();
        registerHostTypes();
    }

    explicit MenuTest(bool hostPresent = true) {
        world.log().setEcho(false);
        prefs = &world.addService<mt::PrefsStore>(world, dir / "prefs.db");
        input = &world.addService<mt::InputService>();
        device = &world.addService<mt::DeviceState>();
        listener = &world.addService<mt::AudioService>();
        if (hostPresent)
            host = &world.addService<mt::HostService>(std::make_unique<mt::RecordingHostBridge>());
        else
            host = &world.addService<mt::HostService>(std::make_unique<mt::NoHostBridge>());
        scenes = &mt::SceneManager::install(world, std::string(MT_SOURCE_DIR) + "/tests/game/menu_data");
    }

    void enter(const std::string& scene) { ASSERT_TRUE(scenes->loadNow(scene)); }
    void frame() { world.frame(1.0f / 60); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    void pressBack() {
        input->feedKey(mt::Key::Escape, true);
        frame();
        input->feedKey(mt::Key::Escape, false);
        frame();
    }
    mt::GameObject* make(const std::string& name, mt::GameObject* parent = nullptr) {
        return world.createObject(name, parent ? &parent->transform() : nullptr);
    }
    // Builds objects the way a scene load does: their creation calls come together at the end.
    template <class F>
    void build(F&& f) {
        world.beginCreation();
        f();
        world.endCreation();
    }
    // The publisher's ad facade, as the start scene leaves it behind.
    void withAdmanager() { make("ZR_ADManager")->addComponent<Admanager>(); }
    std::vector<mt::HostCall> calls(const std::string& method = "") const {
        std::vector<mt::HostCall> out;
        for (const auto& r : host->calls())
            if (method.empty() || r.call.method == method) out.push_back(r.call);
        return out;
    }
    std::string scene() const { return scenes->activeSceneName(); }
    bool logged(const std::string& line) { return world.log().contains(line); }

    mt::test::TempDir dir;
    mt::World world;
    mt::CurrentWorld current{world};
    mt::PrefsStore* prefs = nullptr;
    mt::InputService* input = nullptr;
    mt::DeviceState* device = nullptr;
    mt::AudioService* listener = nullptr;
    mt::HostService* host = nullptr;
    mt::SceneManager* scenes = nullptr;
};

}  // namespace menutest
