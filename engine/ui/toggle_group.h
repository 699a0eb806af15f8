// Keeps at most one of its toggles on (exactly one unless allowSwitchOff).
#pragma once

#include <vector>

#include "engine/core/component.h"

namespace mt {

class Toggle;

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    // The active, enabled toggles that name this group.
    std::vector<Toggle*> toggles() const;
    bool anyTogglesOn() const;
    // `on` was switched on: every other toggle of the group goes off.
    void notifyToggleOn(Toggle& on, bool sendCallback);
};

}  // namespace mt
