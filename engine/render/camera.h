// A view into the world. Cameras draw in order of `depth`, each into its rectangle of the screen.
// The view looks along the camera's +z with +y up, in the game's left-handed axes.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"

namespace mt {

class World;

enum class CameraClear {
    Skybox,      // the render settings' sky (a solid background colour when there is none)
    SolidColor,  // `backgroundColor`
    DepthOnly,   // keeps what earlier cameras drew
    Nothing,
};

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    CameraClear clearFlags = CameraClear::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    float depth = 0;  // lower draws first
    LayerMask cullingMask = LayerMask::everything();
    Vec4 rect{0, 0, 1, 1};  // x, y, width, height as fractions of the screen, from bottom left

    // The enabled camera tagged "MainCamera", else the first enabled camera; null when none.
    static Camera* main(const World& w);
    // Of the current world.
    static Camera* main();

    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
    // World point → (x, y in 0 … 1 from bottom left, z = distance along the view); z < 0 behind.
    Vec3 worldToViewportPoint(const Vec3& p, float aspect) const;
};

}  // namespace mt
