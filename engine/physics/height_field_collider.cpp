/*
 * Turns a grid of heights into a Bullet terrain shape. Too small a grid, or fewer heights than the
 * counts call for, builds no shape and is logged; surplus heights are ignored.
 */
#include "engine/physics/height_field_collider.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_impl.h"

namespace mt {

namespace {
bool usable(const HeightFieldCollider& h) {
    // Widening before multiplying keeps large counts from overflowing int.
    return h.samplesX >= 2 && h.samplesZ >= 2 &&
           h.heights.size() >= static_cast<std::size_t>(h.samplesX) * static_cast<std::size_t>(h.samplesZ);
}
}  // namespace

void HeightFieldCollider::setHeights(int countX, int countZ, std::vector<float> h) {
    samplesX = countX;
    samplesZ = countZ;
    heights = std::move(h);
    // The key sees only counts and size, so new heights in a grid of the same size need this to be
    // noticed.
    markChanged();
}

Collider::ShapeKey HeightFieldCollider::shapeKey() const {
    return {static_cast<float>(samplesX), static_cast<float>(samplesZ), static_cast<float>(heights.size()), size.x, size.y,
            size.z, 0, 0, 0, 0};
}

Vec3 HeightFieldCollider::shapeCenter() const {
    if (!usable(*this)) return Vec3(0);
    auto [lo, hi] = std::minmax_element(heights.begin(), heights.begin() + samplesX * samplesZ);
    // Bullet centres the shape on the middle of its height range: heights 0 to 4 with size.y 2 put
    // the centre at y = 4.
    return Vec3(size.x * 0.5f, (*lo + *hi) * 0.5f * size.y, size.z * 0.5f);
}

void HeightFieldCollider::buildShape(detail::ShapeData& out, const Vec3& scale) const {
    if (!usable(*this)) {
        Log::line("HeightFieldCollider on " + gameObject().name() + " needs at least 2 × 2 heights");
        return;
    }
    const std::size_t n = static_cast<std::size_t>(samplesX) * static_cast<std::size_t>(samplesZ);
    // Bullet keeps a pointer to the heights instead of copying them, so this copy must live as
    // long as the shape.
    out.floats.assign(heights.begin(), heights.begin() + n);
    auto [lo, hi] = std::minmax_element(out.floats.begin(), out.floats.end());
    auto shape = std::make_unique<btHeightfieldTerrainShape>(samplesX, samplesZ, out.floats.data(), *lo, *hi, 1, false);
    // 5 samples over 8 metres have 4 gaps, so they stand 2 metres apart.
    shape->setLocalScaling(btVector3(size.x / (samplesX - 1) * scale.x, size.y * scale.y, size.z / (samplesZ - 1) * scale.z));
    out.shape = std::move(shape);
    out.concave = true;
    out.volume = std::max(1e-3f, size.x * size.z * std::max(1e-3f, (*hi - *lo) * size.y));
}

}  // namespace mt
