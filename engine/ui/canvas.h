// A screen-space canvas: the root of a UI hierarchy, drawn and hit-tested by sort order.
//
// Scaling: with ScaleWithScreenSize (the default) one canvas unit is scaleFactor() pixels, where
// the factor blends the width ratio and the height ratio to the reference resolution
// (1280 × 720) in log space by matchWidthOrHeight (0 = width only, 1 = height only, the default
// 0.5 = the geometric mean); Expand takes the smaller ratio, Shrink the larger. So a canvas
// keeps its layout on any screen, growing and shrinking with it. ConstantPixelSize uses the
// fixed constantScaleFactor.
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace mt {

class Canvas : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    // Higher draws later, on top. A nested canvas uses its root's unless overrideSorting.
    int sortingOrder = 0;
    bool overrideSorting = false;
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1280, 720};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;
    float constantScaleFactor = 1.0f;

    // Pixels per canvas unit for a screen of that size, and for the world's screen.
    float scaleFactorFor(float screenWidth, float screenHeight) const;
    float scaleFactor() const;
    // No canvas above it in the hierarchy.
    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // The order it is drawn and hit-tested in.
    int effectiveSortingOrder() const;

    // Known to the event system from creation to end, so hit tests need not search the world.
    void awake() override;
    void onDestroy() override;
};

// The screen size the UI lays out for: the world's input service's, or 1280 × 720.
Vec2 uiScreenSize(const World& world);

}  // namespace mt
