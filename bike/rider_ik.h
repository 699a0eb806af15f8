// Two-bone inverse kinematics for the rider's arms and legs, solved analytically.
//
// A chain is three nodes: the root joint (shoulder, hip), the middle joint (elbow, knee) and the
// end (hand, foot). The solver turns the upper and the lower bone, keeping their lengths, so that
// the end reaches the target, with the middle joint bent towards the pole point. A target out of
// reach gets the straight limb pointing at it; one closer than the bones can fold keeps the
// tightest bend. `weight` blends the end's goal from where the pose put it (0) to the target (1).
#pragma once

#include "engine/math/math.h"

namespace mt {

class Transform;

void solveTwoBoneIK(Transform& upper, Transform& lower, Transform& end, const Vec3& target, const Vec3& pole,
                    float weight = 1);

// The shortest rotation that turns direction `from` onto direction `to`.
Quat rotationBetween(const Vec3& from, const Vec3& to);

}  // namespace mt
