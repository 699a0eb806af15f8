// Ground from a grid of heights, like terrain. The grid has `samplesX` × `samplesZ` heights (row
// by row along z: heights[z * samplesX + x]) and covers `size.x` × `size.z` metres from the
// object's origin towards +x and +z; a stored height h stands at h × `size.y` metres above the
// origin. Change the grid with setHeights, or edit it and call markChanged().
#pragma once

#include <vector>

#include "engine/physics/collider.h"

namespace mt {

class HeightFieldCollider : public Collider {
public:
    int samplesX = 0;
    int samplesZ = 0;
    std::vector<float> heights;
    Vec3 size{1, 1, 1};

    void setHeights(int countX, int countZ, std::vector<float> h);

    ShapeKey shapeKey() const override;
    void buildShape(detail::ShapeData& out, const Vec3& scale) const override;
    Vec3 shapeCenter() const override;
};

}  // namespace mt
