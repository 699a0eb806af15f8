// One of the rider's own poses, as turns and a shift away from the seated pose the figure is
// authored in (the neutral pose): the pelvis shift in the rider root's axes (metres), and the turns
// of pelvis, torso and head from their authored rotations (Euler degrees). Arms and legs keep their
// authored pose; the hand and foot pinning bends them to follow.
#pragma once

#include "engine/math/math.h"

namespace mt {

struct RiderPose {
    Vec3 pelvisOffset{0, 0, 0};
    Vec3 pelvis{0, 0, 0};
    Vec3 torso{0, 0, 0};
    Vec3 head{0, 0, 0};

    // The same pose for the other side: shifts across and turns about the up and forward axes
    // change sign.
    RiderPose mirrored() const;

    // The poses the rider ships with, leaning to the right, tucked in at speed, standing up in
    // the air.
    static RiderPose leanRightDefault();
    static RiderPose tuckDefault();
    static RiderPose airborneDefault();
};

}  // namespace mt
