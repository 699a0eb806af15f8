#include "bike/rider_ik.h"

#include <cmath>

#include "engine/core/transform.h"

namespace mt {

namespace {

Vec3 perpendicularTo(const Vec3& v) {
    Vec3 other = std::fabs(v.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    return glm::normalize(glm::cross(v, other));
}

// The part of v across `dir` (a unit vector), normalised; zero when v runs along dir.
Vec3 across(const Vec3& v, const Vec3& dir) {
    Vec3 p = v - dir * glm::dot(v, dir);
    float len = glm::length(p);
    return len > 1e-5f ? p / len : Vec3(0);
}

}  // namespace

Quat rotationBetween(const Vec3& from, const Vec3& to) {
    float lf = glm::length(from), lt = glm::length(to);
    if (lf < 1e-8f || lt < 1e-8f) return Quat(1, 0, 0, 0);
    Vec3 u = from / lf, v = to / lt;
    float c = glm::dot(u, v);
    if (c < -0.99999f) return glm::angleAxis(kPi, perpendicularTo(u));
    Vec3 w = glm::cross(u, v);
    return glm::normalize(Quat(1 + c, w.x, w.y, w.z));
}

void solveTwoBoneIK(Transform& upper, Transform& lower, Transform& end, const Vec3& target, const Vec3& pole,
                    float weight) {
    weight = clamp01(weight);
    if (weight <= 0) return;
    const Vec3 a = upper.position();
    const Vec3 b = lower.position();
    const Vec3 c = end.position();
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

    upper.setRotation(glm::normalize(rotationBetween(b - a, middle - a) * upper.rotation()));
    const Vec3 midNow = lower.position();
    const Vec3 endNow = end.position();
    lower.setRotation(glm::normalize(rotationBetween(endNow - midNow, a + dir * dist - midNow) * lower.rotation()));
}

}  // namespace mt
