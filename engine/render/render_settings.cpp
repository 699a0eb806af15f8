/*
 * Finds or creates a world's render settings and picks the light that acts as its sun.
 */
#include "engine/render/render_settings.h"

#include <cassert>

#include "engine/core/world.h"
#include "engine/render/enabled_components.h"
#include "engine/render/light.h"

namespace mt {

RenderSettings& RenderSettings::of(World& w) {
    if (auto* s = w.service<RenderSettings>()) return *s;
    return w.addService<RenderSettings>();
}

RenderSettings& RenderSettings::current() {
    World* w = World::current();
    assert(w && "render settings need a current world");
    return of(*w);
}

Light* RenderSettings::activeSun(const World& w) const {
    // An explicitly chosen sun that is switched off yields null, with no search for another; in
    // the search, equal intensities keep the first light visited.
    if (Light* s = sun.get()) return s->isActiveAndEnabled() ? s : nullptr;
    Light* best = nullptr;
    forEachEnabled<Light>(w, [&](Light& l) {
        if (l.type == LightType::Directional && (!best || l.intensity > best->intensity)) best = &l;
    });
    return best;
}

}  // namespace mt
