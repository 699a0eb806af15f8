// A light: the sun (directional, shining along its object's +z) or a point light with a range.
// Brake lights and flashing police lights switch `enabled` and change colour and intensity.
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace mt {

enum class LightType { Directional, Point };

class Light : public Component {
public:
    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;  // point lights: no light beyond this distance
};

}  // namespace mt
