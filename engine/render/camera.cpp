/*
 * Chooses a world's main camera and takes points from world to view, clip and viewport space.
 * Nothing is cached, so a changed field or transform shows in the next call.
 */
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/enabled_components.h"

namespace mt {

Camera* Camera::main(const World& w) {
    Camera* first = nullptr;
    Camera* tagged = nullptr;
    forEachEnabled<Camera>(w, [&](Camera& c) {
        if (!first) first = &c;
        if (c.gameObject().compareTag("MainCamera")) tagged = &c;
        // Stops at the first tagged camera; an untagged one is only remembered as the fallback
        // while the walk goes on.
        return tagged == nullptr;
    });
    return tagged ? tagged : first;
}

Camera* Camera::main() {
    World* w = World::current();
    return w ? main(*w) : nullptr;
}

Mat4 Camera::viewMatrix() const {
    // Rotation and translation only: the camera's scale must not distort the view.
    const Transform& t = transform();
    // The conjugate of a unit quaternion is its inverse. The translation is multiplied on the
    // right, so points are moved before they are turned.
    Mat4 m = glm::mat4_cast(glm::conjugate(t.rotation()));
    return glm::translate(m, -t.position());
}

Mat4 Camera::projectionMatrix(float aspect) const {
    const float fov = clamp(fieldOfView, 0.01f, 179.0f) * kDeg2Rad;
    const float nearP = std::max(nearClipPlane, 1e-4f);
    const float farP = std::max(farClipPlane, nearP * 1.001f);
    // View space is left-handed looking along +z, like clip space: no mirroring needed.
    return glm::perspectiveLH_NO(fov, std::max(aspect, 1e-4f), nearP, farP);
}

Vec3 Camera::worldToViewportPoint(const Vec3& p, float aspect) const {
    Vec4 v = viewMatrix() * Vec4(p, 1);
    Vec4 c = projectionMatrix(aspect) * v;
    // Here w is the depth along the view, near zero in the camera's own plane, where the division
    // would blow up.
    if (std::abs(c.w) < 1e-12f) return {0.5f, 0.5f, v.z};
    return {c.x / c.w * 0.5f + 0.5f, c.y / c.w * 0.5f + 0.5f, v.z};
}

}  // namespace mt
