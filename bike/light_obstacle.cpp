/*
 * Holds the obstacle still as a kinematic trigger until the first touch by the player, then throws
 * it once and makes it solid again after a delay.
 */
#include "bike/light_obstacle.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace mt {

void LightObstacle::start() {
    for (Collider* c : gameObject().getComponents<Collider>()) c->isTrigger = true;
    if (auto* body = getComponent<Rigidbody>()) body->isKinematic = true;
}

void LightObstacle::onTriggerEnter(Collider& other) {
    // A bike can enter with several colliders; only the first one throws.
    if (knocked_) return;
    Transform* root = other.transform().root();
    if (!root || !root->gameObject().compareTag("Player")) return;
    auto* body = getComponent<Rigidbody>();
    const Rigidbody* bike = root->gameObject().getComponent<Rigidbody>();
    if (!body || !bike) return;
    knocked_ = true;
    const Vec3 v = bike->velocity();
    const float speed = glm::length(v);
    const Vec3 right = root->right();
    const float side = glm::dot(transform().position() - root->position(), right) >= 0 ? 1.0f : -1.0f;
    body->isKinematic = false;
    // At speed 10 and kick 1 this gives 7 along the bike's path, 2.7 to the side and 1.8 up.
    body->setVelocity((v * 0.7f + right * side * (1.5f + 0.12f * speed) + Vec3(0, 1.2f + 0.06f * speed, 0)) * kick);
    // Dividing by a speed near zero would give no usable direction, so a standing bike's forward
    // axis steps in.
    const Vec3 ahead = speed > 0.1f ? v / speed : root->forward();
    body->setAngularVelocity(glm::cross(Vec3(0, 1, 0), ahead) * (4 + 0.3f * speed) * kick);
    invoke("Settle", settle);
}

void LightObstacle::Settle() {
    for (Collider* c : gameObject().getComponents<Collider>()) c->isTrigger = false;
}

void registerLightObstacle() {
    Registry& r = Registry::global();
    if (r.has("LightObstacle")) return;
    r.component<LightObstacle>("LightObstacle")
        .field("kick", &LightObstacle::kick)
        .field("settle", &LightObstacle::settle)
        .op("Settle", &LightObstacle::Settle);
}

}  // namespace mt
