// Keeps an object turned away from a target that shares its parent: every frame its local
// rotation looks along (own local position − target's local position + `position`), world up.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace mt {

class RearLookAt : public Component {
public:
    Ref<Transform> target;
    Vec3 position{0, 0, 0};

    void update() override;
};

// Registers RearLookAt. Idempotent.
void registerRearLookAt();

}  // namespace mt
