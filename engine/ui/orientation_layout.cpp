/*
 * Swaps a canvas and its listed rectangles between two layouts as the screen turns. Waking records
 * the scene's values as the landscape set before the first swap can overwrite them. After that,
 * each late update compares the screen's shape with the stored state and writes the rectangles
 * only when it has changed.
 */
#include "engine/ui/orientation_layout.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace mt {

void OrientationLayout::awake() {
    if (auto* canvas = getComponent<Canvas>()) landscapeResolution_ = canvas->referenceResolution;
    landscape_.clear();
    for (PortraitRect& p : portrait) {
        if (!p.target && !p.path.empty())
            if (Transform* t = transform().find(p.path)) p.target = t->gameObject().getComponent<RectTransform>();
        // An entry without a rectangle still gets an empty slot, so that landscape_[i] keeps
        // matching portrait[i].
        Saved s{};
        if (p.target) s = {p.target->anchorMin, p.target->anchorMax, p.target->anchoredPosition, p.target->sizeDelta};
        landscape_.push_back(s);
    }
    portrait_ = false;
    const Vec2 screen = uiScreenSize(world());
    if (screen.y > screen.x) apply(true);
}

// Late, so that a turn of the screen is followed in the frame it is seen.
void OrientationLayout::lateUpdate() {
    const Vec2 screen = uiScreenSize(world());
    // A square screen counts as landscape.
    const bool upright = screen.y > screen.x;
    if (upright != portrait_) apply(upright);
}

void OrientationLayout::apply(bool upright) {
    portrait_ = upright;
    if (auto* canvas = getComponent<Canvas>())
        canvas->referenceResolution = upright ? portraitResolution : landscapeResolution_;
    // Entries added after waking have no saved place to return to, so the shorter list sets the
    // bound.
    for (std::size_t i = 0; i < portrait.size() && i < landscape_.size(); ++i) {
        RectTransform* r = portrait[i].target.get();
        if (!r) continue;
        if (upright) {
            r->anchorMin = portrait[i].anchorMin;
            r->anchorMax = portrait[i].anchorMax;
            r->anchoredPosition = portrait[i].anchoredPosition;
            r->sizeDelta = portrait[i].sizeDelta;
        } else {
            r->anchorMin = landscape_[i].anchorMin;
            r->anchorMax = landscape_[i].anchorMax;
            r->anchoredPosition = landscape_[i].anchoredPosition;
            r->sizeDelta = landscape_[i].sizeDelta;
        }
    }
}

}  // namespace mt
