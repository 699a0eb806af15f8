/*
 * Stores a new state, lets an active group overrule it, then updates the graphic and notifies.
 */
#include "engine/ui/toggle.h"

#include "engine/ui/control_bindings.h"
#include "engine/ui/graphic.h"
#include "engine/ui/toggle_group.h"

namespace mt {

void Toggle::awake() { showGraphic(); }

void Toggle::onPointerClick(const PointerEventData&) {
    if (isInteractable()) setIsOn(!isOn_);
}

void Toggle::set(bool on, bool notify) {
    bool was = isOn_;
    isOn_ = on;
    ToggleGroup* g = group.get();
    // The new state is already stored, so anyTogglesOn() counts this toggle as it now stands.
    if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
        // A group that may not be left empty keeps its last toggle on.
        if (isOn_ || (!g->anyTogglesOn() && !g->allowSwitchOff)) {
            isOn_ = true;
            g->notifyToggleOn(*this, notify);
        }
    }
    showGraphic();
    // Compared after the group's ruling: a switch-off the group refused ends where it began and
    // notifies nobody.
    if (was == isOn_ || !notify) return;
    invokeBindings(onValueChanged, Value{isOn_});
    valueChanged.raise(isOn_);
}

void Toggle::showGraphic() {
    if (Graphic* g = graphic.get()) g->setEnabled(isOn_);
}

}  // namespace mt
