// How a surface is drawn: lit flat colour (optionally textured), unlit vertex colour with alpha
// (skid marks, decals), or the sky's gradient.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/render/texture.h"

namespace mt {

enum class Shading {
    Lit,               // colour × texture × vertex colour, sun, point lights, ambient, fog
    UnlitVertexColor,  // vertex colour × colour, alpha blended, fog
    Sky,               // vertical gradient tinted by "_Tint"; used by the render settings' sky
};

struct Material {
    static constexpr const char* kResourceType = "Material";

    Color color = Color::white();
    Res<Texture> texture;
    // The texture's coordinates are uv × tiling + offset: tiling repeats a picture over a large
    // surface, a changing offset makes it flow (water).
    Vec2 tiling{1, 1};
    Vec2 offset{0, 0};
    Shading shading = Shading::Lit;
    // Drawn after the opaque pass, back to front, blended by alpha. The vertex-colour shading
    // always blends.
    bool transparent = false;
    // With `transparent`: drawn as one translucent body after everything else (a ghost): only the
    // nearest of its own surfaces shows, so its inside and far side never shine through and
    // each of its pixels is blended once.
    bool singleLayer = false;
    // For a single-layer body: a colour mixed over its own by the tint's alpha (1: the tint alone,
    // still lit), so that a ghost reads as a ghost whatever the colours of its model.
    Color tint = Color::clear();

    // The sky: a gradient from the ground colour through the horizon to the zenith, multiplied by
    // "_Tint" × 2 so that the neutral tint is mid grey.
    static std::shared_ptr<Material> sky();
    static std::shared_ptr<Material> unlitVertexColor();

    // Colour properties by name, as materials are addressed from scenes and effects: "_Color" is
    // `color`; any other name is a property of its own ("_Tint", "_SkyColor", "_HorizonColor",
    // "_GroundColor" on the sky). Reading an unknown name gives black.
    Color getColor(std::string_view name) const;
    void setColor(std::string_view name, const Color& c);
    bool hasColor(std::string_view name) const;

    bool blends() const { return transparent || shading == Shading::UnlitVertexColor; }

private:
    std::map<std::string, Color, std::less<>> colors_;
};

}  // namespace mt
