/*
 * Remembers whether a press is held: a press counts only while interactable, a release clears it
 * regardless.
 */
#include "engine/ui/selectable.h"

namespace mt {

void Selectable::onPointerDown(const PointerEventData&) {
    if (isInteractable()) pressed_ = true;
}

void Selectable::onPointerUp(const PointerEventData&) { pressed_ = false; }

}  // namespace mt
