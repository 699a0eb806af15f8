// The world's lighting environment: fog, ambient light, the sky material and the sun. One per
// world; effects fade these values at run time (a tunnel darkens sky, sun and fog).
#pragma once

#include <memory>

#include "engine/core/ref.h"
#include "engine/core/service.h"
#include "engine/math/math.h"
#include "engine/render/material.h"

namespace mt {

class Light;
class World;

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

class RenderSettings : public Service {
public:
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    FogMode fogMode = FogMode::Exponential;
    float fogDensity = 0.01f;          // exponential modes
    float fogStartDistance = 0;        // linear mode
    float fogEndDistance = 300;
    // Hemispherical ambient light: from above, from the sides and from below.
    Color ambientSkyColor{0.58f, 0.64f, 0.74f, 1};
    Color ambientEquatorColor{0.46f, 0.47f, 0.48f, 1};
    Color ambientGroundColor{0.32f, 0.30f, 0.27f, 1};
    float ambientIntensity = 1;
    // The sun casts shadows over this many metres in front of each camera.
    bool shadows = true;
    float shadowDistance = 40;
    // The sky; colour property "_Tint" tints it. Null: cameras clear to their background colour.
    std::shared_ptr<Material> skybox = Material::sky();
    // The sun; null means the brightest enabled directional light of the world.
    Ref<Light> sun;

    // The world's settings, created with the defaults on first use.
    static RenderSettings& of(World& w);
    // Of the current world (which must exist).
    static RenderSettings& current();

    // The light that acts as the sun now, or null.
    Light* activeSun(const World& w) const;
};

}  // namespace mt
