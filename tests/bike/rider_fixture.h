// A headless world for the rider: physics, preferences, the device, audio with silent clips, and
// scenes built from text with the game's own prefabs (the bike, and the rider placed on it).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bike/bike_animation.h"
#include "bike/bike_camera.h"
#include "bike/bike_control.h"
#include "bike/rider_animator.h"
#include "bike/rider_types.h"
#include "common/pref_keys.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/core/core.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics.h"
#include "engine/platform/device.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/resource_store.h"
#include "engine/scene/scene_builder.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_parser.h"

namespace mt::ridertest {

inline std::string contentDir() {
    const char* env = std::getenv("MT_SOURCE_DIR");
    return std::string(env ? env : MT_SOURCE_DIR) + "/content";
}

// The level controller as the rider sees it: something registered as "game_Manager" with the
// operation "ShowRewardPanel". Counts the hand-overs and notes when the first came.
class LevelControllerStub : public Component {
public:
    static inline int calls = 0;
    static inline double firstAt = -1;
    void ShowRewardPanel() {
        if (calls++ == 0) firstAt = world().time().time;
    }
    static void clear() {
        calls = 0;
        firstAt = -1;
    }
};

// Holds the bike at a speed (in the bike's speed units) along its heading while the rider sits on
// it, as a rider on the throttle would; lets go once the rider is thrown off.
class Cruise : public Component {
public:
    float speed = 20;
    void fixedUpdate() override {
        auto* rider = BikeAnimation::instance.get();
        if (!rider || !rider->player || !rider->player->parent()) return;
        auto* body = getComponent<Rigidbody>();
        Vec3 v = transform().forward() * (speed / 2.7f);
        v.y = body->velocity().y;
        body->setVelocity(v);
    }
};

inline void registerTypes() {
    registerRiderTypes();
    registerBikeCameraTypes();
    // Only the rider's own test program uses the name; the real level controller lives elsewhere.
    if (!Registry::global().has("game_Manager"))
        Registry::global().component<LevelControllerStub>("game_Manager").op("ShowRewardPanel", &LevelControllerStub::ShowRewardPanel);
}

// One world with its services; tests that need a fresh world per case make several.
struct RiderScene {
    // One physics step a frame: the rider probes, seats and poses with the steps.
    static constexpr float kFrame = 0.02f;

    RiderScene() {
        registerTypes();
        LevelControllerStub::clear();
        world.log().setEcho(false);
        prefs = &world.addService<PrefsStore>(world, "");
        prefs->setString(prefkey::vibrationStatus, prefkey::on);
        world.addService<DeviceState>();
        auto& audio = world.addService<AudioService>(std::make_unique<SilentAudioBackend>());
        physics = &PhysicsWorld::install(world);
        SceneManager::install(world, contentDir());
        // Every clip the prefabs name plays one silent second.
        world.service<ResourceStore>()->registerLoader(AudioClip::kResourceType, [&audio](const std::string& name) {
            if (auto c = audio.findClip(name)) return std::static_pointer_cast<void>(c);
            auto c = std::make_shared<AudioClip>();
            c->name = name;
            c->lengthSeconds = 1;
            audio.addClip(c);
            return std::static_pointer_cast<void>(c);
        });
    }

    // Builds the objects of a scene written as text; fails the test on a load error.
    bool build(const std::string& text) {
        SceneParser parser(ContentFiles(contentDir()), LayerTable{});
        SceneDesc desc;
        if (auto e = parser.parseScene("test scene", text, desc)) {
            ADD_FAILURE() << e->text();
            return false;
        }
        world.beginCreation();
        auto e = SceneBuilder(world, world.service<ResourceStore>()).create(desc, nullptr);
        world.endCreation();
        if (e) ADD_FAILURE() << e->text();
        return !e;
    }

    // Ground (top at y = 0), the bike on it with the rider placed where a level puts it, and
    // whatever else the test adds.
    static std::string bikeScene(const std::string& extraObjects = "") {
        return R"({"objects": [
          {"name": "Ground", "tag": "street", "transform": {"position": [0, -0.5, 0]},
           "components": [{"type": "BoxCollider", "fields": {"size": [60, 1, 400],
             "material": {"name": "Ground", "dynamicFriction": 1.0, "staticFriction": 1.0}}}]},
          {"prefab": "bike", "name": "Bike", "transform": {"position": [0, 0.98, 0]},
           "children": [
             {"prefab": "rider", "transform": {"position": [0, -1.0, -0.7]},
              "overrides": [{"path": "", "component": "BikeAnimation", "fields": {"myBike": "/Bike"}}]}
           ],
           "overrides": [{"path": "MainBody/BikerMan", "active": false}]})" +
               (extraObjects.empty() ? "" : ",\n" + extraObjects) + "]}";
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kFrame);
    }
    void seconds(float s) { frames(static_cast<int>(s / kFrame + 0.5f)); }

    BikeAnimation* rider() const { return world.find("Bike/Rider")->getComponent<BikeAnimation>(); }
    BikeControl* bike() const { return world.find("Bike")->getComponent<BikeControl>(); }

    World world;
    CurrentWorld current{world};
    PrefsStore* prefs = nullptr;
    PhysicsWorld* physics = nullptr;
};

class RiderWorld : public ::testing::Test, public RiderScene {};

}  // namespace mt::ridertest
