// Draws the graphic of its object a second time around it, as an outline.
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace mt {

class Outline : public Component {
public:
    Color effectColor{0, 0, 0, 0.5f};
    Vec2 effectDistance{1, -1};  // canvas units
    bool useGraphicAlpha = true;
};

}  // namespace mt
