/*
 * Checks the bike's height on each physics step and acts once per fall, using the objects and the
 * pose that start() stored; without a tagged bike it does nothing.
 */
#include "bike/fall_guard.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"

namespace mt {

void FallGuard::start() {
    bike_ = world().findWithTag("Player");
    manager_ = world().findWithTag("GamePlayManger");
    if (bike_) {
        startPosition_ = bike_->transform().position();
        startRotation_ = bike_->transform().rotation();
    }
}

void FallGuard::fixedUpdate() {
    if (!bike_) return;
    Transform& t = bike_->transform();
    // A revive puts the bike back on the course: from there it can fall again.
    if (t.position().y >= floor) {
        failed_ = false;
        return;
    }
    if (failed_) return;
    ++falls_;
    if (putBack) {
        Log::line("The bike fell off the world and is back at the start");
        if (auto* body = bike_->getComponent<Rigidbody>()) {
            // Otherwise the bike would arrive at the start with its falling speed.
            body->setVelocity({0, 0, 0});
            body->setAngularVelocity({0, 0, 0});
        }
        t.setPositionAndRotation(startPosition_, startRotation_);
        // failed_ stays false here, so the next fall counts again. The start must lie at or above
        // `floor`, or each step would count one.
        return;
    }
    failed_ = true;
    Log::line("The bike fell off the world: level failed");
    if (manager_) manager_->sendMessage("OffCourseFailed");
}

void registerFallGuard() {
    auto& r = Registry::global();
    if (r.has("FallGuard")) return;
    r.component<FallGuard>("FallGuard").field("floor", &FallGuard::floor).field("putBack", &FallGuard::putBack);
}

}  // namespace mt
