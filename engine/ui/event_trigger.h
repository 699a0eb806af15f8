// Press and release trigger: the on-screen driving controls that act while held. A press on it
// runs onPointerDown, the release (wherever it happens) onPointerUp, a click onPointerClick;
// the scene bindings first, then the code handlers.
//
// On a desktop the same control answers to keys: a key named in `keys` going down presses it and
// going up releases it, through the very same path as a touch (pointer id −1).
#pragma once

#include <string>
#include <vector>

#include "engine/core/binding.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/ui/pointer_events.h"

namespace mt {

class EventTrigger : public Component, public PointerDownHandler, public PointerUpHandler,
                     public PointerClickHandler {
public:
    std::vector<Binding> onPointerDownBindings;   // scene field "onPointerDown"
    std::vector<Binding> onPointerUpBindings;     // scene field "onPointerUp"
    std::vector<Binding> onPointerClickBindings;  // scene field "onPointerClick"
    std::vector<std::string> keys;                // key names, e.g. "up", "w"
    Event<const PointerEventData&> pressed;
    Event<const PointerEventData&> released;
    Event<const PointerEventData&> clicked;

    // Held down right now by a pointer or one of its keys (the renderer shows the held look).
    bool isHeld() const { return !held_.empty() && isActiveAndEnabled(); }

    void awake() override;
    void onDestroy() override;
    void onDisable() override { held_.clear(); }
    void onPointerDown(const PointerEventData& e) override;
    void onPointerUp(const PointerEventData& e) override;
    void onPointerClick(const PointerEventData& e) override;

private:
    std::vector<int> held_;  // the pointer ids holding it (−1 for its keys)
};

}  // namespace mt
