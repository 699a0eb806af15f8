/*
 * Moves a plank down under its own simulated gravity, in fixed steps, after a trigger and a delay.
 */
#include "game/falling_plank.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"

namespace {
constexpr float kGravity = 9.81f;
}

void FallingPlank::onTriggerEnter(mt::Collider& other) {
    if (other.gameObject().compareTag("Player")) triggered_ = true;
}

void FallingPlank::fixedUpdate() {
    if (!triggered_ || !plank || fallen_ >= depth) return;
    const float dt = mt::Time::fixedDeltaTime();
    if (waited_ < delay) {
        waited_ += dt;
        return;
    }
    // Speed grows before the move: at a 0.02 s step the first drop is 9.81 × 0.02 × 0.02, about
    // 0.004.
    speed_ += kGravity * dt;
    // The last step is cut to the depth left.
    const float step = std::min(speed_ * dt, depth - fallen_);
    fallen_ += step;
    plank->setPosition(plank->position() - mt::Vec3(0, step, 0));
}
