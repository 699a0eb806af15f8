/*
 * Works out how many pixels a canvas unit covers and where a canvas stands among nested ones, and
 * tells the event system when a canvas comes and goes. Scale runs from uiScreenSize through
 * scaleFactor to scaleFactorFor. Nesting is found by walking up the transform parents on each
 * call, so nothing is cached here.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input_service.h"
#include "engine/ui/event_system.h"

namespace mt {

void Canvas::awake() {
    if (auto* events = world().service<EventSystem>()) events->addCanvas(*this);
}

void Canvas::onDestroy() {
    if (auto* events = world().service<EventSystem>()) events->removeCanvas(*this);
}

float Canvas::scaleFactorFor(float w, float h) const {
    // A reference side of zero or less cannot be divided by below, so it takes the fixed factor
    // too.
    if (scaleMode == ScaleMode::ConstantPixelSize || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return constantScaleFactor > 0 ? constantScaleFactor : 1.0f;
    float rw = w / referenceResolution.x;
    float rh = h / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: return std::min(rw, rh);
        case ScreenMatchMode::Shrink: return std::max(rw, rh);
        case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    float m = clamp01(matchWidthOrHeight);
    // For a 2560 × 720 screen rw is 2 and rh is 1, so m = 0.5 gives 2^0.5, about 1.41.
    return std::exp2((1 - m) * std::log2(rw) + m * std::log2(rh));
}

float Canvas::scaleFactor() const {
    Vec2 s = uiScreenSize(world());
    return scaleFactorFor(s.x, s.y);
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().getComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<Canvas>()) root = c;
    return root;
}

int Canvas::effectiveSortingOrder() const {
    for (const Canvas* c = this;;) {
        // A root returns here, so the search below does find a canvas and c stays non-null.
        if (c->overrideSorting || c->isRootCanvas()) return c->sortingOrder;
        const Canvas* up = nullptr;
        for (Transform* t = c->transform().parent(); t && !up; t = t->parent())
            up = t->gameObject().getComponent<Canvas>();
        c = up;
    }
}

Vec2 uiScreenSize(const World& world) {
    if (auto* in = world.service<InputService>())
        return {static_cast<float>(in->screenWidth()), static_cast<float>(in->screenHeight())};
    return {1280, 720};
}

}  // namespace mt
