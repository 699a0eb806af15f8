// A slider: a value between minValue and maxValue (rounded to whole numbers if asked) that a
// press or drag on it sets from the pointer's place along its rectangle while interactable.
// A change runs the scene bindings of onValueChanged (those without an argument of their own
// receive the new value), then the code handlers of valueChanged; a set that leaves the value
// as it was (after clamping and rounding) notifies nobody.
//
// What shows the value: the optional fill rectangle spans from the start of the direction to the
// value's place (its anchors along that axis), and the optional handle sits at that place.
#pragma once

#include <vector>

#include "engine/core/binding.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/selectable.h"

namespace mt {

class RectTransform;

class Slider : public Selectable, public DragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    std::vector<Binding> onValueChanged;  // scene data
    Event<float> valueChanged;            // for code
    Direction direction = Direction::LeftToRight;
    Ref<RectTransform> fillRect;    // optional
    Ref<RectTransform> handleRect;  // optional

    float value() const { return value_; }
    void setValue(float v) { set(v, true); }
    void setValueWithoutNotify(float v) { set(v, false); }
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return whole_; }
    // Each keeps the value inside the new range, notifying when that changes it.
    void setMinValue(float v);
    void setMaxValue(float v);
    void setWholeNumbers(bool on);
    // The value's place in the range, 0 … 1.
    float normalizedValue() const;
    void setNormalizedValue(float t) { setValue(min_ + (max_ - min_) * clamp01(t)); }

    void awake() override;
    void onPointerDown(const PointerEventData& e) override;
    void onDrag(const PointerEventData& e) override;

private:
    friend void registerUiTypes();
    void set(float v, bool notify);
    float constrained(float v) const;
    void followPointer(const Vec2& screenPos);
    void updateVisuals();

    float min_ = 0;
    float max_ = 1;
    bool whole_ = false;
    float value_ = 0;
};

}  // namespace mt
