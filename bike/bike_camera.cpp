#include "bike/bike_camera.h"

#include <cmath>
#include <string>

#include "bike/bike_animation.h"
#include "bike/bike_control.h"
#include "bike/police_lights.h"
#include "common/pref_keys.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/prefs_store.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace mt {

Ref<BikeCamera> BikeCamera::instance;

namespace {

// Straight up, and enough of it to lift a lying bike clear of the ground for the upright turn.
constexpr float kRestForce = 500000;
constexpr float kRestCoolDown = 2;
constexpr float kBreathDelay = 2;

void setActive(const Ref<GameObject>& o, bool on) {
    if (o) o->setActive(on);
}

}  // namespace

void BikeCamera::readTarget() {
    bikeScript = target ? target->getComponent<BikeControl>() : nullptr;
    myRigidbody = target ? target->getComponent<Rigidbody>() : nullptr;
}

const std::vector<Ref<Transform>>& BikeCamera::switchViews() const {
    return viewsOwner_ ? viewsOwner_->bikeSetting.cameraSwitchView : cameraSwitchView;
}

void BikeCamera::start() {
    instance = this;
    setActive(BreathingSound, false);
    readTarget();
    if (bikeScript) {
        viewsOwner_ = bikeScript;
        cameraSwitchView = bikeScript->bikeSetting.cameraSwitchView;
        BikerMan = bikeScript->bikeSetting.bikerMan;
    }
    // With fixed views the level opens in the first of them; without, in the chase view.
    CameraSwitch();
}

void BikeCamera::update() {
    if (!target) return;
    // The target may change while the level runs.
    readTarget();

    if (Input::getKeyDown(Key::G)) RestBike();
    if (Input::getKeyDown(Key::R)) {
        if (auto* scenes = world().service<SceneManager>(); scenes && !scenes->activeSceneName().empty())
            scenes->load(scenes->activeSceneName());
    }
    if (Input::getKeyDown(Key::E)) PoliceLightSwitch();

    const float dt = Time::deltaTime();
    if (restTime != 0) restTime = moveTowards(restTime, 0, dt);

    if (bikeScript)
        if (auto* camera = getComponent<Camera>()) camera->fieldOfView = clamp(bikeScript->speed / 10 + 60, 60, 90);

    if (Input::getKeyDown(Key::C)) CameraSwitch();

    placeCamera(dt);
}

void BikeCamera::placeCamera(float dt) {
    Transform& self = transform();
    if (bikeScript && (bikeScript->crash || riderThrown())) {
        if (BikerMan) self.lookAt(BikerMan->position(), Vec3(0, 1, 0));
        return;
    }
    if (Switch == 0) {
        const float yaw = smoothDampAngle(self.eulerAngles().y, target->eulerAngles().y, yVelocity, smooth, dt);
        const Quat rotation = euler(Angle, yaw, 0);
        const Vec3 back = rotation * Vec3(0, 0, -1);
        const Vec3 pivot = target->position() + Vec3(0, height, 0);
        self.setPositionAndRotation(pivot + back * AdjustLineOfSight(pivot, back) + shake(rotation), rotation);
        return;
    }
    const auto& views = switchViews();
    const auto index = static_cast<std::size_t>(Switch - 1);
    // A view list that shrank under a running level leaves the camera where it is.
    if (Switch < 0 || index >= views.size() || !views[index]) return;
    const Transform& view = *views[index];
    Vec3 position = view.position();
    Quat rotation = view.rotation();
    levelView(position, rotation);
    self.setPositionAndRotation(position + shake(rotation), nlerp(self.rotation(), rotation, clamp(5 * dt, 0, 1)));
}

// A light tremor that grows with speed (and more in the boost), so that speed is felt and not
// only read: nothing below 60, a few centimetres at full speed. Sums of unrelated sines of game
// time, so a run repeats exactly.
Vec3 BikeCamera::shake(const Quat& view) const {
    if (!bikeScript) return Vec3(0);
    const float amount = clamp((bikeScript->speed - 60) / 240, 0, 1) * 0.025f + (bikeScript->shifting ? 0.015f : 0.0f);
    if (amount <= 0) return Vec3(0);
    const float t = Time::time();
    const float x = (std::sin(t * 23.1f) + std::sin(t * 37.7f + 1.3f)) * 0.5f;
    const float y = (std::sin(t * 29.3f + 0.7f) + std::sin(t * 41.9f + 2.1f)) * 0.5f;
    return (view * Vec3(x, y, 0)) * amount;
}

// The fixed views ride on the bike, so a bike landing nose up or down would swing the whole
// picture into the sky or the road. The view keeps its place and angle relative to the bike's
// heading, while the bike's own pitch and roll are taken out.
void BikeCamera::levelView(Vec3& position, Quat& rotation) const {
    const Vec3 ahead = target->forward();
    const Vec3 flat(ahead.x, 0, ahead.z);
    if (length(flat) < 1e-3f) return;  // pointing straight up or down: no heading to keep
    const Quat heading = lookRotation(normalize(flat));
    const Quat toLevel = heading * inverse(target->rotation());
    const Vec3 origin = target->position();
    position = origin + toLevel * (position - origin);
    rotation = normalize(toLevel * rotation);
}

