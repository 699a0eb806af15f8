/*
 * Copies the component's values over the world's render settings, so a later apply() replaces what
 * an earlier one wrote.
 */
#include "engine/render/scene_render_settings.h"

#include "engine/core/world.h"

namespace mt {

void SceneRenderSettings::apply() {
    RenderSettings& s = RenderSettings::of(world());
    s.fog = fog;
    s.fogColor = fogColor;
    s.fogMode = fogMode;
    s.fogDensity = fogDensity;
    s.fogStartDistance = fogStartDistance;
    s.fogEndDistance = fogEndDistance;
    s.ambientSkyColor = ambientSkyColor;
    s.ambientEquatorColor = ambientEquatorColor;
    s.ambientGroundColor = ambientGroundColor;
    s.ambientIntensity = ambientIntensity;
    s.shadows = shadows;
    s.shadowDistance = shadowDistance;
    // A skybox already set is kept and recoloured in place; only a missing one is made, so the
    // calls below have a material to write to.
    if (!s.skybox) s.skybox = Material::sky();
    s.skybox->setColor("_Tint", skyTint);
    s.skybox->setColor("_SkyColor", skyColor);
    s.skybox->setColor("_HorizonColor", horizonColor);
    s.skybox->setColor("_GroundColor", groundColor);
    s.sun = sun;
}

}  // namespace mt
