// A scene control's binding: when the control fires, an operation of a scene object runs by name.
// Which controls call which operations is scene data.
#pragma once

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/value.h"

namespace mt {

class GameObject;

struct Binding {
    Ref<GameObject> target;   // written in scenes as a path, "/Canvas/PausePanel"
    std::string operation;    // a registered operation of a component of the target
    Value argument;           // of the operation's type, or none
    // Runs the operation on every component of the target that registers it (as a message does).
    void invoke() const;
};

void invokeAll(const std::vector<Binding>& bindings);
// Registers the Binding record with the reflection registry (idempotent).
void registerBindingType();

}  // namespace mt
