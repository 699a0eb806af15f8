#include "bike/bike_camera_relay.h"

#include "bike/bike_camera.h"

namespace mt {

namespace {

template <class F>
void withCamera(F&& f) {
    if (BikeCamera* camera = BikeCamera::instance.get()) f(*camera);
}

}  // namespace

void BikeCameraRelay::BikeAccelForward(float amount) {
    withCamera([&](BikeCamera& c) { c.BikeAccelForward(amount); });
}
void BikeCameraRelay::BikeAccelBack(float amount) {
    withCamera([&](BikeCamera& c) { c.BikeAccelBack(amount); });
}
void BikeCameraRelay::BikeSteer(float amount) {
    withCamera([&](BikeCamera& c) { c.BikeSteer(amount); });
}
void BikeCameraRelay::BikeHandBrake(bool braking) {
    withCamera([&](BikeCamera& c) { c.BikeHandBrake(braking); });
}
void BikeCameraRelay::BikeShift(bool shifting) {
    withCamera([&](BikeCamera& c) { c.BikeShift(shifting); });
}
void BikeCameraRelay::CameraSwitch() {
    withCamera([](BikeCamera& c) { c.CameraSwitch(); });
}
void BikeCameraRelay::RestBike() {
    withCamera([](BikeCamera& c) { c.RestBike(); });
}
void BikeCameraRelay::PoliceLightSwitch() {
    withCamera([](BikeCamera& c) { c.PoliceLightSwitch(); });
}

void BikeCameraRelay::update() {
    withCamera([](BikeCamera& c) { c.ShowBikeUI(); });
}

}  // namespace mt
