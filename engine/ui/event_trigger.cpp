#include "engine/ui/event_trigger.h"

#include "engine/ui/control_bindings.h"

namespace mt {

void EventTrigger::onPointerDown(const PointerEventData& e) {
    invokeBindings(onPointerDownBindings, Value{});
    pressed.raise(e);
}

void EventTrigger::onPointerUp(const PointerEventData& e) {
    invokeBindings(onPointerUpBindings, Value{});
    released.raise(e);
}

void EventTrigger::onPointerClick(const PointerEventData& e) {
    invokeBindings(onPointerClickBindings, Value{});
    clicked.raise(e);
}

}  // namespace mt
