#include "engine/ui/event_trigger.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/ui/control_bindings.h"
#include "engine/ui/event_system.h"

namespace mt {

// The event system finds the triggers its keys press in its own list, not by searching the world.
void EventTrigger::awake() {
    held_.reserve(2);  // a finger and a key, so that the first press of a ride reaches no heap
    if (auto* events = world().service<EventSystem>()) events->addKeyTrigger(*this);
}

void EventTrigger::onDestroy() {
    if (auto* events = world().service<EventSystem>()) events->removeKeyTrigger(*this);
}

void EventTrigger::onPointerDown(const PointerEventData& e) {
    if (std::find(held_.begin(), held_.end(), e.pointerId) == held_.end()) held_.push_back(e.pointerId);
    invokeBindings(onPointerDownBindings, Value{});
    pressed.raise(e);
}

void EventTrigger::onPointerUp(const PointerEventData& e) {
    std::erase(held_, e.pointerId);
    invokeBindings(onPointerUpBindings, Value{});
    released.raise(e);
}

void EventTrigger::onPointerClick(const PointerEventData& e) {
    invokeBindings(onPointerClickBindings, Value{});
    clicked.raise(e);
}

}  // namespace mt
