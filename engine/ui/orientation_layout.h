// A canvas's second layout for a phone held upright: while the screen is taller
// than wide, the canvas scales from `portraitResolution` instead of its own reference resolution
// and every listed rectangle takes its portrait place; back in landscape everything returns to
// what the scene gave it. So one scene serves 16:9, 20:9 and 9:20 screens alike. (With the
// canvas's Expand match both layouts also fit the wider 4:3 screens: the canvas only grows.)
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace mt {

class RectTransform;

struct PortraitRect {
    Ref<RectTransform> target;
    // Or the rectangle at this path under the layout's own object, for one that only some scenes
    // add to a shared canvas; an entry whose rectangle is missing is skipped.
    std::string path;
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
};

class OrientationLayout : public Component {
public:
    Vec2 portraitResolution{720, 1280};
    std::vector<PortraitRect> portrait;

    void awake() override;
    void lateUpdate() override;

    bool isPortrait() const { return portrait_; }

private:
    void apply(bool portrait);

    struct Saved {
        Vec2 anchorMin, anchorMax, anchoredPosition, sizeDelta;
    };
    std::vector<Saved> landscape_;
    Vec2 landscapeResolution_{1280, 720};
    bool portrait_ = false;
};

}  // namespace mt
