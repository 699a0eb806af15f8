// A toggle: a click while interactable flips isOn. A change of isOn runs the scene bindings of
// onValueChanged (those without an argument of their own receive the new state), then the code
// handlers of valueChanged. Setting the state it already has notifies nobody.
#pragma once

#include <vector>

#include "engine/core/binding.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/selectable.h"

namespace mt {

class Graphic;
class ToggleGroup;

class Toggle : public Selectable, public PointerClickHandler {
public:
    std::vector<Binding> onValueChanged;  // scene data
    Event<bool> valueChanged;             // for code
    Ref<ToggleGroup> group;               // optional
    Ref<Graphic> graphic;                 // the check mark: enabled exactly while on

    bool isOn() const { return isOn_; }
    void setIsOn(bool on) { set(on, true); }
    void setIsOnWithoutNotify(bool on) { set(on, false); }

    void awake() override;
    void onPointerClick(const PointerEventData& e) override;

private:
    friend void registerUiTypes();
    friend class ToggleGroup;
    void set(bool on, bool notify);
    void showGraphic();
    bool isOn_ = true;
};

}  // namespace mt
