#include "bike/police_lights.h"

#include "engine/core/reflection.h"

namespace mt {

void registerPoliceLights() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry::global().component<PoliceLights>("PoliceLights").field("activeLight", &PoliceLights::activeLight);
}

}  // namespace mt
