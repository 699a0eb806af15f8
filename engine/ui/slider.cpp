/*
 * Keeps a constrained value and mirrors it into the anchors of the fill and the handle. A pointer
 * position becomes a fraction along the direction and passes through setNormalizedValue() into
 * set(), which constrains, moves the visuals and then notifies.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/control_bindings.h"
#include "engine/ui/rect_transform.h"

namespace mt {

// The range may be given backwards (min above max), so the bounds are sorted before clamping.
float Slider::constrained(float v) const {
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = clamp(v, lo, hi);
    if (whole_) v = std::round(v);
    return v;
}

// Bindings and handlers run last, so they find the new value stored and the anchors already
// matching it.
void Slider::set(float v, bool notify) {
    float now = constrained(v);
    if (now == value_) return;
    value_ = now;
    updateVisuals();
    if (!notify) return;
    invokeBindings(onValueChanged, Value{value_});
    valueChanged.raise(value_);
}

// A scene may write the value before the range: settle it without telling anybody.
void Slider::awake() {
    value_ = constrained(value_);
    updateVisuals();
}

void Slider::updateVisuals() {
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const int axis = vertical ? 1 : 0;
    const float t = normalizedValue();
    // At t = 0.25 a forward fill spans anchors 0 … 0.25 and a reversed one 0.75 … 1. The anchors
    // of the other axis are left as authored.
    if (RectTransform* fill = fillRect.get()) {
        fill->anchorMin[axis] = reversed ? 1 - t : 0;
        fill->anchorMax[axis] = reversed ? 1 : t;
    }
    if (RectTransform* handle = handleRect.get()) {
        handle->anchorMin[axis] = reversed ? 1 - t : t;
        handle->anchorMax[axis] = handle->anchorMin[axis];
    }
}

void Slider::setMinValue(float v) {
    min_ = v;
    set(value_, true);
    // set() returns early when the value survives the new range, yet its place has moved: 5 in 0 …
    // 10 sits at 0.5, in 2 … 10 at 0.375.
    updateVisuals();
}

void Slider::setMaxValue(float v) {
    max_ = v;
    set(value_, true);
    updateVisuals();
}

void Slider::setWholeNumbers(bool on) {
    whole_ = on;
    set(value_, true);
}

// An empty range counts as 0 instead of dividing by zero. With min above max both differences
// change sign, so the result still runs from min to max.
float Slider::normalizedValue() const { return max_ == min_ ? 0.0f : clamp01((value_ - min_) / (max_ - min_)); }

void Slider::onPointerDown(const PointerEventData& e) {
    Selectable::onPointerDown(e);
    if (isInteractable()) followPointer(e.position);
}

void Slider::onDrag(const PointerEventData& e) {
    if (isInteractable()) followPointer(e.position);
}

void Slider::followPointer(const Vec2& p) {
    Rect r = screenRectOf(gameObject());
    // A rectangle without length along the direction gives 0, the minimum.
    float t = 0;
    switch (direction) {
        case Direction::LeftToRight: t = r.width > 0 ? (p.x - r.x) / r.width : 0; break;
        case Direction::RightToLeft: t = r.width > 0 ? 1 - (p.x - r.x) / r.width : 0; break;
        // Screen y grows downwards.
        case Direction::BottomToTop: t = r.height > 0 ? (r.y + r.height - p.y) / r.height : 0; break;
        case Direction::TopToBottom: t = r.height > 0 ? (p.y - r.y) / r.height : 0; break;
    }
    setNormalizedValue(t);
}

}  // namespace mt
