// The chase camera of a level, and the receiver of the on-screen driving controls.
//
// Every frame (update) it places its camera: behind the bike with a critically damped heading
// (the chase view, Switch 0), at one of the bike's fixed camera points (Switch n ≥ 1), or, while
// the bike has crashed and until the rider is seated again, turned towards the rider. It widens the field of view with speed, from 60
// degrees at rest to 90 from speed 300 up. Things of the mask `lineOfSightMask` between the pivot
// and the chase position pull the camera in, onto the hit point.
//
// The level's widgets call its receivers (BikeAccelForward…), which only store what they get in
// the bike's input fields; the bike reads them in its physics step. Around that it switches the
// rider's breathing sound, rights a toppled bike (RestBike, at most once per 2 s of game time),
// toggles the bike's flashing lights and refreshes the dashboard (ShowBikeUI; the gameplay canvas
// calls it every frame). Test keys while a target is set: G rights the bike, R reloads the
// running scene, E toggles the lights, C steps through the views.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"

namespace mt {

class BikeControl;
class Image;
class Rigidbody;
class Text;

class BikeCamera : public Component {
public:
    // The dashboard widgets, filled by the scene.
    struct BikeUIClass {
        Ref<Image> tachometerNeedle;  // turned by engine speed
        Ref<Image> barShiftGUI;       // scaled along x by the boost reserve
        Ref<Text> speedText;
        Ref<Text> GearText;
    };

    // The camera that started last.
    static Ref<BikeCamera> instance;

    Ref<Transform> target;   // the bike's root: carries its BikeControl and rigid body
    Ref<Transform> BikerMan;  // looked at while crashed; the bike's bikerMan at start
    float smooth = 0.3f;      // seconds to settle the chase heading
    float distance = 5.0f;    // from the pivot, and the longest line of sight
    float height = 1.0f;      // of the pivot above the bike
    float Angle = 20.0f;      // pitch of the chase view, degrees down
    Ref<GameObject> BreathingSound;  // the rider's breathing: active = audible
    // The fixed camera points. From start on the camera uses the bike's own list (shared, so a
    // view added to the bike later counts); this field shows it as it was at start.
    std::vector<Ref<Transform>> cameraSwitchView;
    BikeUIClass BikeUI;
    LayerMask lineOfSightMask;
    float yVelocity = 0;  // state of the heading smoothing
    int Switch = 0;       // 0: chase view; n: fixed view n
    int gearst = 0;       // gear of the last dashboard refresh
    float thisAngle = 0;  // needle angle of the last dashboard refresh
    float restTime = 0;   // seconds until the next RestBike may act
    Ref<Rigidbody> myRigidbody;
    Ref<BikeControl> bikeScript;
    int PLValue = 0;  // light toggle, 0 or 1

    // On-screen control receivers.
    void BikeAccelForward(float amount);
    void BikeAccelBack(float amount);
    void BikeSteer(float amount);
    void BikeHandBrake(bool HBrakeing);
    void BikeShift(bool Shifting);

    void EnableBreathSound();
    void RestBike();
    void CameraSwitch();
    void PoliceLightSwitch();
    void ShowBikeUI();
    // Distance along `direction` from `origin` to the first thing of lineOfSightMask, at most
    // `distance`.
    float AdjustLineOfSight(const Vec3& origin, const Vec3& direction) const;

    // The fixed camera points in use.
    const std::vector<Ref<Transform>>& switchViews() const;

    void start() override;
    void update() override;

private:
    BikeControl* receiverBike();
    void readTarget();
    void placeCamera(float dt);
    void levelView(Vec3& position, Quat& rotation) const;
    Vec3 shake(const Quat& view) const;
    bool riderThrown() const;

    Ref<BikeControl> viewsOwner_;  // whose cameraSwitchView list the camera uses
};

// Registers BikeCamera, its record, the gameplay canvas's relay and the light toggle's target with
// the registry, after the bike's own types. Idempotent.
void registerBikeCameraTypes();

}  // namespace mt
