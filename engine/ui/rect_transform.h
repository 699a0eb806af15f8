// The rectangle of a UI object, kept beside its Transform; the hierarchy is the object hierarchy.
//
// Layout runs in canvas units with y up, as widgets are authored: anchors (0, 0) are the parent's
// bottom-left corner, (1, 1) its top-right; anchoredPosition places the pivot relative to the
// anchors; sizeDelta is the size beyond the anchors' span. A root canvas spans the whole screen
// (screen size ÷ scale factor). The Transform's local scale scales the rectangle about its pivot;
// rotation is for drawing only (hit-testing and layout ignore it). An object under a canvas
// without a RectTransform fills its parent's rectangle.
//
// screenRect() turns the result into screen pixels with the top-left origin (screen.h), the
// space touches and input-script taps use.
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/ui/rect.h"

namespace mt {

class Canvas;

class RectTransform : public Component {
public:
    enum class Edge { Left, Right, Top, Bottom };
    enum class Axis { Horizontal, Vertical };

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};

    // The rectangle in its own units relative to its pivot (x = −width × pivot.x…).
    Rect rect() const;
    float width() const { return rect().width; }
    float height() const { return rect().height; }
    // Sets the size along one axis or both, keeping the anchors.
    void setSizeWithCurrentAnchors(Axis axis, float size);
    void setSize(const Vec2& size);
    void setWidth(float w) { setSizeWithCurrentAnchors(Axis::Horizontal, w); }
    void setHeight(float h) { setSizeWithCurrentAnchors(Axis::Vertical, h); }
    // Anchors to one edge of the parent, `inset` from it, `size` long along that axis.
    void setInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // In the root canvas's units, origin at its bottom-left, y up.
    Rect canvasRect() const;
    // In screen pixels, origin at the top-left, y down.
    Rect screenRect() const;
    Vec2 screenCenter() const { return screenRect().center(); }
    // The canvas this rectangle belongs to (nearest above or on it), or null.
    Canvas* canvas() const;
};

// The screen rectangle of any object under a canvas (with or without its own RectTransform).
Rect screenRectOf(const GameObject& object);

// Where an object's rectangle lies on its root canvas, for drawing: a point p of its rectangle
// (local units relative to its pivot, as rect() gives them) lies at origin + scale × p in root
// canvas units; one canvas unit is pixelsPerUnit screen pixels. Rotation is not included.
struct CanvasPlacement {
    Rect local;
    Vec2 origin{0, 0};
    Vec2 scale{1, 1};
    float pixelsPerUnit = 1;
    bool underCanvas = false;
};
CanvasPlacement canvasPlacementOf(const GameObject& object);
// The same from the placement of its parent (screenPlacement for a root), for walks down a
// hierarchy that place every object once.
CanvasPlacement canvasPlacementOf(const GameObject& object, const CanvasPlacement& parent);
CanvasPlacement screenPlacement(const World& world);

}  // namespace mt
