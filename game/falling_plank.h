// A plank that gives way: once the player has ridden onto it, it holds for `delay` seconds of game
// time and then drops into the river below. The bike's wheels touch nothing (they are ray casts),
// so the plank learns of the bike from a trigger volume over its deck that the bike's body enters;
// that sensor carries this component and moves the plank, its parent.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace mt {
class Transform;
}

class FallingPlank : public mt::Component {
public:
    float delay = 0.6f;           // game seconds between the bike riding on and the plank dropping
    float depth = 12;             // how far it falls before it is left lying out of sight
    mt::Ref<mt::Transform> plank; // the deck that drops; the sensor's parent when built by a course

    bool triggered() const { return triggered_; }
    bool falling() const { return triggered_ && waited_ >= delay; }

    void onTriggerEnter(mt::Collider& other) override;
    void fixedUpdate() override;

private:
    bool triggered_ = false;
    float waited_ = 0;
    float speed_ = 0;
    float fallen_ = 0;
};
