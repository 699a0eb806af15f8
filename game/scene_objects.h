// Switching the scene objects a game component refers to on and off.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace gameflow {

// A reference the scene left empty (or whose object is gone) is skipped: switching it is no fault
// worth stopping the rest of the operation for.
inline void setActive(const mt::Ref<mt::GameObject>& object, bool on) {
    if (object) object->setActive(on);
}

}  // namespace gameflow
