/*
 * Steers by local positions alone, so motion of the shared parent doesn't alter the result, and
 * registers both inputs as named fields.
 */
#include "bike/rear_look_at.h"

#include "engine/core/reflection.h"
#include "engine/core/transform.h"

namespace mt {

void RearLookAt::update() {
    const Transform* t = target.get();
    if (!t) return;
    // Own (0, 1, 5) less target (0, 1, 0) gives (0, 0, 5), pointing from the target outwards.
    const Vec3 away = transform().localPosition() - t->localPosition() + position;
    // No direction to look along: keep the last one.
    if (glm::dot(away, away) < 1e-12f) return;
    transform().setLocalRotation(lookRotation(away, Vec3(0, 1, 0)));
}

void registerRearLookAt() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry::global()
        .component<RearLookAt>("RearLookAt")
        .field("target", &RearLookAt::target)
        .field("position", &RearLookAt::position);
}

}  // namespace mt
