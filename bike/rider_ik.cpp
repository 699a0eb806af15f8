/*
 * Supplies the shortest-arc rotation with which the two-bone solve swings each bone, and runs that
 * solve on live transforms.
 */
#include "bike/rider_ik.h"

#include "engine/core/transform.h"

namespace mt {

Quat rotationBetween(const Vec3& from, const Vec3& to) {
    float lf = glm::length(from), lt = glm::length(to);
    if (lf < 1e-8f || lt < 1e-8f) return Quat(1, 0, 0, 0);
    Vec3 u = from / lf, v = to / lt;
    float c = glm::dot(u, v);
    // Opposite directions leave the cross product near zero, so any perpendicular axis serves for
    // the half turn.
    if (c < -0.99999f) return glm::angleAxis(kPi, ik::perpendicularTo(u));
    Vec3 w = glm::cross(u, v);
    return glm::normalize(Quat(1 + c, w.x, w.y, w.z));
}

void solveTwoBoneIK(Transform& upper, Transform& lower, Transform& end, const Vec3& target, const Vec3& pole,
                    float weight) {
    struct Nodes {
        Transform* node[3];
        // Read afresh on each call: the solve needs the joints' places after the upper bone turns.
        Vec3 position(int k) const { return node[k]->position(); }
        Quat rotation(int k) const { return node[k]->rotation(); }
        void setRotation(int k, const Quat& q) { node[k]->setRotation(q); }
    } chain{{&upper, &lower, &end}};
    ik::solveTwoBone(chain, target, pole, weight);
}

}  // namespace mt
