// A light thing on the course (a cone, a small sign): the bike knocks it aside instead of being
// stopped by it as by a wall, and the rider stays seated.
//
// Until a bike touches it, it is a still trigger, which the wheels and the crash probe pass
// through. When the bike's hierarchy enters it, it turns into a free body, thrown forward with
// part of the bike's speed, off to its side of the bike and up, tumbling; after `settle` seconds it
// is solid again and comes to rest on the ground ahead and to the side, out of the bike's path.
#pragma once

#include "engine/core/component.h"

namespace mt {

class LightObstacle : public Component {
public:
    float kick = 1;        // scales the throw
    float settle = 0.35f;  // seconds of flight before it is solid again

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void Settle();

    bool knocked() const { return knocked_; }

private:
    bool knocked_ = false;
};

void registerLightObstacle();

}  // namespace mt
