// The level controller around a crash: the rider's hand-over ends in the failed level, and a
// rewarded video, when a scene control asks the host for one, puts the rider back on the bike.
//
// The hand-over switches the revive offer on and off within one step, so the player sees the
// failed panel; whatever sits on the offer panel still hears it open.
//
// A revive that follows a failure gives the player the ride back: the failed panel goes, time
// runs again and the level can fail again later. A bike that failed in the lake is first put back
// on the course where it last rode on allowed ground, upright and facing along the course, so
// that the rider is not seated under water; so is a bike that fell off the course below the world.
#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/host_service.h"
#include "game/bike_link.h"
#include "game/game_manager.h"
#include "game/level_track.h"
#include "game/on_hit_ground.h"
#include "game/scene_objects.h"

using gameflow::setActive;

void game_Manager::ShowRewardPanel() {
    if (RewardPanel && RewardPanel->activeSelf()) return;
    // A hand-over still pending from a crash the rider has been revived from.
    if (revived_ && bikelink::riderSeated(world()).value_or(false)) return;
    setActive(mainCanvas, false);
    setActive(RewardPanel, true);
    silenceBike();
    setActive(RewardPanel, false);
    LevelFailed();
}

// The host answers "RewardSuccess" or "ShowVideoAD_CallBack" when the video was watched, or
// "RewardVideoCanceledPanel"; it may not answer at all.
void game_Manager::showRewardedVideoFtn() { mt::Host::call("PlayVideo"); }

// The crash flag goes first, so the rider is seated without the bike being pushed up and righted.
void game_Manager::RewardSuccess() {
    bikelink::clearCrash(world());
    mt::Log::line("请求复活");
    GiveRewardOnVideoFinished();
}

// The flag is left as it is: a bike still marked as crashed is pushed up and righted too.
void game_Manager::ShowVideoAD_CallBack() { GiveRewardOnVideoFinished(); }

void game_Manager::GiveRewardOnVideoFinished() {
    // Out of time, a revive cannot help: the level stays failed, its panel up.
    if (isLevelFailed && !game::reviveHelps(failCause)) return;
    setActive(RewardPanel, false);
    setActive(mainCanvas, true);
    const bool afterFailure = isLevelFailed;
    if (afterFailure && failedOnForbiddenGround_) returnBikeToCourse();
    bikelink::giveReward(world());
    if (!afterFailure) return;
    setActive(levelFailedPanel, false);
    isLevelFailed = false;
    failedOnForbiddenGround_ = false;
    revived_ = true;
    mt::Time::setTimeScale(1);
}

void game_Manager::ForbiddenGroundFailed() {
    if (isLevelFailed || completedButWaiting) return;
    failedOnForbiddenGround_ = true;
    failLevel(game::FailCause::water);
}

void game_Manager::OffCourseFailed() {
    if (isLevelFailed || completedButWaiting) return;
    failedOnForbiddenGround_ = true;
    failLevel(game::FailCause::fall);
}

namespace {

// The first hit below `from` that is not part of the bike (its body, wheels or seated rider).
bool groundBelow(const mt::Vec3& from, float distance, const mt::Transform* bikeRoot, mt::RaycastHit& hit) {
    mt::Vec3 origin = from;
    // The ray passes through the bike's body and what rides on it at once; anything else of the
    // bike it meets is stepped past.
    const mt::Rigidbody* body = bikeRoot->gameObject().getComponent<mt::Rigidbody>();
    for (int i = 0; i < 6 && distance > 0; ++i) {
        if (!mt::Physics::raycast(origin, mt::Vec3(0, -1, 0), distance, hit, body)) return false;
        mt::Collider* c = hit.collider.get();
        if (!c || c->transform().root() != bikeRoot) return true;
        distance -= hit.distance + 0.01f;
        origin = hit.point + mt::Vec3(0, -0.01f, 0);
    }
    return false;
}

bool forbidden(const mt::RaycastHit& hit) {
    const mt::Collider* c = hit.collider.get();
    return c && (c->gameObject().getComponent<OnHitGround>() || c->isTrigger);
}

}  // namespace

void game_Manager::trackAllowedGround() {
    if (isLevelFailed || isLevelComplete) return;
    if (!bike_) bike_ = bikelink::instanceOf(world(), "BikeControl");
    if (!bike_) return;
    if (!haveStart_) {
        haveStart_ = true;
        startPosition_ = bike_->transform().position();
        startRotation_ = bike_->transform().rotation();
    }
    if (!rider_ || rider_->destroyed()) rider_ = bikelink::instanceOf(world(), "BikeAnimation");
    if (rider_ && !bikelink::riderSeated(*rider_)) return;
    mt::Transform& bike = bike_->transform();
    mt::RaycastHit hit;
    // Wheels on the ground: within about a wheel below the body.
    if (!groundBelow(bike.position() + mt::Vec3(0, 0.5f, 0), 2.0f, bike.root(), hit) || forbidden(hit)) return;
    haveAllowedGround_ = true;
    allowedPosition_ = bike.position();
    allowedHeight_ = bike.position().y - hit.point.y;
}

void game_Manager::returnBikeToCourse() {
    if (!bike_) return;
    mt::Transform& bike = bike_->transform();
    auto stopBike = [&] {
        if (auto* body = bike.gameObject().getComponent<mt::Rigidbody>()) {
            body->setVelocity(mt::Vec3(0));
            body->setAngularVelocity(mt::Vec3(0));
        }
    };
    if (!haveAllowedGround_) {
        if (!haveStart_) return;
        bike.setPositionAndRotation(startPosition_, startRotation_);
        stopBike();
        return;
    }
    mt::Vec3 forward(0, 0, 1);
    mt::Vec3 place = allowedPosition_;
    if (const LevelTrack* course = world().findObjectOfType<LevelTrack>()) {
        // Back on the track across, a couple of metres short of where it left it, so that it does
        // not stand on the lip it went off.
        const mt::Transform& t = course->transform();
        forward = t.forward();
        forward.y = 0;
        forward = glm::length(forward) > 0 ? glm::normalize(forward) : mt::Vec3(0, 0, 1);
        const mt::Vec3 right(forward.z, 0, -forward.x);
        const mt::Vec3 local = allowedPosition_ - t.position();
        const float half = std::max(0.0f, course->width * 0.5f - 1.0f);
        const float along = std::max(0.0f, glm::dot(local, forward) - 2.0f);
        const float across = std::clamp(glm::dot(local, right), -half, half);
        const mt::Vec3 candidate = t.position() + forward * along + right * across;
        mt::RaycastHit hit;
        if (groundBelow(mt::Vec3(candidate.x, allowedPosition_.y + 5, candidate.z), 12, bike.root(), hit) &&
            !forbidden(hit))
            place = hit.point + mt::Vec3(0, allowedHeight_, 0);
    }
    bike.setPositionAndRotation(place, mt::lookRotation(forward));
    stopBike();
}

void game_Manager::RewardVideoCanceledPanel() {
    setActive(RewardCancelPanel, true);
    setActive(mainCanvas, false);
    silenceBike();
}

void game_Manager::OkBtnRewardCancel() {
    setActive(RewardCancelPanel, false);
    LevelFailed();
}

void game_Manager::CancelRewardedPanel() {
    setActive(RewardPanel, false);
    LevelFailed();
}