// The bike's crash flag lasts a single frame (the rider's animation consumes it in the next one),
// which would turn the camera to the rider for one frame only and never show the throw. The
// camera keeps watching for as long as the rider's crash hold lasts: until a revive seats him.
bool BikeCamera::riderThrown() const {
    const BikeAnimation* rider = BikeAnimation::instance.get();
    return rider && rider->BikeScript == bikeScript && rider->timer != 0;
}

float BikeCamera::AdjustLineOfSight(const Vec3& origin, const Vec3& direction) const {
    RaycastHit hit;
    if (Physics::raycast(origin, direction, distance, hit, lineOfSightMask)) return hit.distance;
    return distance;
}

// A control pressed in the level's very first frame arrives before this camera's start has read
// its bike: find the bike then rather than lose the press.
BikeControl* BikeCamera::receiverBike() {
    if (!bikeScript && target) bikeScript = target->getComponent<BikeControl>();
    return bikeScript.get();
}

void BikeCamera::BikeAccelForward(float amount) {
    if (BikeControl* bike = receiverBike()) bike->accelFwd = amount;
    if (amount > 0) {
        // Only a press at speed makes the rider pant, and only after a while; a scheduled enable
        // stands even when the throttle is let go in between.
        const BikeControl* current = BikeControl::instance.get();
        if (Prefs::getString(prefkey::soundStatus) == prefkey::on && current && current->speed >= 10)
            invoke("EnableBreathSound", kBreathDelay);
    } else {
        setActive(BreathingSound, false);
    }
}

void BikeCamera::BikeAccelBack(float amount) {
    if (BikeControl* bike = receiverBike()) bike->accelBack = amount;
    setActive(BreathingSound, false);
}

void BikeCamera::BikeSteer(float amount) {
    if (BikeControl* bike = receiverBike()) bike->steerAmount = amount;
}

void BikeCamera::BikeHandBrake(bool HBrakeing) {
    if (BikeControl* bike = receiverBike()) bike->brake = HBrakeing;
}

void BikeCamera::BikeShift(bool Shifting) {
    if (BikeControl* bike = receiverBike()) bike->shift = Shifting;
}

void BikeCamera::EnableBreathSound() { setActive(BreathingSound, true); }

void BikeCamera::RestBike() {
    if (restTime != 0) return;
    if (myRigidbody) {
        myRigidbody->addForce(Vec3(0, kRestForce, 0), ForceMode::Force);
        // Upright, facing where the camera looks rather than where the bike lay.
        myRigidbody->moveRotation(euler(0, transform().eulerAngles().y, 0));
    }
    restTime = kRestCoolDown;
}

void BikeCamera::CameraSwitch() {
    ++Switch;
    if (Switch > static_cast<int>(switchViews().size())) Switch = 0;
}

void BikeCamera::PoliceLightSwitch() {
    PoliceLights* lights = target ? target->gameObject().getComponent<PoliceLights>() : nullptr;
    if (!lights) return;
    PLValue = PLValue + 1 < 2 ? PLValue + 1 : 0;
    if (PLValue == 1) lights->activeLight = true;
    if (PLValue == 0) lights->activeLight = false;
}

void BikeCamera::ShowBikeUI() {
    if (!bikeScript) return;
    const BikeControl& bike = *bikeScript;
    gearst = bike.currentGear;
    if (BikeUI.speedText) BikeUI.speedText->text = std::to_string(static_cast<int>(bike.speed));

    if (Text* gear = BikeUI.GearText.get()) {
        const bool rolling = bike.speed > 1;
        std::string label = "N";
        Color colour = Color::white();
        if (bike.bikeSetting.automaticGear) {
            if (gearst >= 1 && rolling) {
                label = std::to_string(gearst);
                colour = Color::green();
            } else if (rolling) {
                label = "R";
                colour = Color::red();
            }
        } else if (!bike.NeutralGear) {
            // Gear 0 out of neutral is reverse.
            label = bike.currentGear != 0 ? std::to_string(bike.currentGear) : "R";
            colour = bike.currentGear != 0 ? Color::green() : Color::red();
        }
        gear->text = std::move(label);
        gear->color = colour;
    }

    thisAngle = clamp(bike.motorRPM / 20 - 175, -180, 90);
    if (BikeUI.tachometerNeedle) BikeUI.tachometerNeedle->transform().setRotation(euler(0, 0, -thisAngle));
    if (BikeUI.barShiftGUI) BikeUI.barShiftGUI->transform().setLocalScale(Vec3(bike.powerShift / 100, 1, 1));
}

}  // namespace mt
