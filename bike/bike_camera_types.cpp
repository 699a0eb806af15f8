/*
 * Describes the camera and the canvas relay to the global registry, giving fields and operations
 * the names under which scenes and widgets reach them. The types they refer to are registered
 * first, then the dashboard record, then the two components. A one-time flag makes repeated calls
 * harmless.
 */
#include "bike/bike_camera.h"
#include "bike/bike_camera_relay.h"
#include "bike/bike_control.h"
#include "bike/fall_guard.h"
#include "bike/light_obstacle.h"
#include "bike/police_lights.h"
#include "bike/speed_streaks.h"
#include "engine/core/reflection.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_types.h"

namespace mt {

void registerBikeCameraTypes() {
    static bool done = false;
    if (done) return;
    // Set before the calls below, so a registration that leads back here returns at once instead
    // of recursing.
    done = true;
    // References name their target types (the bike, UI widgets), so those come first.
    registerBikeTypes();
    registerUiTypes();
    registerPoliceLights();
    registerSpeedStreaks();
    registerFallGuard();
    registerLightObstacle();

    using C = BikeCamera;
    Registry& r = Registry::global();
    // Comes before the component because BikeCamera has a field of this record type.
    r.record<C::BikeUIClass>("BikeUIClass")
        .field("tachometerNeedle", &C::BikeUIClass::tachometerNeedle)
        .field("barShiftGUI", &C::BikeUIClass::barShiftGUI)
        .field("speedText", &C::BikeUIClass::speedText)
        .field("GearText", &C::BikeUIClass::GearText);
    // The strings stand apart from the C++ names: renaming a member leaves its string as it was,
    // and changing a string breaks the data that uses it. A new member stays unknown to the
    // registry until it gets a line here.
    r.component<C>("BikeCamera")
        .field("target", &C::target)
        .field("BikerMan", &C::BikerMan)
        .field("smooth", &C::smooth)
        .field("distance", &C::distance)
        .field("height", &C::height)
        .field("Angle", &C::Angle)
        .field("BreathingSound", &C::BreathingSound)
        .field("cameraSwitchView", &C::cameraSwitchView)
        .field("BikeUI", &C::BikeUI)
        .field("lineOfSightMask", &C::lineOfSightMask)
        .field("yVelocity", &C::yVelocity)
        .field("Switch", &C::Switch)
        .field("gearst", &C::gearst)
        .field("thisAngle", &C::thisAngle)
        .field("restTime", &C::restTime)
        .field("myRigidbody", &C::myRigidbody)
        .field("bikeScript", &C::bikeScript)
        .field("PLValue", &C::PLValue)
        .op("BikeAccelForward", &C::BikeAccelForward)
        .op("BikeAccelBack", &C::BikeAccelBack)
        .op("BikeSteer", &C::BikeSteer)
        .op("BikeHandBrake", &C::BikeHandBrake)
        .op("BikeShift", &C::BikeShift)
        .op("EnableBreathSound", &C::EnableBreathSound)
        .op("RestBike", &C::RestBike)
        .op("CameraSwitch", &C::CameraSwitch)
        .op("PoliceLightSwitch", &C::PoliceLightSwitch)
        .op("ShowBikeUI", &C::ShowBikeUI);

    using R = BikeCameraRelay;
    // Only operations are listed, since the relay's dimming state is private and rebuilt at run
    // time. ShowBikeUI is absent because the relay calls it itself in update.
    r.component<R>("BikeCameraRelay")
        .op("BikeAccelForward", &R::BikeAccelForward)
        .op("BikeAccelBack", &R::BikeAccelBack)
        .op("BikeSteer", &R::BikeSteer)
        .op("BikeHandBrake", &R::BikeHandBrake)
        .op("BikeShift", &R::BikeShift)
        .op("CameraSwitch", &R::CameraSwitch)
        .op("RestBike", &R::RestBike)
        .op("PoliceLightSwitch", &R::PoliceLightSwitch);
}

}  // namespace mt
