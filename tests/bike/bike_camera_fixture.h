// A small world for the chase camera: a bike that is only its record (a BikeControl built in code
// without wheels stays idle, so a test sets its speed, gear and rpm as it likes) on a kinematic
// rigid body, the camera looking after it, the rider's breathing object and optional fixed views.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "bike/bike_camera.h"
#include "bike/bike_control.h"
#include "common/pref_keys.h"
#include "engine/core/core.h"
#include "engine/input/input_service.h"
#include "engine/physics/physics.h"
#include "engine/platform/prefs_store.h"
#include "engine/render/camera.h"

namespace mt::cameratest {

class CameraWorld : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override {
        registerBikeCameraTypes();
        world.log().setEcho(false);
        prefs = &world.addService<PrefsStore>(world, "");
        prefs->setString(prefkey::soundStatus, prefkey::on);
        input = &world.addService<InputService>();
        PhysicsWorld::install(world);

        bikeObject = world.createObject("Bike");
        body = bikeObject->addComponent<Rigidbody>();
        body->isKinematic = true;
        bike = bikeObject->addComponent<BikeControl>();
        // Without wheels the bike does not register itself; the breathing rule reads the instance.
        BikeControl::instance = bike;
        rider = world.createObject("BikerMan", &bikeObject->transform());
        rider->transform().setLocalPosition({0, 1.2f, 0});
        bike->bikeSetting.bikerMan = &rider->transform();

        breathing = world.createObject("Breathing");
        cameraObject = world.createObject("Main Camera");
        lens = cameraObject->addComponent<Camera>();
        camera = cameraObject->addComponent<BikeCamera>();
        camera->target = &bikeObject->transform();
        camera->BreathingSound = breathing;
    }

    void TearDown() override {
        BikeControl::instance = nullptr;
        BikeCamera::instance = nullptr;
    }

    // Fixed camera points on the bike, before the first frame.
    void addViews(int n) {
        for (int i = 0; i < n; ++i) {
            GameObject* v = world.createObject("View" + std::to_string(i + 1), &bikeObject->transform());
            v->transform().setLocalPosition({2.0f + i, 1.0f, 3.0f});
            v->transform().setLocalRotation(euler(10, 180 + 30.0f * i, 0));
            bike->bikeSetting.cameraSwitchView.push_back(&v->transform());
        }
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kFrame);
    }
    void seconds(float s) { frames(static_cast<int>(std::lround(s / kFrame))); }
    // A key going down in one frame and up in the next, as a quick tap.
    void tapKey(Key k) {
        input->feedKey(k, true);
        frames(1);
        input->feedKey(k, false);
        frames(1);
    }

    World world;
    CurrentWorld current{world};
    PrefsStore* prefs = nullptr;
    InputService* input = nullptr;
    GameObject* bikeObject = nullptr;
    Rigidbody* body = nullptr;
    BikeControl* bike = nullptr;
    GameObject* rider = nullptr;
    GameObject* breathing = nullptr;
    GameObject* cameraObject = nullptr;
    Camera* lens = nullptr;
    BikeCamera* camera = nullptr;
};

inline void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace mt::cameratest
