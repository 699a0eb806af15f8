// A picture on a canvas, tinted by its colour; without a picture a plain coloured rectangle.
#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace mt {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    // The picture's resource name; empty for none. The renderer resolves it.
    std::string sprite;
    Type type = Type::Simple;
    // Filled images show this fraction of the picture (0 … 1), from fillOrigin along fillMethod.
    float fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool preserveAspect = false;
};

}  // namespace mt
