/*
 * Routes pointer clicks through the interactable check into invokeClick, where bindings run before
 * clicked.
 */
#include "engine/ui/button.h"

#include "engine/ui/control_bindings.h"

namespace mt {

void Button::invokeClick() {
    invokeBindings(onClick, Value{});
    clicked.raise();
}

void Button::onPointerClick(const PointerEventData&) {
    if (isInteractable()) invokeClick();
}

}  // namespace mt
