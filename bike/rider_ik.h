// Two-bone inverse kinematics for the rider's arms and legs, solved analytically.
//
// A chain is three nodes: the root joint (shoulder, hip), the middle joint (elbow, knee) and the
// end (hand, foot). The solver turns the upper and the lower bone, keeping their lengths, so that
// the end reaches the target, with the middle joint bent towards the pole point. A target out of
// reach gets the straight limb pointing at it; one closer than the bones can fold keeps the
// tightest bend. `weight` blends the end's goal from where the pose put it (0) to the target (1).
#pragma once

#include <cmath>

#include "engine/math/math.h"

namespace mt {

class Transform;

void solveTwoBoneIK(Transform& upper, Transform& lower, Transform& end, const Vec3& target, const Vec3& pole,
                    float weight = 1);

// The shortest rotation that turns direction `from` onto direction `to`.
Quat rotationBetween(const Vec3& from, const Vec3& to);

namespace ik {

inline Vec3 perpendicularTo(const Vec3& v) {
    Vec3 other = std::fabs(v.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    return glm::normalize(glm::cross(v, other));
}

// The part of v across `dir` (a unit vector), normalised; zero when v runs along dir.
inline Vec3 across(const Vec3& v, const Vec3& dir) {
    Vec3 p = v - dir * glm::dot(v, dir);
    float len = glm::length(p);
    return len > 1e-5f ? p / len : Vec3(0);
}

// The solve over any chain that gives its nodes' world positions and rotations and takes new
// world rotations for them (node 0 the upper bone, 1 the lower, 2 the end): transforms, or poses
// computed ahead of writing them.
template <class Chain>
void solveTwoBone(Chain& chain, const Vec3& target, const Vec3& pole, float weight) {
    weight = clamp01(weight);
    if (weight <= 0) return;
    const Vec3 a = chain.position(0);
    const Vec3 b = chain.position(1);
    const Vec3 c = chain.position(2);
    const float upperLen = glm::length(b - a);
    const float lowerLen = glm::length(c - b);
    if (upperLen < 1e-5f || lowerLen < 1e-5f) return;

    const Vec3 goal = lerp(c, target, weight);
    Vec3 toGoal = goal - a;
    float dist = glm::length(toGoal);
    if (dist < 1e-5f) return;
    const Vec3 dir = toGoal / dist;
    // Folded flat the bend has no plane; stop a hair short of it. Out of reach the limb is straight.
    const float reach = upperLen + lowerLen;
    dist = clamp(dist, std::fabs(upperLen - lowerLen) + 1e-4f * reach, reach);

    // The bend plane holds the goal direction and the pole; without a usable pole, the present bend.
    Vec3 side = across(pole - a, dir);
    if (side == Vec3(0)) side = across(b - a, dir);
    if (side == Vec3(0)) side = perpendicularTo(dir);

    const float cosA = clamp((upperLen * upperLen + dist * dist - lowerLen * lowerLen) / (2 * upperLen * dist), -1, 1);
    const float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
    const Vec3 middle = a + upperLen * (dir * cosA + side * sinA);

    chain.setRotation(0, glm::normalize(rotationBetween(b - a, middle - a) * chain.rotation(0)));
    const Vec3 midNow = chain.position(1);
    const Vec3 endNow = chain.position(2);
    chain.setRotation(1, glm::normalize(rotationBetween(endNow - midNow, a + dir * dist - midNow) * chain.rotation(1)));
}

}  // namespace ik

}  // namespace mt
