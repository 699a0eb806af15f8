/*
 * Builds the preset materials and keeps named colours, with "_Color" routed to the color field and
 * other names to a map.
 */
#include "engine/render/material.h"

namespace mt {

std::shared_ptr<Material> Material::sky() {
    auto m = std::make_shared<Material>();
    m->shading = Shading::Sky;
    m->setColor("_Tint", {0.5f, 0.5f, 0.5f, 1});
    m->setColor("_SkyColor", {0.30f, 0.52f, 0.86f, 1});
    m->setColor("_HorizonColor", {0.80f, 0.87f, 0.94f, 1});
    m->setColor("_GroundColor", {0.55f, 0.56f, 0.55f, 1});
    return m;
}

std::shared_ptr<Material> Material::unlitVertexColor() {
    auto m = std::make_shared<Material>();
    m->shading = Shading::UnlitVertexColor;
    m->transparent = true;
    return m;
}

Color Material::getColor(std::string_view name) const {
    if (name == "_Color") return color;
    auto it = colors_.find(name);
    return it == colors_.end() ? Color::black() : it->second;
}

void Material::setColor(std::string_view name, const Color& c) {
    // "_Color" must never enter the map: getColor reads the field, so an entry there would go
    // unseen.
    if (name == "_Color") {
        color = c;
        return;
    }
    // The map's transparent comparison lets find take the view directly; a string is made only for
    // a new name.
    auto it = colors_.find(name);
    if (it == colors_.end())
        colors_.emplace(std::string(name), c);
    else
        it->second = c;
}

bool Material::hasColor(std::string_view name) const {
    return name == "_Color" || colors_.find(name) != colors_.end();
}

}  // namespace mt
