#include "engine/ui/event_trigger.h"

#include "engine/core/world.h"
#include "engine/ui/control_bindings.h"
#include "engine/ui/event_system.h"

namespace mt {

// The event system finds the triggers its keys press in its own list, not by searching the world.
void EventTrigger::awake() {
    if (auto* events = world().service<EventSystem>()) events->addKeyTrigger(*this);
}

void EventTrigger::onDestroy() {
    if (auto* events = world().service<EventSystem>()) events->removeKeyTrigger(*this);
}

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
