#include "bike/bike_animation.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "bike/bike_control.h"
#include "bike/rider_animator.h"
#include "common/pref_keys.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/joint_service.h"
#include "engine/physics/physics.h"
#include "engine/platform/device.h"
#include "engine/platform/prefs_store.h"

namespace mt {

Ref<BikeAnimation> BikeAnimation::instance;

namespace {

constexpr float kCrashSpeed = 12;
constexpr float kProbeLength = 1;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The throw: lift in m/s and forward tumble in rad/s per m/s of the bike's speed.
constexpr float kThrowLift = 0.3f;
constexpr float kThrowTumble = 0.5f;

// The newest live component registered under `typeName`: the level holds one of each, and the
// ones a newer scene brings are the newer objects.
Component* newest(const World& world, std::string_view typeName) {
    const auto& objects = world.objects();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        if ((*it)->destroyed()) continue;
        if (Component* c = (*it)->getComponent(typeName)) return c;
    }
    return nullptr;
}

// BikeCamera.instance.BreathingSound, reached through its registered field.
GameObject* breathingSound(const World& world) {
    Component* camera = newest(world, "BikeCamera");
    const FieldDesc* f = camera && camera->typeInfo() ? camera->typeInfo()->field("BreathingSound") : nullptr;
    if (!f || f->type->kind != FieldKind::ObjectRef) return nullptr;
    return dynamic_cast<GameObject*>(f->type->getRef(f->access(camera)));
}

}  // namespace

std::optional<ConfigError> BikeAnimation::validate() const {
    auto missing = [](const char* field) { return ConfigError{field, "required reference is not set"}; };
    if (!myBike) return missing("myBike");
    if (!myBike->getComponent<BikeControl>()) return ConfigError{"myBike", "the bike's object has no BikeControl"};
    if (!myBike->getComponent<Rigidbody>()) return ConfigError{"myBike", "the bike's object has no Rigidbody"};
    if (!player) return missing("player");
    if (!player->getComponent<RiderAnimator>()) return ConfigError{"player", "the rider's object has no RiderAnimator"};
    if (!eventPoint) return missing("eventPoint");
    if (!crashSound) return missing("crashSound");
    return std::nullopt;
}

void BikeAnimation::awake() {
    if (auto fault = validate()) {
        Log::line("BikeAnimation on " + gameObject().path() + ": " + fault->field + ": " + fault->message);
        return;
    }
    instance = this;
    BikeScript = myBike->getComponent<BikeControl>();
    animator = player->getComponent<RiderAnimator>();
    myPosition = player->localPosition();
    myRotation = player->localRotation();
    DisableRagdoll(true);
    bikeRigidbody = myBike->getComponent<Rigidbody>();
    ikPass_ = animator->addIKPass(*this, [this](RiderAnimator& a) { onAnimatorIK(a); });
    ready_ = true;
}

void BikeAnimation::onDestroy() {
    if (RiderAnimator* a = animator.get()) a->removeIKPass(ikPass_);
}

void BikeAnimation::DisableRagdoll(bool active) {
    if (!player) return;
    if (active) seated_ = false;
    player->gameObject().visit(false, [active](const GameObject& o) {
        for (const auto& c : o.components()) {
            if (auto* body = componentCast<Rigidbody>(c.get())) body->isKinematic = !active;
            else if (auto* collider = componentCast<Collider>(c.get())) collider->setEnabled(active);
        }
        return true;
    });
}

void BikeAnimation::showRewardPanelShow() {
    if (Component* controller = newest(world(), "game_Manager")) controller->call("ShowRewardPanel");
}

void BikeAnimation::seat() {
    animator->setEnabled(true);
    DisableRagdoll(false);
    Transform* mainBody = BikeScript->bikeSetting.MainBody.get();
    player->setParent(mainBody, false);
    player->setLocalPosition(myPosition);
    player->setLocalRotation(myRotation);
    seated_ = true;
}

void BikeAnimation::GiveReward() {
    Log::line("here reachedddddd");
    if (!ready_) return;
    timer = 0;
    seat();
    if (BikeScript->crash) {
        bikeRigidbody->addForce(Vec3(0, 1, 0) * 10000.0f, ForceMode::Force);
        bikeRigidbody->moveRotation(euler(0, transform().eulerAngles().y, 0));
        BikeScript->crash = false;
    }
}

void BikeAnimation::SetBikeEnable() { timer = 0; }

bool BikeAnimation::probeHits() const {
    const Vec3 dir = BikeScript->grounded ? eventPoint->forward() : eventPoint->transformDirection(Vec3(0, -0.25f, 1));
    RaycastHit hit;
    if (!Physics::raycast(eventPoint->position(), glm::normalize(dir), kProbeLength, hit)) return false;
    if (!(BikeScript->speed > kCrashSpeed)) return false;
    Collider* c = hit.collider.get();
    if (!c) return false;
    if (c->transform().root() == transform().root()) return false;  // the bike does not hit itself
    return !c->gameObject().compareTag("FinishPoint") && !c->gameObject().compareTag("bri");
}

