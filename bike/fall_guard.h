// The last line under the world: a bike that still gets below `floor` (past every wall and bank of
// the scene) either is put back where it started, upright and still (the proving ground), or
// fails the level (the levels), with one log line either way.
//
// It finds the bike by its "Player" tag before the first frame and remembers its pose then; the
// level controller it fails is the object tagged "GamePlayManger", told by the message
// "OffCourseFailed" (a fall, not a crash: a revive returns the bike to the course). Once the bike
// is above the floor again it watches for the next fall.
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace mt {

class FallGuard : public Component {
public:
    float floor = -30;     // world height below which the bike has left the world
    bool putBack = false;  // true: back to the start; false: the level fails

    void start() override;
    void fixedUpdate() override;

    int falls() const { return falls_; }

private:
    Ref<GameObject> bike_;
    Ref<GameObject> manager_;
    Vec3 startPosition_{0, 0, 0};
    Quat startRotation_ = identityQuat();
    bool failed_ = false;
    int falls_ = 0;
};

void registerFallGuard();

}  // namespace mt
