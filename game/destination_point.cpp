/*
 * Passes the entry of a collider tagged "Player" on to the game_Manager that the game_manager
 * reference leads to.
 */
#include "game/destination_point.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/game_manager.h"

void destinationPoint::onTriggerEnter(mt::Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    isTriggered = true;
    LevelComplete();
}

void destinationPoint::onTriggerExit(mt::Collider&) { isTriggered = false; }

void destinationPoint::LevelComplete() {
    // With the reference unset, or no game_Manager on that object, the finish does nothing.
    if (auto* manager = game_manager ? game_manager->getComponent<game_Manager>() : nullptr) manager->LevelComplete();
}
