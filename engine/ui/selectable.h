// The base of the controls that take presses: buttons, toggles, sliders.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/pointer_events.h"

namespace mt {

class Selectable : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    // A control that is not interactable still stands in front of what lies behind it, but
    // does not react.
    bool interactable = true;

    bool isInteractable() const { return interactable && isActiveAndEnabled(); }
    // Held down by a pointer right now (the renderer shows the pressed look).
    bool isPressed() const { return pressed_ && isInteractable(); }

    void onPointerDown(const PointerEventData& e) override;
    void onPointerUp(const PointerEventData& e) override;
    void onDisable() override { pressed_ = false; }

private:
    bool pressed_ = false;
};

}  // namespace mt
