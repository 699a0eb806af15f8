// A headless world for the publisher shell: in-memory preferences, a recording host (or none),
// a device, audio without output, and the two-scene list of tests/shell/data.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_service.h"
#include "engine/core/core.h"
#include "engine/input/input_service.h"
#include "engine/platform/device.h"
#include "engine/platform/host_backends.h"
#include "engine/platform/host_service.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/event_system.h"
#include "host/host_types.h"
#include "shell/shell_types.h"

namespace shelltest {

// Base for the shell's tests. The constructor sets up the services but no host: a test class picks
// one with withHost() or withoutHost(), and must do so before calls() or answer(), which use the
// host pointer unchecked.
class ShellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerHostTypes();
        registerShellTypes();
    }

    ShellTest() {
        world.log().setEcho(false);
        // The world owns the services; prefs, scenes and host are borrowed pointers that hold as
        // long as the world does.
        prefs = &world.addService<mt::PrefsStore>(world, "");
        world.addService<mt::DeviceState>();
        world.addService<mt::InputService>();
        world.addService<mt::EventSystem>(world);
        world.addService<mt::AudioService>();
        scenes = &mt::SceneManager::install(world, std::string(MT_SOURCE_DIR) + "/tests/shell/data");
        scenes->setWaitForBackgroundLoads(true);
    }

    void withHost() { host = &world.addService<mt::HostService>(std::make_unique<mt::RecordingHostBridge>()); }
    void withoutHost() { host = &world.addService<mt::HostService>(std::make_unique<mt::NoHostBridge>()); }

    void frame(float dt = 1.0f / 60) { world.frame(dt); }
    // Steps n frames of dt seconds each: frames(200) at the default step is about 3.3 s.
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) frame(dt);
    }
    mt::GameObject* make(const std::string& name, mt::GameObject* parent = nullptr) {
        return world.createObject(name, parent ? &parent->transform() : nullptr);
    }
    // Copies the calls recorded so far, oldest first, so a list already taken does not change when
    // the host is called again.
    std::vector<mt::HostCall> calls() const {
        std::vector<mt::HostCall> out;
        for (const auto& r : host->calls()) out.push_back(r.call);
        return out;
    }
    // Plays the host's side: the reply goes into the inbox, addressed by object and method name,
    // and is not called on the object directly.
    void answer(const std::string& object, const std::string& method, const std::string& value) {
        host->inbox().post({object, method, value});
    }
    bool logged(const std::string& line) { return world.log().contains(line); }

    // Declared before current, which is built from it and is therefore destroyed before it.
    mt::World world;
    mt::CurrentWorld current{world};
    mt::PrefsStore* prefs = nullptr;
    mt::SceneManager* scenes = nullptr;
    mt::HostService* host = nullptr;
};

}  // namespace shelltest
