// The receivers of the on-screen controls, the breathing rule, the bike reset and the light toggle.
#include "bike/bike_camera_relay.h"
#include "bike/police_lights.h"
#include "bike_camera_fixture.h"

using namespace mt;
using namespace mt::cameratest;

TEST_F(CameraWorld, ReceiversReachedByNameStoreTheirValueInTheBike) {
    frames(1);
    // The relay of the gameplay canvas passes every control on to the camera that started last.
    GameObject* canvas = world.createObject("GameplayCanvas");
    canvas->addComponent<BikeCameraRelay>();
    for (GameObject* receiver : {cameraObject, canvas}) {
        SCOPED_TRACE(receiver->name());
        EXPECT_EQ(receiver->sendMessage("BikeAccelForward", 1.0f), 1);
        EXPECT_EQ(bike->accelFwd, 1.0f);
        receiver->sendMessage("BikeAccelBack", -1.0f);
        EXPECT_EQ(bike->accelBack, -1.0f);
        receiver->sendMessage("BikeSteer", -1.0f);
        EXPECT_EQ(bike->steerAmount, -1.0f);
        receiver->sendMessage("BikeHandBrake", true);
        EXPECT_TRUE(bike->brake);
        receiver->sendMessage("BikeShift", true);
        EXPECT_TRUE(bike->shift);

        // Releases send 0 and false.
        receiver->sendMessage("BikeAccelForward", 0.0f);
        receiver->sendMessage("BikeAccelBack", 0.0f);
        receiver->sendMessage("BikeSteer", 0.0f);
        receiver->sendMessage("BikeHandBrake", false);
        receiver->sendMessage("BikeShift", false);
        EXPECT_EQ(bike->accelFwd, 0.0f);
        EXPECT_EQ(bike->accelBack, 0.0f);
        EXPECT_EQ(bike->steerAmount, 0.0f);
        EXPECT_FALSE(bike->brake);
        EXPECT_FALSE(bike->shift);
    }
}

TEST_F(CameraWorld, ThrottleBelowSpeedTenNeverStartsTheBreathing) {
    frames(1);
    EXPECT_FALSE(breathing->activeSelf());  // silent from the start
    bike->speed = 9;
    camera->BikeAccelForward(1);
    seconds(3);
    EXPECT_FALSE(breathing->activeSelf());
}

TEST_F(CameraWorld, ThrottleAtSpeedStartsTheBreathingTwoSecondsLaterEvenIfReleased) {
    breathing->setActive(true);
    frames(1);
    bike->speed = 10;
    camera->BikeAccelForward(1);
    EXPECT_FALSE(breathing->activeSelf());  // nothing is switched on at once
    seconds(1);
    camera->BikeAccelForward(0);
    EXPECT_FALSE(breathing->activeSelf());
    seconds(0.9f);
    EXPECT_FALSE(breathing->activeSelf());
    seconds(0.15f);
    EXPECT_TRUE(breathing->activeSelf());
}

TEST_F(CameraWorld, EveryQualifyingPressSchedulesOneMoreEnable) {
    frames(1);
    bike->speed = 25;
    camera->BikeAccelForward(1);  // t = 0: due at 2
    seconds(1);
    camera->BikeAccelForward(0.5f);  // t = 1: due at 3
    seconds(1.05f);
    EXPECT_TRUE(breathing->activeSelf());
    camera->BikeAccelBack(-1);  // backing off silences it at once
    EXPECT_FALSE(breathing->activeSelf());
    seconds(1);
    EXPECT_TRUE(breathing->activeSelf());
}

TEST_F(CameraWorld, BreathingNeedsTheSoundSetting) {
    prefs->setString(prefkey::soundStatus, prefkey::off);
    frames(1);
    bike->speed = 30;
    camera->BikeAccelForward(1);
    seconds(2.5f);
    EXPECT_FALSE(breathing->activeSelf());
    // An enable called by name still works, whatever the setting.
    camera->call("EnableBreathSound");
    EXPECT_TRUE(breathing->activeSelf());
}

TEST_F(CameraWorld, RestBikeRightsTheBikeFacingTheCameraOncePerTwoSeconds) {
    body->isKinematic = false;
    body->useGravity = false;
    body->mass = 230;
    bikeObject->transform().setRotation(euler(0, 40, 80));  // lying on its side
    frames(1);
    cameraObject->transform().setRotation(euler(20, 130, 0));
    camera->RestBike();
    EXPECT_FLOAT_EQ(camera->restTime, 2);
    frames(2);
    // One step of 500000 N on 230 kg.
    const float lift = 500000 * 0.02f / 230;
    EXPECT_NEAR(body->velocity().y, lift, 0.05f);
    EXPECT_LT(angleBetween(bikeObject->transform().rotation(), euler(0, 130, 0)), 0.1f);

    seconds(1);
    EXPECT_NEAR(camera->restTime, 2 - (1 + 2 * kFrame), 1e-3f);
    tapKey(Key::G);  // within the cool-down: nothing
    camera->RestBike();
    frames(2);
    EXPECT_NEAR(body->velocity().y, lift, 0.05f);

    seconds(1);
    EXPECT_EQ(camera->restTime, 0);  // counted down to 0 exactly, never past it
    tapKey(Key::G);
    frames(2);
    EXPECT_NEAR(body->velocity().y, 2 * lift, 0.1f);
}

TEST_F(CameraWorld, LightToggleWithoutPoliceLightsChangesNothing) {
    frames(1);
    camera->PoliceLightSwitch();
    tapKey(Key::E);
    EXPECT_EQ(camera->PLValue, 0);
}

TEST_F(CameraWorld, LightToggleAlternatesThePoliceLights) {
    auto* lights = bikeObject->addComponent<PoliceLights>();
    lights->activeLight = false;
    frames(1);
    tapKey(Key::E);
    EXPECT_EQ(camera->PLValue, 1);
    EXPECT_TRUE(lights->activeLight);
    camera->PoliceLightSwitch();
    EXPECT_EQ(camera->PLValue, 0);
    EXPECT_FALSE(lights->activeLight);
    camera->PoliceLightSwitch();
    EXPECT_EQ(camera->PLValue, 1);
    EXPECT_TRUE(lights->activeLight);
}
