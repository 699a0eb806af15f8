// Placed in a scene to give it its fog, ambient light, sky colours and sun; copies them into the
// world's render settings when the scene's objects are created.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"

namespace mt {

class SceneRenderSettings : public Component {
public:
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    FogMode fogMode = FogMode::Exponential;
    float fogDensity = 0.01f;
    float fogStartDistance = 0;
    float fogEndDistance = 300;
    Color ambientSkyColor{0.58f, 0.64f, 0.74f, 1};
    Color ambientEquatorColor{0.46f, 0.47f, 0.48f, 1};
    Color ambientGroundColor{0.32f, 0.30f, 0.27f, 1};
    float ambientIntensity = 1;
    bool shadows = true;
    float shadowDistance = 40;
    Color skyTint{0.5f, 0.5f, 0.5f, 1};
    Color skyColor{0.30f, 0.52f, 0.86f, 1};
    Color horizonColor{0.80f, 0.87f, 0.94f, 1};
    Color groundColor{0.55f, 0.56f, 0.55f, 1};
    Ref<Light> sun;

    void awake() override { apply(); }
    void apply();
};

}  // namespace mt
