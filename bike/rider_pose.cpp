#include "bike/rider_pose.h"

namespace mt {

namespace {
Vec3 mirrorTurn(const Vec3& e) { return {e.x, -e.y, -e.z}; }
}  // namespace

RiderPose RiderPose::mirrored() const {
    return {{-pelvisOffset.x, pelvisOffset.y, pelvisOffset.z}, mirrorTurn(pelvis), mirrorTurn(torso), mirrorTurn(head)};
}

// Turning right rolls the rider into the turn (negative turn about the forward axis), hangs the
// hips a little to the inside, turns the shoulders and eyes into the turn and keeps the head
// more level than the body.
RiderPose RiderPose::leanRightDefault() { return {{0.04f, -0.01f, 0}, {0, 0, -6}, {0, 8, -10}, {0, 10, 12}}; }

// Low over the tank: the back bends forward, the head tips back to look ahead, the hips slide back.
RiderPose RiderPose::tuckDefault() { return {{0, -0.01f, -0.04f}, {0, 0, 0}, {20, 0, 0}, {-18, 0, 0}}; }

// Off the seat on the pegs, knees and elbows taking the landing: hips up and back, body forward.
RiderPose RiderPose::airborneDefault() { return {{0, 0.16f, -0.06f}, {10, 0, 0}, {12, 0, 0}, {-10, 0, 0}}; }

}  // namespace mt
