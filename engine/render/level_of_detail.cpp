/*
 * Turns a model's size into pixels or texels and picks the level for it; a size that cannot be
 * measured becomes infinity, which levelFor answers with the full mesh.
 */
#include "engine/render/level_of_detail.h"

#include <cmath>
#include <limits>

#include "engine/math/math.h"

namespace mt {

float projectedDiameter(float radius, float distance, float fieldOfViewDegrees, float viewportHeight) {
    const float halfTan = std::tan(fieldOfViewDegrees * 0.5f * kDeg2Rad);
    // Written as negations so that NaN lands here too.
    if (!(distance > radius) || !(halfTan > 0)) return std::numeric_limits<float>::infinity();
    return radius * viewportHeight / (distance * halfTan);
}

float shadowMapDiameter(float radius, float extent, int texels) {
    if (!(extent > 0) || texels <= 0) return std::numeric_limits<float>::infinity();
    return 2 * radius * static_cast<float>(texels) / extent;
}

const std::shared_ptr<Mesh>& levelFor(const std::shared_ptr<Mesh>& mesh, float pixels) {
    if (!mesh) return mesh;
    const std::shared_ptr<Mesh>* chosen = &mesh;
    // Finest first: the last level whose size holds this one is the coarsest that may stand in.
    for (const MeshLevel& l : mesh->levels()) {
        // With levels for 200 and 80, size 100 takes the first and 60 the second.
        if (!(pixels <= l.maxPixels)) break;
        chosen = &l.mesh;
    }
    return *chosen;
}

}  // namespace mt
