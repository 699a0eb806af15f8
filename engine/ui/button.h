// A button: a click (press and release on it) while interactable runs its scene bindings, then
// the handlers subscribed by code.
#pragma once

#include <vector>

#include "engine/core/binding.h"
#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace mt {

class Button : public Selectable, public PointerClickHandler {
public:
    std::vector<Binding> onClick;  // scene data
    Event<> clicked;               // for code

    // Runs the click as if the player had clicked, interactable or not.
    void invokeClick();
    void onPointerClick(const PointerEventData& e) override;
};

}  // namespace mt
