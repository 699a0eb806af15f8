/*
 * Works out where UI objects lie by going down from the screen through each ancestor, turning
 * anchors, pivot and size into a placement. Rectangles in canvas units and in screen pixels are
 * both derived from that placement. Nothing is cached, so a query sees the current values but
 * costs a climb to the root. The setters run the same sums backwards and only change anchors,
 * position and size.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"

namespace mt {

namespace {
// Where an object's rectangle lies: its local rectangle (relative to its pivot), mapped to root
// canvas units by origin + scale × local.
using Placement = CanvasPlacement;

Placement placeUnder(const GameObject& o, const Placement& parent) {
    // The outermost canvas fills the screen whatever its own rectangle says: 1920 pixels at factor
    // 1.5 make 1280 units. A nested canvas is placed like any other rectangle.
    if (const Canvas* c = o.getComponent<Canvas>(); c && !parent.underCanvas) {
        Vec2 s = uiScreenSize(o.world());
        float f = c->scaleFactorFor(s.x, s.y);
        return {{0, 0, s.x / f, s.y / f}, {0, 0}, {1, 1}, f, true};
    }
    const RectTransform* rt = o.getComponent<RectTransform>();
    // The object's own scale is passed over here too.
    if (!rt) return parent;
    const Rect& L = parent.local;
    Vec2 a0{L.x + L.width * rt->anchorMin.x, L.y + L.height * rt->anchorMin.y};
    Vec2 a1{L.x + L.width * rt->anchorMax.x, L.y + L.height * rt->anchorMax.y};
    // Stretched anchors (0 to 1) under a 1280 wide parent with sizeDelta −20 give a width of 1260.
    Vec2 size = (a1 - a0) + rt->sizeDelta;
    Vec2 pivotAt = a0 + (a1 - a0) * rt->pivot + rt->anchoredPosition;
    Vec3 ls = o.transform().localScale();
    Placement p;
    // Relative to the pivot, so the pivot is at (0, 0) and scaling leaves it in place.
    p.local = {-size.x * rt->pivot.x, -size.y * rt->pivot.y, size.x, size.y};
    p.origin = parent.origin + parent.scale * pivotAt;
    p.scale = parent.scale * Vec2(ls.x, ls.y);
    p.pixelsPerUnit = parent.pixelsPerUnit;
    p.underCanvas = parent.underCanvas;
    return p;
}

Placement place(const GameObject& o) {
    const Transform* parentT = o.transform().parent();
    return placeUnder(o, parentT ? place(parentT->gameObject()) : screenPlacement(o.world()));
}

Rect toCanvas(const Placement& p) {
    // A negative scale swaps the corners; sorting them keeps width and height from going negative.
    Vec2 a = p.origin + p.scale * p.local.min();
    Vec2 b = p.origin + p.scale * p.local.max();
    Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Rect toScreen(const Placement& p, const World& w) {
    Rect c = toCanvas(p);
    float f = p.pixelsPerUnit;
    float screenH = uiScreenSize(w).y;
    // Canvas y grows upwards, screen y downwards: y 10, height 100 at factor 1.5 on a 1080 high
    // screen gives a top of 1080 − 165 = 915.
    return {c.x * f, screenH - (c.y + c.height) * f, c.width * f, c.height * f};
}

Vec2 parentSize(const RectTransform& rt) {
    const Transform* p = rt.transform().parent();
    return (p ? place(p->gameObject()) : screenPlacement(rt.world())).local.size();
}
}  // namespace

Rect RectTransform::rect() const { return place(gameObject()).local; }

void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
    int i = axis == Axis::Horizontal ? 0 : 1;
    // Takes off what the anchors already span: size 1200 in a 1280 wide parent with anchors 0 to 1
    // stores −80.
    sizeDelta[i] = size - parentSize(*this)[i] * (anchorMax[i] - anchorMin[i]);
}

void RectTransform::setSize(const Vec2& size) {
    Vec2 ps = parentSize(*this);
    sizeDelta = size - ps * (anchorMax - anchorMin);
}

void RectTransform::setInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    int i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool far = edge == Edge::Top || edge == Edge::Right;
    float anchor = far ? 1.0f : 0.0f;
    anchorMin[i] = anchor;
    anchorMax[i] = anchor;
    sizeDelta[i] = size;
    // Inset 10 from the right, size 100, pivot 0.5 gives −60, which puts the right edge 10 inside
    // the parent's.
    anchoredPosition[i] = far ? -inset - size * (1 - pivot[i]) : inset + size * pivot[i];
}

Rect RectTransform::canvasRect() const { return toCanvas(place(gameObject())); }

Rect RectTransform::screenRect() const { return toScreen(place(gameObject()), world()); }

Canvas* RectTransform::canvas() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<Canvas>()) return c;
    return nullptr;
}

Rect screenRectOf(const GameObject& object) { return toScreen(place(object), object.world()); }

CanvasPlacement canvasPlacementOf(const GameObject& object) { return place(object); }

// Spares the climb to the root when the parent's placement is already known.
CanvasPlacement canvasPlacementOf(const GameObject& object, const CanvasPlacement& parent) {
    return placeUnder(object, parent);
}

CanvasPlacement screenPlacement(const World& w) {
    Vec2 s = uiScreenSize(w);
    return {{0, 0, s.x, s.y}, {0, 0}, {1, 1}, 1, false};
}

}  // namespace mt
