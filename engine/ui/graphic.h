// Something a canvas draws: a colour and whether it is a target of pointer hits.
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace mt {

class Canvas;

class Graphic : public Component {
public:
    Color color = Color::white();
    // Hit by touches and the mouse; it then stands in front of what lies behind it.
    bool raycastTarget = true;

    // The canvas it is drawn on (nearest above or on it), or null.
    Canvas* canvas() const;
};

}  // namespace mt
