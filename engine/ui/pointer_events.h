// Pointer events for components: a component that implements one of these handler interfaces
// receives the event when it is active and enabled and is the nearest one up the hierarchy from
// the hit target (see event_system.h).
#pragma once

#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace mt {

class GameObject;

struct PointerEventData {
    int pointerId = 0;            // the touch's finger id (the mouse is 0); −1 for a key
    Vec2 position{0, 0};          // screen pixels, top-left origin
    Vec2 pressPosition{0, 0};     // where the press began
    Vec2 delta{0, 0};             // movement since the last event of this pointer
    Ref<GameObject> pointerPress; // the object that took the press
    Ref<GameObject> hit;          // the topmost hit target under the pointer now
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(const PointerEventData& e) = 0;
};

// Sent to the object that took the press, wherever the pointer is released.
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(const PointerEventData& e) = 0;
};

// Press and release on the same object.
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(const PointerEventData& e) = 0;
};

// A pressed pointer moved.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void onDrag(const PointerEventData& e) = 0;
};

}  // namespace mt
