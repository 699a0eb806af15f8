/*
 * Passes each canvas operation to the level's camera through one lookup helper, so the camera is
 * looked up anew on every call and none is held here. Each frame it also refreshes the dashboard
 * and compares the gamepad state with the last one applied, dimming or restoring the controls only
 * when it changes.
 */
#include "bike/bike_camera_relay.h"

#include "bike/bike_camera.h"

#include <algorithm>
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/graphic.h"

namespace mt {

namespace {

// Before the camera's start has registered it (a press in the level's first frame), the
// level's camera is found by its type.
template <class F>
void withCamera(F&& f) {
    BikeCamera* camera = BikeCamera::instance.get();
    if (!camera)
        if (World* w = World::current()) camera = w->findObjectOfType<BikeCamera>();
    // With no camera in the world the call is dropped silently, so the canvas also works in a
    // scene without one.
    if (camera) f(*camera);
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
    if (Input::gamepadInUse() != dimmed_) dimControls(!dimmed_);
}

// Saves each picture's own opacity before scaling it: 0.9 becomes 0.3 and returns to exactly 0.9.
// Restoring overwrites any opacity set in between.
void BikeCameraRelay::dimControls(bool dim) {
    constexpr float kDimmed = 1.0f / 3;
    dimmed_ = dim;
    if (!dim) {
        // A picture whose reference no longer resolves is skipped.
        for (auto& [graphic, alpha] : undimmed_)
            if (graphic) graphic->color.a = alpha;
        undimmed_.clear();
        return;
    }
    for (EventTrigger* control : gameObject().getComponentsInChildren<EventTrigger>(true))
        for (Graphic* g : control->gameObject().getComponentsInChildren<Graphic>(true)) {
            // A control inside another is dimmed once.
            if (std::any_of(undimmed_.begin(), undimmed_.end(), [&](const auto& u) { return u.first.get() == g; }))
                continue;
            undimmed_.emplace_back(g, g->color.a);
            g->color.a *= kDimmed;
        }
}

}  // namespace mt
