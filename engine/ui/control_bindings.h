// Running the scene bindings of a control.
#pragma once

#include <vector>

#include "engine/core/binding.h"
#include "engine/core/value.h"

namespace mt {

// A binding without an argument of its own receives the control's value (a toggle's new state,
// a slider's new value); one with an argument gets that argument, as the scene wrote it.
void invokeBindings(const std::vector<Binding>& bindings, const Value& controlValue);

}  // namespace mt
