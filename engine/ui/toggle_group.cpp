/*
 * Finds its members by searching the world for toggles that name it, so there is no member list to
 * keep in step when toggles come, go or are disabled.
 */
#include "engine/ui/toggle_group.h"

#include "engine/core/world.h"
#include "engine/ui/control_bindings.h"
#include "engine/ui/toggle.h"

namespace mt {

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : world().findObjectsOfType<Toggle>())
        if (t->group.get() == this && t->isActiveAndEnabled()) out.push_back(t);
    return out;
}

bool ToggleGroup::anyTogglesOn() const {
    for (Toggle* t : toggles())
        if (t->isOn()) return true;
    return false;
}

// Called from Toggle::set() before that toggle notifies, so the handlers of those going off run
// ahead of the handlers of the one going on.
void ToggleGroup::notifyToggleOn(Toggle& on, bool sendCallback) {
    for (Toggle* t : toggles())
        if (t != &on && t->isOn()) {
            // Straight to the state: going through set() would bounce back into the group.
            t->isOn_ = false;
            t->showGraphic();
            if (sendCallback) {
                invokeBindings(t->onValueChanged, Value{false});
                t->valueChanged.raise(false);
            }
        }
}

}  // namespace mt
