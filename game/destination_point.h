// The finish: the player entering this trigger completes the level.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace mt {
class GameObject;
}

class destinationPoint : public mt::Component {
public:
    mt::Ref<mt::GameObject> game_manager;  // carries the level's game_Manager
    bool isTriggered = false;  // the player went in; cleared when any collider leaves

    void onTriggerEnter(mt::Collider& other) override;
    void onTriggerExit(mt::Collider& other) override;

    void LevelComplete();
};
