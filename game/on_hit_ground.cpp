/*
 * Turns a touch by the object tagged "Player" into a failed level: both kinds of contact end in
 * levelFailed, which asks the game_Manager on the object found at start.
 */
#include "game/on_hit_ground.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "game/game_manager.h"

void OnHitGround::start() { Manager = world().findWithTag("GamePlayManger"); }

void OnHitGround::onTriggerEnter(mt::Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    mt::Log::line("Level Failed");
    levelFailed();
}

void OnHitGround::onCollisionEnter(const mt::Collision& collision) {
    if (collision.gameObject().compareTag("Player")) invoke("levelFailed", 1);
}

void OnHitGround::levelFailed() {
    // Without that object or its game_Manager nothing fails.
    if (auto* manager = Manager ? Manager->getComponent<game_Manager>() : nullptr) manager->ForbiddenGroundFailed();
}
