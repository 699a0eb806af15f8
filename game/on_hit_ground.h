// Ground the player must not touch: going into its trigger fails the level at once, a solid
// contact with it one second of game time later.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace mt {
class GameObject;
}

class OnHitGround : public mt::Component {
public:
    mt::Ref<mt::GameObject> Manager;  // the object tagged "GamePlayManger", found before the first frame

    void start() override;
    void onTriggerEnter(mt::Collider& other) override;
    // Every contact schedules one more call; the level fails only once anyway.
    void onCollisionEnter(const mt::Collision& collision) override;

    void levelFailed();
};