void BikeAnimation::throwRider() {
    if (!bikeRigidbody) return;
    // The figure carries on with the bike's motion at each limb, pitched up and over the bars the
    // way a rider leaves a bike that stops under him: a lift and a forward tumble that grow with
    // the speed.
    float mass = 0;
    Vec3 centre(0);
    player->gameObject().visit(false, [&](const GameObject& o) {
        if (auto* body = o.getComponent<Rigidbody>()) {
            mass += body->mass;
            centre += body->worldCenterOfMass() * body->mass;
        }
        return true;
    });
    if (mass <= 0) return;
    centre /= mass;
    const float v = glm::length(bikeRigidbody->velocity());
    const Vec3 lift = myBike->up() * (kThrowLift * v);
    const Vec3 tumble = myBike->right() * (kThrowTumble * v);
    player->gameObject().visit(false, [&](const GameObject& o) {
        if (auto* body = o.getComponent<Rigidbody>()) {
            const Vec3 at = body->worldCenterOfMass();
            body->setVelocity(bikeRigidbody->getPointVelocity(at) + lift + glm::cross(tumble, at - centre));
            body->setAngularVelocity(bikeRigidbody->angularVelocity() + tumble);
        }
        return true;
    });
    letGoOfBike();
}

void BikeAnimation::letGoOfBike() {
    // The seated figure sits inside the bike's own collider; it leaves it before they touch.
    JointService* joints = JointService::of(world());
    if (!joints || !bikeRigidbody) return;
    player->gameObject().visit(false, [&](const GameObject& o) {
        if (auto* body = o.getComponent<Rigidbody>()) joints->letApart(*body, *bikeRigidbody);
        return true;
    });
}

// Seated before the first frame, so that the physics meets the figure seated (kinematic, its
// colliders off) at its first look, whether that is a step or a query of the first frame.
void BikeAnimation::start() {
    if (ready_ && timer == 0 && !seated_) seat();
}

// With the physics step rather than the frame: the probe decides the crash, and the seating and
// the throw move the figure's bodies, so they fall on the same step at any frame length. The
// hand-over is timed in steps too (a delayed call made in a step).
void BikeAnimation::fixedUpdate() {
    if (!ready_) return;
    const float dt = Time::deltaTime();
    BikeControl& bike = *BikeScript;

    if (bike.crash) invoke("showRewardPanelShow", 3);
    bike.crash = false;

    if (timer != 0) timer = moveTowards(timer, 0, dt);

    if (probeHits()) {
        // Only the first contact of a crash finds the rider still on the bike.
        const bool firstContact = player->parent() != nullptr;
        if (firstContact) {
            if (auto* source = crashSound->getComponent<AudioSource>()) source->play();
            if (Prefs::getString(prefkey::vibrationStatus) == prefkey::on) Device::vibrate();
            player->setParent(nullptr, true);
            seated_ = false;
            if (GameObject* breathing = breathingSound(world())) breathing->setActive(false);
        }
        DisableRagdoll(true);
        if (firstContact) throwRider();
        animator->setEnabled(false);
        bike.crash = true;
        timer = kInfinity;
    } else if (timer == 0 && !(seated_ && animator->enabled() &&
                               player->parent() == BikeScript->bikeSetting.MainBody.get())) {
        seat();
    }

    if (!animator->enabled()) return;
    steer = bike.speed > 50 && grounded ? bike.steer : moveTowards(steer, 0, 10 * dt);
    if (bike.grounded) {
        grounded = true;
        groundedTime = 2;
    } else {
        groundedTime = moveTowards(groundedTime, 0, 10 * dt);
        if (groundedTime == 0) grounded = false;
    }
    speed = bike.currentGear <= 0 && bike.Backward ? -bike.speed : bike.speed;
    animator->setFloat("speed", speed);
    animator->setFloat("right", steer);
    animator->setBool("grounded", grounded);
}

void BikeAnimation::onAnimatorIK(RiderAnimator& a) {
    if (!ready_) return;
    if (!ikActive) {
        a.setIKPositionWeight(AvatarIKGoal::RightHand, 0);
        a.setIKRotationWeight(AvatarIKGoal::RightHand, 0);
        return;
    }
    for (AvatarIKGoal g : {AvatarIKGoal::RightHand, AvatarIKGoal::LeftHand, AvatarIKGoal::RightFoot, AvatarIKGoal::LeftFoot}) {
        a.setIKPositionWeight(g, 1);
        a.setIKRotationWeight(g, 1);
    }
    auto pin = [&a](AvatarIKGoal g, const Ref<Transform>& point) {
        if (!point) return;
        a.setIKPosition(g, point->position());
        a.setIKRotation(g, point->rotation());
    };
    pin(AvatarIKGoal::LeftHand, IKPoints.leftHand);
    if (speed > -1) {
        pin(AvatarIKGoal::RightHand, IKPoints.rightHand);
        pin(AvatarIKGoal::RightFoot, IKPoints.rightFoot);
        if (BikeScript->speed > 30) pin(AvatarIKGoal::LeftFoot, IKPoints.leftFoot);
    }
}

}  // namespace mt
