// The bike's flashing police lights and siren. For now only the switch the chase camera's light
// toggle writes; the flashing rhythm, the lights and the siren come with the scene ambience.
#pragma once

#include "engine/core/component.h"

namespace mt {

class PoliceLights : public Component {
public:
    bool activeLight = true;  // lights and siren on
};

// Registers PoliceLights with the registry. Idempotent.
void registerPoliceLights();

}  // namespace mt
