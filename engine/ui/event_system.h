// Turns the frame's touches and mouse presses into pointer events on UI components.
//
// Hit-testing: among the graphics that are hit targets (raycastTarget, active and enabled, on an
// active and enabled canvas) whose screen rectangle holds the point, the topmost wins: the higher
// canvas sort order, then the later one in hierarchy order (later siblings lie on top, children
// on top of their parent).
//
// The handler of an event is the nearest active, enabled component implementing it, going up the
// hierarchy from the hit target. A press goes to the nearest pointer-down handler (or, with none,
// the nearest click handler) and that object takes the press; the release goes to the object that
// took the press; a click follows when the release hits an object whose nearest click handler is
// that same object. Drags go to the nearest drag handler of the pressed point.
//
// The service also gives input scripts their taps: the centre of a widget's screen rectangle.
// Adding it adds an InputService first if the world has none, so input is always read first.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/service.h"
#include "engine/input/input_service.h"
#include "engine/math/math.h"

namespace mt {

class Canvas;
class EventTrigger;
class GameObject;

class EventSystem : public Service {
public:
    explicit EventSystem(World& world);
    ~EventSystem() override;

    void frameStart(World& world) override;
    // Input that a script timed by steps applied between two steps is handed on there.
    bool holdFixedSteps(World& world) override;

    // The topmost hit target under a screen point, or null; all of them, topmost first.
    GameObject* raycast(const Vec2& screenPos) const;
    std::vector<GameObject*> raycastAll(const Vec2& screenPos) const;
    // The centre of the screen rectangle of the active widget at a scene path ("/Canvas/Start"):
    // an active object on an active, enabled canvas. None otherwise.
    std::optional<Vec2> widgetCenter(std::string_view path) const;
    // A pointer is down and some object took its press.
    bool isPointerPressing(int pointerId) const;
    // The triggers that keys may press, kept by the triggers themselves from their creation to
    // their end.
    void addKeyTrigger(EventTrigger& t);
    void removeKeyTrigger(EventTrigger& t);
    // The canvases pointers are tested against, kept the same way by the canvases.
    void addCanvas(Canvas& c);
    void removeCanvas(Canvas& c);

private:
    struct PointerState {
        int id = 0;
        Ref<GameObject> press;
        Ref<GameObject> drag;
        Vec2 pressPosition{0, 0};
        Vec2 last{0, 0};
    };
    struct KeyPress {
        Ref<EventTrigger> trigger;
        Key key;
    };
    struct Hit {
        GameObject* object;
        int sortingOrder;
        int order;
    };

    void handle(const PointerEvent& e);
    // The releases of the keys let go, then (unless told not to) the presses of those pressed.
    void handleKeys(bool presses = true);
    void collectHits(const Vec2& screenPos, std::vector<Hit>& out) const;

    World& world_;
    InputService* input_;
    // The pointers that are down, found by id through `pointerAt_` (thousands may be down at once);
    // both have their room from the start, so that a tap does not reach the heap.
    std::vector<PointerState> pointers_;
    TouchIndex pointerAt_;
    PointerState* pointer(int id);
    void dropPointer(int id);
    std::vector<KeyPress> keyPresses_;
    std::vector<EventTrigger*> keyTriggers_;
    std::vector<Ref<EventTrigger>> keyScratch_;
    std::vector<Canvas*> canvases_;
    // Scratch of the hit test, kept so that a tap does not reach the heap.
    mutable std::vector<std::pair<std::vector<std::uint64_t>, GameObject*>> tops_;
    mutable std::size_t topCount_ = 0;
    mutable std::vector<GameObject*> hitObjects_;
    mutable std::vector<std::pair<int, int>> hitKeys_;
    mutable std::vector<Hit> hits_;
    bool keyTriggersSorted_ = true;
};

}  // namespace mt
